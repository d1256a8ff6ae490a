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
  // Recomputes the quadrics of the vertices whose triangles the collapse
  // changed: the surviving vertex a, the vertices of its triangles, and the
  // vertices opposite the edge. Every other quadric is a sum over the same
  // triangles at the same positions in the same order as before, so it
  // stays as it is.
  void updateAfterCollapse() override;
  // True for a boundary edge and for an edge with an endpoint whose quadric
  // the last updateAfterCollapse recomputed (a among them, the one vertex
  // that moved); every other edge keeps its quadric, position and cost.
  bool costMayHaveChanged(int32_t edgeIndex) const override;
  void setMesh(QVSG_TRIANGLEMESH* simplified) override;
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
  // Per vertex, the number of the last update that recomputed its quadric.
  uint32_t* recomputedIn = nullptr;  // owned
  int32_t numStamps = 0;
  uint32_t update = 0;

  // A set of vertex, edge or triangle indices for the two-ring gather: a
  // stamp per index for membership, the values in insertion order, and the
  // iteration order of the chained hash set the mesh's gather uses (bucket
  // by bucket, newest first) by a counting sort.
  struct StampedSet {
    uint32_t* stamps = nullptr;  // owned, `size` long
    int32_t size = 0;
    uint32_t current = 0;
    int32_t* values = nullptr;  // owned
    int32_t count = 0;
    int32_t capacity = 0;
    bool allocate(int32_t n);
    void release();
    void clear();
    // False when the value is out of range or memory is short.
    bool insert(int32_t value) {
      if (value < 0 || value >= size) return false;
      if (stamps[value] == current) return true;
      if (count == capacity && !grow()) return false;
      stamps[value] = current;
      values[count++] = value;
      return true;
    }
    // Doubles the room for values (256 at first).
    bool grow();
  };
  // The edges collectNeighbourhood (two rings, edges) would give, in its
  // order; false (affected untouched) when the stamps are missing or an
  // index is out of range.
  bool gatherTwoRingEdges(const int32_t* around, int32_t n);
  // The set's values in the gather's order into `ordered` (count values).
  void order(const StampedSet& set);

  StampedSet nearVertices;
  StampedSet nearEdges;
  StampedSet nearTriangles;
  int32_t* ordered = nullptr;  // owned scratch, orderedCapacity long
  int32_t orderedCapacity = 0;
};
