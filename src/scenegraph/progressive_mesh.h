// A progressive mesh (class tag "PROG"): a coarse base mesh (a triangle
// mesh of the same scene graph's pool) plus an ordered list of vertex splits
// that restore the mesh one vertex at a time. Applying every split to the
// base mesh gives the mesh at full detail (numVertices, numWedges,
// numTriangles); stopping part way gives every level of detail between. The
// splits are applied by the mesh iterator (QVSG_PMESHITER).
//
// build (progressive_mesh_build.cpp) makes the splits from a triangle mesh
// by cost-ordered edge collapses, with the strategies given by
// setStrategies. The reserved data of a progressive mesh (further
// progressive meshes and mesh curves, QVSG_PMESH_RESERVED) is held by its
// base mesh.
//
// Record: "GEOM", the leaf record ("NODE" and the node record), "TRIM" and
// the base mesh's id (0 for none), "NVRT", "NWDG", "NTRI" (the counts at
// full detail), "RSSP" 0, then the split-list record (vsplit_list.h). A
// reader resolves the base mesh's id in its own pool: an id naming no
// triangle mesh there gives 4.
#pragma once

#include <cstdint>

#include "scenegraph/geometry.h"
#include "scenegraph/vsplit_list.h"

class QVSG_ECOST_STRATEGY;
class QVSG_EVERTEX_STRATEGY;
class QVSG_PMESH_RESERVED;
class QVSG_TRIANGLEMESH;

class QVSG_PROGMESH : public QVSG_GEOMETRY {
 public:
  static constexpr uint32_t kTag = MakeTag("PROG");
  // errorCode of a build refused because the source has more triangles than
  // the 16-bit face index of a split can name (errorElement1: the count).
  static constexpr int32_t kTooManyTriangles = 5;
  static constexpr int32_t kMaxTriangles = 65535;

  // Transforms a vertex record (applyVertexFunction). The output depends on
  // the input record alone: a record that repeats goes through apply once.
  class QVSG_VERTEX_FUNCTION {
   public:
    virtual ~QVSG_VERTEX_FUNCTION() = default;
    virtual QVSG_VERTEX* apply(QVSG_VERTEX* out, const QVSG_VERTEX& in) = 0;
  };
  // Transforms a wedge whose vertex record is given (applyWedgeFunction).
  class QVSG_WEDGE_FUNCTION {
   public:
    virtual ~QVSG_WEDGE_FUNCTION() = default;
    virtual QVSG_WEDGE* apply(QVSG_WEDGE* out, const QVSG_VERTEX& vertex, const QVSG_WEDGE& in) = 0;
  };

  QVSG_PROGMESH();
  // Releases the base mesh; the split list deletes its splits.
  ~QVSG_PROGMESH() override;

  uint32_t getType() const override { return kTag; }
  // 0, or the split list's code (the stream is then failed).
  int write(QVSG_STREAM& stream) override;
  // 0; 3 for an unexpected tag or a malformed split list; 4 for a base-mesh
  // id that names no triangle mesh of the pool, or splits without a base
  // mesh; 8 when memory is short.
  int read(QVSG_STREAM& stream) override;
  // The node fields, counts and strategies; a new base mesh in this node's
  // pool, copied from the other's base mesh with its reserved data (none
  // when the other has none or this node is not bound); the splits.
  void copyForeignNode(const QVSG_NODE* source) override;

  // The strategies for build; the caller keeps them alive during it.
  void setStrategies(QVSG_EVERTEX_STRATEGY* vertex, QVSG_ECOST_STRATEGY* cost) {
    vertexStrategy = vertex;
    costStrategy = cost;
  }
  // Makes this (empty, bound) progressive mesh from source by at most
  // maxCollapses edge collapses; returns the number done. 0 with the
  // source's topology error (codes 2, 3, 4) in this node's error fields, or
  // kTooManyTriangles, when the source cannot be built; 0 also for an
  // unbound node. The source is not changed.
  int build(QVSG_TRIANGLEMESH* source, int maxCollapses);

  // Gives the base mesh a new, empty progressive-mesh reserved data.
  void createReservedData();
  // The base mesh's progressive-mesh reserved data, or null.
  QVSG_PMESH_RESERVED* getReservedData() const;

  // Transform every vertex (wedge) of the mesh at every level in place: the
  // base mesh's records and the splits' deltas, so that an iterator then
  // shows the transformed mesh; also the progressive meshes held in the
  // base mesh's reserved data (one level deep).
  void applyVertexFunction(QVSG_VERTEX_FUNCTION& f);
  void applyWedgeFunction(QVSG_WEDGE_FUNCTION& g);

  QVSG_TRIANGLEMESH* getBaseMesh() const { return baseMesh; }
  // Releases the old base mesh and references the new one (null allowed).
  void setBaseMesh(QVSG_TRIANGLEMESH* mesh);
  QVSG_VSPLIT_LIST& getSplits() { return splits; }
  const QVSG_VSPLIT_LIST& getSplits() const { return splits; }

  int32_t numVertices = 0;
  int32_t numWedges = 0;
  int32_t numTriangles = 0;
  int32_t numSourceEdges = 0;
  QVSG_EVERTEX_STRATEGY* vertexStrategy = nullptr;  // not owned
  QVSG_ECOST_STRATEGY* costStrategy = nullptr;      // not owned
  int32_t reservedSplitKind = 0;

 private:
  QVSG_TRIANGLEMESH* baseMesh = nullptr;  // referenced
  QVSG_VSPLIT_LIST splits;
};
