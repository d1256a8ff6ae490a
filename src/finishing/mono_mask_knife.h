// QVMonoMaskSlicerKnife: cuts an indexed mesh in place along the boundary
// that an edge classifier draws. Each triangle corner starts an edge to the
// next corner; the classifier tells which ends lie outside and where an
// edge with one end outside crosses the boundary. Points outside are
// dropped; a triangle keeps its inside corners and gains the crossing
// points of its cut edges (a triangle with one point outside becomes two,
// with two outside one, with three none). Crossing points made twice, by
// the two triangles of one edge, are shared. Bone weights follow: kept
// points keep their influences, new points blend those of their edge's
// ends.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QVSG_ITRIMESH;
class QVSG_MATRIX4X4;
class QVSG_SCENEGRAPH;

// A mesh point as the classifier sees it: world position and reference
// texture coordinates ((-1, -1) for a mesh without them).
struct QVKnifeVertex {
  float x, y, z;
  float u, v;
};

// Bit 0: a is outside; bit 1: b is outside. With exactly one bit set, *t is
// where the edge crosses the boundary, 0 at a and 1 at b.
using QVEdgeClassifier = int (*)(const void* data, const QVKnifeVertex& a, const QVKnifeVertex& b,
                                 float* t);

class QVMonoMaskSlicerKnife : public PoolObject {
 public:
  QVMonoMaskSlicerKnife() = default;
  virtual ~QVMonoMaskSlicerKnife() = default;
  QVMonoMaskSlicerKnife(const QVMonoMaskSlicerKnife&) = delete;
  QVMonoMaskSlicerKnife& operator=(const QVMonoMaskSlicerKnife&) = delete;

  void SetClassifier(QVEdgeClassifier function, const void* data) {
    classifier = function;
    classifierData = data;
  }
  // Cuts the mesh; its new attribute nodes go into the graph's pool. False,
  // with the mesh unchanged, without classifier or points, for an index
  // outside its attribute node, or when memory is short.
  bool Cut(QVSG_SCENEGRAPH& graph, QVSG_ITRIMESH& mesh, const QVSG_MATRIX4X4& world);

 private:
  QVEdgeClassifier classifier = nullptr;
  const void* classifierData = nullptr;
};
