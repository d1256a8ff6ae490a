// The edge-cost strategy of the progressive-mesh build: how expensive the
// collapse of an edge is, and which edges must be costed again after it.
//
// The build calls, in this order: setMesh (its working mesh); to cost an
// edge setEdge, then computeCost (with the position from the vertex strategy
// when needsPosition); to collapse one setEdge, collectAffectedEdges and
// getAffectedEdges before the collapse and updateAfterCollapse after it, when
// the mesh's edges describe the new state. Every operation assumes that the
// mesh's edges, triangle vertices and vertex-edge lists are current.
#pragma once

#include <cstdint>

#include "foundation/small_block_pool.h"

class QVSG_TRIANGLEMESH;
class QVSG_VECTOR;
struct QVSG_VERTEX;

class QVSG_ECOST_STRATEGY : public PoolObject {
 public:
  QVSG_ECOST_STRATEGY() = default;
  virtual ~QVSG_ECOST_STRATEGY();
  QVSG_ECOST_STRATEGY(const QVSG_ECOST_STRATEGY&) = delete;
  QVSG_ECOST_STRATEGY& operator=(const QVSG_ECOST_STRATEGY&) = delete;

  // 1 when computeCost needs a candidate position.
  virtual int needsPosition() = 0;
  // Binds the strategy to the mesh being simplified (not owned).
  virtual void setMesh(QVSG_TRIANGLEMESH* simplified) { mesh = simplified; }
  // Selects an edge by index.
  virtual int setEdge(int32_t edgeIndex) = 0;
  // The cost of collapsing the selected edge into the position (x, y, z
  // used); higher is cheaper.
  virtual float computeCost(const QVSG_VERTEX* position) = 0;
  virtual void collectAffectedEdges() = 0;
  // The edges (int32 indices) to cost again after the collapse of the
  // selected edge.
  virtual QVSG_VECTOR* getAffectedEdges() = 0;
  virtual void updateAfterCollapse() = 0;
  // After updateAfterCollapse: false when the edge, one of the affected
  // edges, would cost exactly what it cost before the collapse (and be given
  // the same position), so that costing it again can be skipped. This base
  // version says true for every edge.
  virtual bool costMayHaveChanged(int32_t edgeIndex) const;

  QVSG_TRIANGLEMESH* getMesh() const { return mesh; }

 protected:
  QVSG_TRIANGLEMESH* mesh = nullptr;  // not owned
};
