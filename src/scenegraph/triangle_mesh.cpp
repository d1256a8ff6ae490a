/*
 * Builds, checks, copies and stores a triangle mesh whose triangles point to wedges and whose
 * wedges point to vertices. The record holds the node header, flags and kinds first, then the
 * vertices, wedges, triangles and weights. That order matters on reading, because the arrays
 * consult settings of their owning mesh. isConsistent guards both directions: write refuses a mesh
 * that fails it, and read accepts a record only after passing it.
 */
#include "scenegraph/triangle_mesh.h"

#include <cstring>

#include "scenegraph/core.h"
#include "scenegraph/mesh_record_io.h"
#include "scenegraph/reserved_data.h"
#include "scenegraph/tag.h"

// Each array gets a pointer back to the mesh; the triangle array uses it to look up
// reservedTriangleKind.
QVSG_TRIANGLEMESH::QVSG_TRIANGLEMESH() : vertices(this), wedges(this), triangles(this) {
  type = kTag;
}

QVSG_TRIANGLEMESH::~QVSG_TRIANGLEMESH() { delete reservedData; }

// Any earlier reserved data is destroyed, even when the kind stays the same. The kind is recorded
// in every case, but only kind 1 gets a data object, so reservedData can be null while
// reservedVertexKind is not 0.
void QVSG_TRIANGLEMESH::setReservedDataType(int32_t kind) {
  delete reservedData;
  reservedData = nullptr;
  reservedVertexKind = kind;
  if (kind != 1) return;
  reservedData = CreateReservedData(kind);
  if (reservedData != nullptr) reservedData->setSceneGraph(sceneGraph);
}

// Follows the chain of indices from both ends. With 4 vertices and 6 wedges, each wedge must name
// a vertex from 0 to 3 and each triangle corner a wedge from 0 to 5. Triangles fresh from resize
// hold -1 and fail until they are filled; a mesh without wedges and triangles passes both loops.
bool QVSG_TRIANGLEMESH::isConsistent() const {
  if (uvLayers < 0 || uvLayers > QVSG_WEDGE::kMaxLayers) return false;
  const int32_t numVertices = vertices.getNumVertices();
  const int32_t numWedges = wedges.getNumWedges();
  for (int32_t i = 0; i < numWedges; ++i) {
    const int32_t v = wedges.at(i)->vertex;
    if (v < 0 || v >= numVertices) return false;
  }
  const QVSG_TRIANGLE* t = triangles.getData();
  const int32_t numTriangles = triangles.getNumTriangles();
  for (int32_t i = 0; i < numTriangles; ++i) {
    for (int corner = 0; corner < 3; ++corner) {
      if (t[i].wedges[corner] < 0 || t[i].wedges[corner] >= numWedges) return false;
    }
  }
  return weightsConsistent();
}

// The cast is unchecked, so the source must be a triangle mesh and not null.
void QVSG_TRIANGLEMESH::copyForeignNode(const QVSG_NODE* source) {
  QVSG_NODE::copyForeignNode(source);
  copyMesh(static_cast<const QVSG_TRIANGLEMESH*>(source), true);
}

// Replaces the geometry with a deep copy of the source's. A false return can leave the mesh partly
// changed, since some arrays may already have their new size.
bool QVSG_TRIANGLEMESH::copyMesh(const QVSG_TRIANGLEMESH* source, bool withReservedData) {
  const int32_t numTriangles = source->triangles.getNumTriangles();
  const int32_t numVertices = source->vertices.getNumVertices();
  const int32_t numWedges = source->wedges.getNumWedges();
  if (!triangles.resize(numTriangles) || !vertices.resize(numVertices) ||
      !wedges.resize(numWedges)) {
    return false;
  }
  // An empty array may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (numTriangles > 0) {
    std::memcpy(triangles.getData(), source->triangles.getData(),
                sizeof(QVSG_TRIANGLE) * static_cast<size_t>(numTriangles));
  }
  if (numVertices > 0) {
    std::memcpy(vertices.getData(), source->vertices.getData(),
                sizeof(QVSG_VERTEX) * static_cast<size_t>(numVertices));
  }
  for (int32_t i = 0; i < numWedges; ++i) *wedges.at(i) = *source->wedges.at(i);
  wedges.setHasVertexIndices(source->wedges.getHasVertexIndices());
  if (!copyWeights(source)) return false;
  hasNormals = source->hasNormals;
  uvLayers = source->uvLayers;
  hasRefTexCoords = source->hasRefTexCoords;
  hasBones = source->hasBones;
  hasMembership = source->hasMembership;
  // The payload is copied into an object of this mesh's own, since each mesh deletes its reserved
  // data in its destructor.
  if (withReservedData && source->reservedData != nullptr) {
    setReservedDataType(1);
    if (reservedData != nullptr) reservedData->copyData(*source->reservedData);
  }
  return true;
}

