// Grafting head parts: copying group subtrees of a template's scene graph
// (head, hair, glasses) into the job's output scene graph.
//
// A template is read from a stream into a scene graph of its own; its
// groups are then cloned into the target, each with its leaves and the
// nodes they reference, child groups before their parents in the target's
// pool. After a graft the target's pool is ordered for writing, and a
// target without poses takes the template's poses.
#pragma once

#include <cstdint>

class QVSG_GROUPINGTRANSFORM;
class QVSG_SCENEGRAPH;
class QVSG_STREAM;

// A new group of the target graph: the source group's own content (name,
// transformation, clones of its leaves) and clones of its child groups, in
// order, at any depth. The clones are in the target's pool.
QVSG_GROUPINGTRANSFORM* CloneGroupTree(const QVSG_GROUPINGTRANSFORM& group,
                                       QVSG_SCENEGRAPH& target);

// The target group gets a clone of the source group as its last child.
void GraftGroup(const QVSG_SCENEGRAPH& source, QVSG_SCENEGRAPH& target,
                const QVSG_GROUPINGTRANSFORM& sourceGroup, QVSG_GROUPINGTRANSFORM& targetGroup);

// GraftGroup between the groups ("GRPT") of those names; either missing
// raises ZEP_ERR_GRAFT_GROUP (13).
void GraftNamedGroup(const QVSG_SCENEGRAPH& source, QVSG_SCENEGRAPH& target, uint32_t sourceName,
                     uint32_t targetName);

// Reads a head template from the stream. A target without a root takes the
// whole template as its tree (and its poses); a target with a root gets the
// template's "henw" under its "BYRT". ZEP_ERR_TEMPLATE_FILE (12) for a file
// that does not read whole, has no root or no "MOFP" feature-point set.
void GraftHeadTemplate(QVSG_STREAM& stream, QVSG_SCENEGRAPH& target);

// Reads a hair model and grafts its "hgrp" under the target's "grt ".
void GraftHair(QVSG_STREAM& stream, QVSG_SCENEGRAPH& target);

// Reads a glasses model and grafts its "SGEO" under the target's "SKBA".
void GraftSpecs(QVSG_STREAM& stream, QVSG_SCENEGRAPH& target);
