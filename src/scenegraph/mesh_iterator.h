// A triangle mesh that shows a progressive mesh at a chosen level of detail
// (class tag "MSHT", not made by the node factory).
//
// It starts from a copy of the progressive mesh's base mesh and applies the
// vertex splits one at a time, in list order; after k splits it holds the
// mesh the build had before its last k collapses (up to the rounding of the
// stored deltas and the normalisation of bone weights). Its triangles are
// the base mesh's followed, per applied split, by the split's F1 and (for a
// positive offset) F2; its vertices the base mesh's followed by one per
// split; its wedges the base mesh's followed by the wedges each split adds.
// Vertex and wedge records and the triangles' vertex, wedge and neighbour
// entries are correct at every level; the edge array and the triangles'
// edge entries are those of the base level.
//
// A new iterator stands at full detail. reset goes back to the base level;
// refine applies one split. A split that does not fit the mesh as it stands
// (a face, corner, wing or neighbour outside the mesh, a fan that runs out
// of faces) is not applied and ends the refinement there; nothing is ever
// written outside the element arrays, which grow as the splits need.
//
// The progressive mesh must not change while an iterator over it exists.
#pragma once

#include <cstdint>

#include "scenegraph/triangle_mesh.h"

class QVSG_PROGMESH;
class QVSG_VSPLIT;
class QVSG_VSPLIT_LIST;
struct QVSG_LISTNODE;

// What applying one split found: the kept vertex K, the new vertex N, the
// wings L and R (-1 for a boundary split), the wedge each present slot's
// corner received and the reference wedge (FL's wedge at K before).
struct QVSG_SPLITINFO {
  int32_t keptVertex = -1;
  int32_t newVertex = -1;
  int32_t leftWing = -1;
  int32_t rightWing = -1;
  int32_t numSlotWedges = 0;
  int32_t slotWedges[6] = {-1, -1, -1, -1, -1, -1};
  int32_t referenceWedge = -1;
};

class QVSG_PMESHITER : public QVSG_TRIANGLEMESH {
 public:
  static constexpr uint32_t kTag = MakeTag("MSHT");
  // walkFan gives up after this many faces.
  static constexpr int32_t kMaxFanFaces = 4095;

  // References the progressive mesh, takes its name and stands at full
  // detail.
  explicit QVSG_PMESHITER(QVSG_PROGMESH* progressiveMesh);
  ~QVSG_PMESHITER() override;

  uint32_t getType() const override { return kTag; }

  // Back to level 0: a copy of the base mesh (no reserved data) with its
  // edges and neighbours built.
  void reset();
  // Applies the next split: 1, or -1 at full detail or when the split does
  // not fit (nothing changes then).
  int refine();
  // Applies every remaining split, recording what each found.
  void refineAll();

  int32_t getLevel() const { return level; }
  int32_t getSplitCount() const { return splitCount; }
  int32_t getTriangleCount() const { return triangleCount; }
  int32_t getVertexCount() const { return vertexCount; }
  int32_t getWedgeCount() const { return wedgeCount; }
  QVSG_PROGMESH* getProgressiveMesh() const { return progressiveMesh; }
  // The record of split i (i below the split count), or null.
  const QVSG_SPLITINFO* getSplitInfo(int32_t i) const {
    return infos != nullptr && i >= 0 && i < splitCount ? &infos[i] : nullptr;
  }

 private:
  // Applies split s at the current level, filling info: 1 or -1.
  int applySplit(const QVSG_VSPLIT& s, QVSG_SPLITINFO* info);
  // The faces around k from face f (wing w) up to the boundary: their count
  // in fan, or -1.
  int32_t walkFan(int32_t f, int32_t k, int32_t w);
  // n faces around k from face f (wing w): the last wing (R), or -1.
  int32_t walkFanSteps(int32_t f, int32_t k, int32_t w, int32_t n);
  bool isFace(int32_t t) const { return t >= 0 && t < triangleCount; }

  QVSG_PROGMESH* progressiveMesh;  // referenced
  QVSG_VSPLIT_LIST* splitList;
  int32_t triangleCount = 0;
  int32_t vertexCount = 0;
  int32_t wedgeCount = 0;
  int32_t level = 0;
  int32_t splitCount = 0;
  QVSG_LISTNODE* current = nullptr;
  QVSG_SPLITINFO* infos = nullptr;  // owned, one per split
  int32_t* fan = nullptr;           // owned, kMaxFanFaces + 1 entries
  int32_t fanLength = 0;
};
