// The editable mesh of the scene graph (class tag "TRIM"): every head, hair
// and glasses surface, and the coarsest level of a progressive mesh.
//
// Positions and corner attributes are apart: a vertex holds a position and up
// to four bone influences, a wedge the attributes of one triangle corner, a
// triangle three wedges (mesh_elements.h). Per-vertex membership in named
// vertex groups is held in clusterWeights beside the vertices.
//
// The element arrays and the flags are plain members that the conversions
// and the progressive-mesh code set directly. Invariants: a vertex's bone
// bytes index boneIds; a slot's group index indexes clusterIds; uvLayers
// (0 to 4) tells how many texture-coordinate layers every wedge carries.
//
// Record (written after "NODE" "TRIM" by the pool): "GEOM", the leaf record
// ("NODE" and the node record), "BONE" hasBones, "MEMB" hasMembership,
// "NORM" hasNormals, "RFUV" hasRefTexCoords (bools), "NTEX" uvLayers (u32),
// "RSVT", "RSWD", "RSTR" (the reserved kinds, int32), the "VTXA", "WDGA" and
// "TRIA" records, then the bone-weight record ("BOWA") when hasBones and the
// membership record ("MEMA") when hasMembership.
//
// A read mesh is checked before it is accepted: wedge vertices below the
// vertex count, triangle wedges below the wedge count, at most four texture
// layers, bone and group weights of existing vertices, at most 256 bones and
// 255 groups. write refuses (writing nothing) a mesh that fails the same
// check, so that nothing is written that cannot be read back.
//
// The topology (edges, vertex fans, the three topology flags) is derived and
// never stored: see triangle_mesh_topology.cpp.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "scenegraph/cluster_weight_array.h"
#include "scenegraph/geometry.h"
#include "scenegraph/id_lists.h"
#include "scenegraph/mesh_topology.h"
#include "scenegraph/triangle_array.h"
#include "scenegraph/vertex_array.h"
#include "scenegraph/wedge_array.h"

class QVSG_BONEWEIGHTARRAY;
class QVSG_ITRIMESH;
class QVSG_MEMBERSHIPWEIGHTARRAY;
class QVSG_RESERVED_DATA;

class QVSG_TRIANGLEMESH : public QVSG_GEOMETRY {
 public:
  static constexpr uint32_t kTag = MakeTag("TRIM");
  // What collectNeighbourhood appends.
  static constexpr int kCollectTriangles = 0;
  static constexpr int kCollectTriangleEdges = 1;  // also 4
  static constexpr int kCollectVertices = 2;
  static constexpr int kCollectEdges = 3;

  QVSG_TRIANGLEMESH();
  ~QVSG_TRIANGLEMESH() override;

  uint32_t getType() const override { return kTag; }
  // 0; 3 for a mesh that fails the consistency check (nothing written); 8
  // when a packed block cannot be made (the stream is then failed).
  int write(QVSG_STREAM& stream) override;
  // 0 or a read code; 3 also for a mesh that fails the consistency check.
  int read(QVSG_STREAM& stream) override;
  // The node fields, then copyMesh (source, true).
  void copyForeignNode(const QVSG_NODE* source) override;

  // Makes this mesh a copy of the source's triangles (all twelve entries),
  // vertices, wedges, id lists, group slots (when the source has membership)
  // and attribute flags, and, when withReservedData and the source has
  // reserved data, of that data. Topology, error code, reserved wedge and
  // triangle kinds and heldByReservedData stay. False when memory is short
  // (the copy is then incomplete).
  bool copyMesh(const QVSG_TRIANGLEMESH* source, bool withReservedData);
  // Deletes the reserved data and stores the kind; kind 1 gets a new, empty
  // reserved-data object bound to this mesh's scene graph (not pooled).
  void setReservedDataType(int32_t kind);

  // --- Bone and group weights (triangle_mesh_weights.cpp). -------------
  // Most bones and groups a mesh can name: bone indices are bytes, group
  // indices bytes below 255.
  static constexpr int32_t kMaxBones = 256;
  static constexpr int32_t kMaxGroups = 255;

  QVSG_BONEIDLIST& getBoneIdList() { return boneIds; }
  QVSG_CLUSTERIDLIST& getClusterIdList() { return clusterIds; }
  // A new bone-weight node (unbound; the caller deletes it) listing per
  // bone of boneIds the vertices whose weighted slots name it, in vertex
  // order; null when boneIds is empty or memory is short.
  QVSG_BONEWEIGHTARRAY* makeBoneWeightArray() const;
  // A new membership node (unbound; the caller deletes it) listing per group
  // of clusterIds the vertices whose weighted slots name it; null when
  // clusterIds is empty or memory is short.
  QVSG_MEMBERSHIPWEIGHTARRAY* makeMembershipArray() const;
  // Every vertex's bones and weights from the node: the (at most four)
  // heaviest bones in descending weight, ties to the lower bone, the first
  // slot always filled; normalised to sum 1 unless the sum is below 2^-23
  // or `normalise` is false. Then boneIds names the node's bones. Nothing
  // changes for a node without bones; false (nothing changed) for more than
  // kMaxBones bones or an entry whose vertex is not a vertex of this mesh.
  // The mesh reader keeps the stored weights as they are (normalise false),
  // so that a file read and written again stores the same weights.
  bool takeBoneWeights(const QVSG_BONEWEIGHTARRAY& array, bool normalise = true);
  // clusterWeights from the node: as many slots per vertex as the most
  // groups that list one vertex, filled like the bone slots (not
  // normalised); then clusterIds names the groups used, renumbered in order
  // of first use. Nothing changes for a node without groups; false (nothing
  // changed) for more than kMaxGroups groups, an entry whose vertex is not a
  // vertex of this mesh, or slots that do not fit the graph's read
  // allowance (checkAllowance) or memory.
  bool takeMembershipWeights(const QVSG_MEMBERSHIPWEIGHTARRAY& array,
                             bool checkAllowance = false);

