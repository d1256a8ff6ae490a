/*
 * Stores a progressive mesh as a reference to its base mesh, element counts and a list of splits,
 * and reads, writes and copies that record. The base mesh is written by id only, so its contents
 * travel separately, while a copy gets a new base mesh in its own scene graph's pool. Further data
 * hangs on the base mesh and is reached through it. The split list refers back to its owner, which
 * is set again before it is read or written and after it is copied.
 */
#include "scenegraph/progressive_mesh.h"

#include "scenegraph/core.h"
#include "scenegraph/mesh_record_io.h"
#include "scenegraph/node_pool.h"
#include "scenegraph/node_reference.h"
#include "scenegraph/pmesh_reserved.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// Lets ReadNodeId check the node's type, on which the cast in read relies.
bool IsTriangleMesh(const QVSG_NODE& node) { return node.getType() == QVSG_TRIANGLEMESH::kTag; }

// The array length 5 admits only tags of four characters plus the terminating zero. On a count
// outside 0 to kMaxMeshElements, out has already been overwritten when false is returned.
bool ReadCount(QVSG_STREAM& stream, const char (&tag)[5], int32_t* out) {
  if (!ReadExpectedTag(stream, MakeTag(tag))) return false;
  stream.readInt(out);
  return !stream.hasFailed() && *out >= 0 && *out <= kMaxMeshElements;
}

}  // namespace

QVSG_PROGMESH::QVSG_PROGMESH() {
  type = kTag;
  splits.setOwner(this);
}

// Setting null gives up the reference to the base mesh; the mesh is not deleted directly here.
QVSG_PROGMESH::~QVSG_PROGMESH() { setBaseMesh(nullptr); }

void QVSG_PROGMESH::setBaseMesh(QVSG_TRIANGLEMESH* mesh) { SetReferencedNode(baseMesh, mesh); }

int QVSG_PROGMESH::write(QVSG_STREAM& stream) {
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("GEOM"));
  stream.beginBlock(0);
  writeNodeHeader(stream);
  stream.endBlock(0);
  stream.newLine(0);
  stream.writeUInt(MakeTag("TRIM")).writeInt(NodeIdOf(baseMesh));
  stream.newLine(0);
  stream.writeUInt(MakeTag("NVRT")).writeInt(numVertices);
  stream.newLine(0);
  stream.writeUInt(MakeTag("NWDG")).writeInt(numWedges);
  stream.newLine(0);
  stream.writeUInt(MakeTag("NTRI")).writeInt(numTriangles);
  stream.newLine(0);
  stream.writeUInt(MakeTag("RSSP")).writeInt(0);
  splits.setOwner(this);
  // The block is closed before the split list's code is returned, so a failure does not leave it
  // open.
  const int code = splits.write(stream);
  stream.endBlock(0);
  return code;
}

int QVSG_PROGMESH::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  if (!ReadExpectedTag(stream, MakeTag("GEOM"))) return kReadUnexpectedTag;
  stream.beginReadBlock(0);
  int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  uint32_t tag = 0;
  stream.readUInt(&tag);
  // Another tag leaves the base mesh as it was; that word is consumed, and NVRT must come next.
  if (tag == MakeTag("TRIM")) {
    QVSG_NODE* node = nullptr;
    code = ReadNodeId(*this, stream, &IsTriangleMesh, &node);
    if (code != kReadOk) return code;
    setBaseMesh(static_cast<QVSG_TRIANGLEMESH*>(node));
  }
  // Evaluation stops at the first bad count, leaving the earlier ones stored, so a failed read can
  // leave the mesh partly changed.
  if (!ReadCount(stream, "NVRT", &numVertices) || !ReadCount(stream, "NWDG", &numWedges) ||
      !ReadCount(stream, "NTRI", &numTriangles)) {
    return kReadUnexpectedTag;
  }
  if (!ReadExpectedTag(stream, MakeTag("RSSP"))) return kReadUnexpectedTag;
  stream.readInt(&reservedSplitKind);
  splits.setOwner(this);
  code = splits.read(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

// The source must be a progressive mesh, since the cast is unchecked. Without a scene graph, or if
// the new mesh cannot be added to the pool, the base mesh becomes null but the counts and splits
// are still copied.
void QVSG_PROGMESH::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  const QVSG_PROGMESH* other = static_cast<const QVSG_PROGMESH*>(source);
  numVertices = other->numVertices;
  numWedges = other->numWedges;
  numTriangles = other->numTriangles;
  numSourceEdges = other->numSourceEdges;
  vertexStrategy = other->vertexStrategy;
  costStrategy = other->costStrategy;
  QVSG_TRIANGLEMESH* copy = nullptr;
  if (other->baseMesh != nullptr && sceneGraph != nullptr) {
    copy = static_cast<QVSG_TRIANGLEMESH*>(QVSG_NODE::createNode(QVSG_TRIANGLEMESH::kTag));
    if (copy != nullptr) {
      copy->setSceneGraph(sceneGraph);
      // The new mesh joins the pool before it is referenced or filled; if refused, it is still
      // owned here and has to be deleted.
      if (sceneGraph->getNodePool().addNode(copy) < 0) {
        delete copy;
        copy = nullptr;
      }
    }
  }
  setBaseMesh(copy);
  if (copy != nullptr) copy->copyMesh(other->baseMesh, true);
  splits.copy(other->splits);
  // Set after the copy, so the list's owner is this mesh and not the source.
  splits.setOwner(this);
}

void QVSG_PROGMESH::createReservedData() {
  // Kind 1 is the only kind that QVSG_PMESH_RESERVED::of accepts, so getReservedData depends on
  // this value.
  if (baseMesh != nullptr) baseMesh->setReservedDataType(1);
}

QVSG_PMESH_RESERVED* QVSG_PROGMESH::getReservedData() const {
  if (baseMesh == nullptr) return nullptr;
  return QVSG_PMESH_RESERVED::of(*baseMesh);
}
