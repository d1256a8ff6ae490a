// ZEPSplineKnowledge: the named curves of a "FUND" feature-point set, built
// from its points by fixed knowledge of which points, in which order, make
// up each of the 48 curves in each kind of view (left profile, right
// profile, front, 3D head).
//
// Curve j of the set receives, in the order of the builder's list, the set
// points of that list (x, y, z, w each). A curve none of whose points is set
// is left as it was. Only curves change; points are read.
#pragma once

#include "foundation/small_block_pool.h"
#include "scenegraph/fp_coords.h"

class ZEPSplineKnowledge : public PoolObject {
 public:
  ZEPSplineKnowledge() = default;
  virtual ~ZEPSplineKnowledge();

  void BuildLeftSplines(QVSG_FPCOORDS& set);
  void BuildRightSplines(QVSG_FPCOORDS& set);
  void BuildFrontSplines(QVSG_FPCOORDS& set);
  // The curves of a 3D head set. The callers pass view 2; the head's curves
  // are the same whatever the view.
  void BuildHeadSplines(QVSG_FPCOORDS& set, int view = 2);
};