  // Fills an indexed mesh of a scene graph from this mesh: point indices
  // are vertex indices, normal and texture indices wedge indices; new point,
  // texture-coordinate, normal, reference-coordinate, bone-weight and
  // membership nodes (those the flags call for) go into the indexed mesh's
  // graph and pool. False when the indexed mesh has no graph or memory is
  // short.
  bool toIndexedMesh(QVSG_ITRIMESH& mesh) const;

  // True when every wedge's vertex is below the vertex count, every
  // triangle's wedges below the wedge count, uvLayers within 0 to 4, and,
  // for the weights the flags call for, every weighted slot's bone or group
  // below the count of names (at most kMaxBones bones) and a group entry
  // for every vertex.
  bool isConsistent() const;

  // --- Topology (triangle_mesh_topology.cpp). ---------------------------
  // Every triangle's vertices from its wedges; sets triangleVerticesValid.
  void updateTriangleVertices();
  // The edges and every triangle's neighbours and edges; sets edgesBuilt, or
  // records kEdgeOfManyTriangles (edge array left empty).
  void buildEdges();
  // 1 when the two triangles of every inner edge run along it in opposite
  // directions; else records kInconsistentOrientation and gives 0. Builds
  // the edges first when they are not built.
  int checkOrientation();
  // The vertex-edge lists in fan order; sets fansChecked, or records
  // kBrokenVertexFan with the first failing vertex (lists cleared). Needs
  // the edges.
  void buildVertexEdgeLists();
  // 0 when one of the vertex's edges lies on the boundary, else 1.
  int isInteriorVertex(int32_t vertex) const;
  // Calls visit(x) for both ends of every edge in the vertex's edge list
  // and every corner of the triangles on those edges: the vertex, its
  // one-ring and the vertices of its triangles, with repeats.
  template <typename Visit>
  void forEachVertexAround(int32_t vertex, Visit visit) const {
    const QVSG_TRIANGLE* t = triangles.getData();
    const int32_t count = vertexEdges.getCount(vertex);
    for (int32_t i = 0; i < count; ++i) {
      const QVSG_EDGE& edge = *edges.at(vertexEdges.getEdge(vertex, i));
      visit(edge.a);
      visit(edge.b);
      for (const int32_t triangle : {edge.t1, edge.t2}) {
        if (triangle == -1) continue;
        for (int corner = 0; corner < 3; ++corner) visit(t[triangle].vertices[corner]);
      }
    }
  }
  // Appends every triangle that has an edge at one of the n vertices, once.
  void collectTriangles(const int32_t* vertexList, int32_t n, QVSG_VECTOR& out) const;
  // Appends the triangles, vertices or edges within `rings` rings of the n
  // vertices (kind: kCollect...).
  void collectNeighbourhood(const int32_t* vertexList, int32_t n, int32_t rings, int kind,
                            QVSG_VECTOR& out) const;

  // --- Members. ----------------------------------------------------------
  QVSG_VERTEX_ARRAY vertices;
  QVSG_WEDGE_ARRAY wedges;
  QVSG_TRIANGLE_ARRAY triangles;
  QVSG_EDGE_ARRAY edges;        // derived, valid when edgesBuilt
  QVSG_VELIST vertexEdges;      // derived, valid when fansChecked
  QVSG_BONEIDLIST boneIds;      // names of the bones the bone bytes index
  QVSG_CLUSTERIDLIST clusterIds;  // names of the groups the slots index
  QVSG_CLUSTERWEIGHTARRAY clusterWeights;  // per vertex: slots of group index and weight
  uint8_t edgesBuilt = 0;
  uint8_t triangleVerticesValid = 0;
  uint8_t fansChecked = 0;
  uint8_t hasNormals = 0;
  uint8_t hasBones = 0;
  uint8_t hasMembership = 0;
  int32_t reservedVertexKind = 0;    // "RSVT": 1 = reservedData holds progressive-mesh data
  int32_t reservedWedgeKind = 0;     // "RSWD"
  int32_t reservedTriangleKind = 0;  // "RSTR"
  uint8_t heldByReservedData = 0;    // base mesh of a held progressive mesh; not stored
  int32_t uvLayers = 0;
  uint8_t hasRefTexCoords = 0;
  QVSG_RESERVED_DATA* reservedData = nullptr;  // owned; only while reservedVertexKind is 1

 private:
  // Bone and group weights (triangle_mesh_weights.cpp).
  bool weightsConsistent() const;
  bool copyWeights(const QVSG_TRIANGLEMESH* source);
  int writeWeights(QVSG_STREAM& stream);
  int readWeights(QVSG_STREAM& stream);
};