int QVSG_TRIANGLEMESH::write(QVSG_STREAM& stream) {
  // Tested before the first byte goes out, so a refused mesh leaves the stream untouched.
  if (!isConsistent()) return kReadUnexpectedTag;
  stream.beginBlock(0);
  stream.writeUInt(MakeTag("GEOM"));
  stream.beginBlock(0);
  writeNodeHeader(stream);
  stream.endBlock(0);
  stream.newLine(0);
  stream.writeUInt(MakeTag("BONE")).writeBool(hasBones != 0).newLine(0);
  stream.writeUInt(MakeTag("MEMB")).writeBool(hasMembership != 0).newLine(0);
  stream.writeUInt(MakeTag("NORM")).writeBool(hasNormals != 0).newLine(0);
  stream.writeUInt(MakeTag("RFUV")).writeBool(hasRefTexCoords != 0).newLine(0);
  stream.writeUInt(MakeTag("NTEX")).writeUInt(static_cast<uint32_t>(uvLayers)).newLine(0);
  stream.writeUInt(MakeTag("RSVT")).writeInt(reservedVertexKind).newLine(0);
  stream.writeUInt(MakeTag("RSWD")).writeInt(reservedWedgeKind).newLine(0);
  stream.writeUInt(MakeTag("RSTR")).writeInt(reservedTriangleKind).newLine(0);
  // The first failure skips the remaining parts, but the block is still closed before the code is
  // returned.
  int code = vertices.write(stream);
  if (code == kReadOk) code = wedges.write(stream);
  if (code == kReadOk) code = triangles.write(stream);
  if (code == kReadOk) code = writeWeights(stream);
  stream.endBlock(0);
  return code;
}

int QVSG_TRIANGLEMESH::read(QVSG_STREAM& stream) {
  stream.beginReadBlock(0);
  if (!ReadExpectedTag(stream, MakeTag("GEOM"))) return kReadUnexpectedTag;
  int code = readNodeHeader(stream);
  if (code != kReadOk) return code;
  // The tags are required in exactly the order in which write puts them out.
  bool flags[4] = {false, false, false, false};
  const uint32_t flagTags[4] = {MakeTag("BONE"), MakeTag("MEMB"), MakeTag("NORM"),
                                MakeTag("RFUV")};
  for (int i = 0; i < 4; ++i) {
    if (!ReadExpectedTag(stream, flagTags[i])) return kReadUnexpectedTag;
    stream.readBool(&flags[i]);
  }
  hasBones = flags[0] ? 1 : 0;
  hasMembership = flags[1] ? 1 : 0;
  hasNormals = flags[2] ? 1 : 0;
  hasRefTexCoords = flags[3] ? 1 : 0;
  if (!ReadExpectedTag(stream, MakeTag("NTEX"))) return kReadUnexpectedTag;
  uint32_t layers = 0;
  // Read as unsigned, so a stored -1 becomes 4294967295 and fails the limit too.
  stream.readUInt(&layers);
  // The wedges hold four layers at most.
  if (layers > static_cast<uint32_t>(QVSG_WEDGE::kMaxLayers)) return kReadUnexpectedTag;
  uvLayers = static_cast<int32_t>(layers);
  int32_t kinds[3] = {0, 0, 0};
  const uint32_t kindTags[3] = {MakeTag("RSVT"), MakeTag("RSWD"), MakeTag("RSTR")};
  for (int i = 0; i < 3; ++i) {
    if (!ReadExpectedTag(stream, kindTags[i])) return kReadUnexpectedTag;
    stream.readInt(&kinds[i]);
  }
  // Stops here so that kinds from a failed stream never reach the reserved data or the arrays.
  if (stream.hasFailed()) return kReadUnexpectedTag;
  // Kind 1 needs its reserved data before the vertex record brings the payload.
  if (kinds[0] != 0) setReservedDataType(kinds[0]);
  // Must be set before the arrays are read: a nonzero reservedTriangleKind makes the triangle
  // reader expect a block after its packed indices.
  reservedWedgeKind = kinds[1];
  reservedTriangleKind = kinds[2];
  code = vertices.read(stream);
  if (code == kReadOk) code = wedges.read(stream);
  if (code == kReadOk) code = triangles.read(stream);
  if (code == kReadOk) code = readWeights(stream);
  if (code != kReadOk) return code;
  stream.endReadBlock(0);
  if (stream.hasFailed()) return kReadUnexpectedTag;
  // A record can be well formed and still hold indices out of range, which only this test over the
  // finished arrays finds.
  return isConsistent() ? kReadOk : kReadUnexpectedTag;
}
