// World matrices hung on nodes by the feature-point location pass: a group
// gets its own world matrix, a feature-point set the world matrix of the
// group that holds it. The records live only between that pass and the
// clean-up pass (fp_location_callbacks.h); the node owns and deletes them.
#pragma once

#include "scenegraph/matrix4x4.h"
#include "scenegraph/node.h"

class GTUserData : public QVSG_NODEUSERDATA {
 public:
  QVSG_MATRIX4X4 worldMatrix;
};

class FPUserData : public QVSG_NODEUSERDATA {
 public:
  QVSG_MATRIX4X4 worldMatrix;
};
