// The visitor interface of the group walk (QVSG_GROUPINGTRANSFORM::traverse).
// Visitors keep their own state (a matrix stack of world transformations,
// counters, results) in their derived classes and reach the leaves of a
// group through getNumLeaves and getLeaf inside the calls.
#pragma once

class QVSG_GROUPINGTRANSFORM;

class QVSG_TRAVERSECALLBACK {
 public:
  virtual ~QVSG_TRAVERSECALLBACK() = default;
  // The walk enters group; true skips the group's subtree and its
  // postTraverse.
  virtual bool preTraverse(QVSG_GROUPINGTRANSFORM* group) = 0;
  // The group's child groups have been walked.
  virtual void postTraverse(QVSG_GROUPINGTRANSFORM* group) = 0;
};
