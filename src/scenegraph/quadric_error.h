// The edge-cost strategy of the quadric error metric: the cost of a
// collapse is minus the summed quadric of the edge (held by the vertex
// strategy, a QVSG_QUADRIC_POINT) evaluated at the new position, so costs
// are 0 or negative and a higher cost is a cheaper collapse. After a
// collapse the quadrics of the vertices near it are recomputed.
#pragma once

#include <cstdint>

#include "scenegraph/edge_cost_strategy.h"
#include "scenegraph/mesh_topology.h"
#include "scenegraph/sg_vector.h"

class QVSG_QUADRIC_POINT;

class QVSG_QUADRIC_ERROR : public QVSG_ECOST_STRATEGY {
 public:
  QVSG_QUADRIC_ERROR();
  ~QVSG_QUADRIC_ERROR() override;

  int needsPosition() override { return 1; }
  // Copies the edge and finds the vertices opposite it in its triangles;
  // returns opposite2 (-1 for a boundary edge).
  int setEdge(int32_t index) override;
  // -(x^T Q x) for x = (position, 1) and Q the vertex strategy's quadric of
  // the edge (the vertex strategy must have been given the same edge). A
  // null position stands for the edge's midpoint.
  float computeCost(const QVSG_VERTEX* position) override;
  // The edges with an endpoint within one ring of the edge's two vertices
  // and the vertices opposite it.
  void collectAffectedEdges() override;
  QVSG_VECTOR* getAffectedEdges() override { return &affected; }
  // Recomputes the quadrics of the endpoints of the affected edges (the
  // removed vertex b excepted).
  void updateAfterCollapse() override;
  virtual void setVertexStrategy(QVSG_QUADRIC_POINT* strategy) { vertexStrategy = strategy; }

  int32_t getOpposite1() const { return opposite1; }
  int32_t getOpposite2() const { return opposite2; }

 private:
  QVSG_EDGE edge;
  int32_t edgeIndex = -1;
  int32_t opposite1 = -1;
  int32_t opposite2 = -1;
  QVSG_QUADRIC_POINT* vertexStrategy = nullptr;  // not owned
  QVSG_VECTOR affected;
};
