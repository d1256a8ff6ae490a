// The base of the mesh nodes (triangle mesh, indexed triangle mesh,
// progressive mesh): a node with the result of the last failed topology
// check. Topology checks do not throw; they store a code here with the
// offending elements and the caller tests it.
#pragma once

#include <cstdint>

#include "scenegraph/node.h"

class QVSG_GEOMETRY : public QVSG_NODE {
 public:
  // Codes of errorCode.
  static constexpr int32_t kEdgeOfManyTriangles = 2;   // elements: a, b of the edge
  static constexpr int32_t kInconsistentOrientation = 3;
  static constexpr int32_t kBrokenVertexFan = 4;       // element 1: the vertex

  int32_t getErrorCode() const { return errorCode; }
  int32_t getErrorElement1() const { return errorElement1; }
  int32_t getErrorElement2() const { return errorElement2; }
  void clearError() { errorCode = errorElement1 = errorElement2 = 0; }

  int32_t errorCode = 0;
  int32_t errorElement1 = 0;
  int32_t errorElement2 = 0;
};
