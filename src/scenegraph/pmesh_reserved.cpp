/*
 * Holds the further progressive meshes and curves that a base mesh carries as reserved data, and
 * turns them into a byte payload and back. Writing runs writePayload twice, first into a counting
 * stream for the size and then into a buffer of that size, so both passes must produce the same
 * bytes. Reading and copying rebuild the arrays through setNumMeshes, setMesh and setNumCurves.
 * The arrays own their contents, and a count stays 0 while its array is missing.
 */
#include "scenegraph/pmesh_reserved.h"

#include <cstring>

#include "scenegraph/core.h"
#include "scenegraph/identifier_manager.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/mesh_record_io.h"
#include "scenegraph/null_stream.h"
#include "scenegraph/progressive_mesh.h"
#include "scenegraph/scene_graph.h"
#include "scenegraph/tag.h"
#include "scenegraph/triangle_mesh.h"

namespace {

// The least a "PROG" record occupies: "GEOM", the node header, a base-mesh
// tag, four counts with their tags, "SPLA", "NSPT" and 0.
constexpr uint32_t kMinMeshRecord = 84;
// Seven fields of four bytes, 7 * 4 = 28. read uses it to refuse a curve count beyond the data
// before allocating.
constexpr uint32_t kCurveRecord = 28;

}  // namespace

QVSG_PMESH_RESERVED::QVSG_PMESH_RESERVED() { type = kTag; }

QVSG_PMESH_RESERVED::~QVSG_PMESH_RESERVED() { clear(); }

QVSG_PMESH_RESERVED* QVSG_PMESH_RESERVED::of(const QVSG_TRIANGLEMESH& mesh) {
  // Kind and tag are both tested because the cast below holds for this class alone.
  if (mesh.reservedVertexKind != 1 || mesh.reservedData == nullptr ||
      mesh.reservedData->getType() != kTag) {
    return nullptr;
  }
  return static_cast<QVSG_PMESH_RESERVED*>(mesh.reservedData);
}

void QVSG_PMESH_RESERVED::clear() {
  // Entries may be null, which delete accepts.
  for (int32_t i = 0; i < numMeshes; ++i) delete meshes[i];
  PoolDeleteArray(meshes);
  meshes = nullptr;
  numMeshes = 0;
  DeleteMeshElements(curves);
  curves = nullptr;
  numCurves = 0;
}

void QVSG_PMESH_RESERVED::setNumMeshes(int32_t n) {
  for (int32_t i = 0; i < numMeshes; ++i) delete meshes[i];
  PoolDeleteArray(meshes);
  meshes = nullptr;
  numMeshes = 0;
  if (n <= 0) return;
  meshes = PoolNewArray<QVSG_PROGMESH*>(static_cast<size_t>(n));
  if (meshes == nullptr) return;
  // Entries are nulled before numMeshes is raised, so a partly filled array can be deleted after a
  // failed read. If the allocation fails the count stays 0, which read notices by comparing it
  // with n.
  for (int32_t i = 0; i < n; ++i) meshes[i] = nullptr;
  numMeshes = n;
}

QVSG_PROGMESH* QVSG_PMESH_RESERVED::getMesh(int32_t index) const {
  return index >= 0 && index < numMeshes ? meshes[index] : nullptr;
}

void QVSG_PMESH_RESERVED::setMesh(int32_t index, QVSG_PROGMESH* mesh) {
  if (index < 0 || index >= numMeshes) {
    // Ownership passes even when the index is refused, so the caller must not use mesh afterwards.
    delete mesh;
    return;
  }
  // Storing the mesh already held at this index must not delete it.
  if (meshes[index] != mesh) delete meshes[index];
  meshes[index] = mesh;
  if (mesh != nullptr && mesh->getBaseMesh() != nullptr) mesh->getBaseMesh()->heldByReservedData = 1;
}

void QVSG_PMESH_RESERVED::setNumCurves(int32_t n) {
  DeleteMeshElements(curves);
  curves = nullptr;
  numCurves = 0;
  if (n <= 0) return;
  curves = NewMeshElements<QVSG_PMESH_CURVE>(n);
  if (curves != nullptr) numCurves = n;
}

void QVSG_PMESH_RESERVED::writePayload(QVSG_STREAM& stream) {
  stream.newLine(0);
  stream.writeUInt(MakeTag("NMSH")).writeInt(numMeshes);
  for (int32_t i = 0; i < numMeshes; ++i) {
    if (meshes[i] != nullptr) {
      meshes[i]->write(stream);
    } else {
      // The reader expects exactly n records, so a null entry needs one too; having no base mesh,
      // it is read back as null.
      QVSG_PROGMESH empty;
      empty.write(stream);
    }
  }
  stream.newLine(0);
  stream.writeUInt(MakeTag("NCRV")).writeInt(numCurves);
  for (int32_t i = 0; i < numCurves; ++i) curves[i].write(stream);
  stream.newLine(0);
  stream.writeUInt(MakeTag("R2SZ")).writeInt(0);
}

int QVSG_PMESH_RESERVED::getDataSize() {
  // The size comes from a dry run of the real writer; a failed run gives 0, and writeData then
  // writes nothing.
  QVSG_NULLSTREAM counter;
  writePayload(counter);
  return counter.hasFailed() ? 0 : counter.getCount();
}

void QVSG_PMESH_RESERVED::writeData(QVSG_STREAM& stream) {
  const int size = getDataSize();
  if (size <= 0) return;
  uint8_t* bytes = PoolNewArray<uint8_t>(static_cast<size_t>(size));
  if (bytes == nullptr) {
    stream.setFailed();
    return;
  }
  std::memset(bytes, 0, static_cast<size_t>(size));
  QVSG_MEMORYSTREAM payload;
  payload.setWriteBuffer(bytes, static_cast<uint32_t>(size));
  // The size was counted without compression, so the buffer has to be filled the same way for the
  // two to agree.
  payload.setCompression(false);
  writePayload(payload);
  // The caller has written the size already: a payload that did not fill it
  // exactly would make the file unreadable.
  if (payload.hasFailed() || payload.getSize() != size) stream.setFailed();
  stream.writeBytes(bytes, static_cast<uint32_t>(size));
  PoolDeleteArray(bytes);
}

int QVSG_PMESH_RESERVED::readData(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) {
    clear();
    return kReadUnexpectedTag;
  }
  QVSG_MEMORYSTREAM payload;
  payload.setReadBuffer(bytes, static_cast<uint32_t>(length));
  return read(payload);
}

int QVSG_PMESH_RESERVED::read(QVSG_STREAM& stream) {
  clear();
  if (!ReadExpectedTag(stream, MakeTag("NMSH"))) return kReadUnexpectedTag;
  int32_t n = 0;
  stream.readInt(&n);
  if (!stream.checkCount(n, kMinMeshRecord)) return kReadUnexpectedTag;
  setNumMeshes(n);
  if (numMeshes != n) return kReadNoMemory;
  for (int32_t i = 0; i < n; ++i) {
    QVSG_PROGMESH* mesh = new QVSG_PROGMESH;
    if (mesh == nullptr) return kReadNoMemory;
    mesh->setSceneGraph(sceneGraph);
    // The record can replace the id the mesh had before. With 12 before and 7 from the record, 12
    // is released, and since this precedes the test of code, a failed record releases it too.
    const uint32_t drawn = mesh->getId();
    const int code = mesh->read(stream);
    if (drawn != 0 && drawn != mesh->getId() && sceneGraph != nullptr) {
      sceneGraph->getIdManager().releaseId(drawn);
    }
    if (code != kReadOk) {
      delete mesh;
      return code;
    }
    QVSG_TRIANGLEMESH* base = mesh->getBaseMesh();
    if (base == nullptr) {
      // An entry without a mesh (a record without base mesh has no splits).
      delete mesh;
      // Entry i stays null, so later meshes keep the indices that the curves refer to.
      continue;
    }
    if (base->reservedData == this) {
      // A mesh held by its own base mesh's data: every copy of the data
      // would copy itself again.
      delete mesh;
      stream.setFailed();
      return kReadUnexpectedTag;
    }
    setMesh(i, mesh);
  }
  if (!ReadExpectedTag(stream, MakeTag("NCRV"))) return kReadUnexpectedTag;
  int32_t m = 0;
  stream.readInt(&m);
  if (!stream.checkCount(m, kCurveRecord)) return kReadUnexpectedTag;
  setNumCurves(m);
  if (numCurves != m) return kReadNoMemory;
  // A failed curve read is not tested here; it surfaces at one of the checks below as
  // kReadUnexpectedTag.
  for (int32_t i = 0; i < m; ++i) curves[i].read(stream);
  if (!ReadExpectedTag(stream, MakeTag("R2SZ"))) return kReadUnexpectedTag;
  int32_t skip = 0;
  stream.readInt(&skip);
  if (skip > 0) {
    if (!stream.checkCount(skip, 1)) return kReadUnexpectedTag;
    uint8_t scratch[256];
    // Skips in pieces that fit scratch: 600 bytes go as 256, 256 and 88. A stream failure ends the
    // loop early.
    while (skip > 0 && !stream.hasFailed()) {
      const int32_t piece = skip < 256 ? skip : 256;
      stream.readBytes(scratch, static_cast<uint32_t>(piece));
      skip -= piece;
    }
  }
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}

void QVSG_PMESH_RESERVED::copyData(const QVSG_RESERVED_DATA& other) {
  // Copying from itself would delete the source meshes in setNumMeshes before they were read.
  if (&other == this || other.getType() != kTag) return;
  const QVSG_PMESH_RESERVED& source = static_cast<const QVSG_PMESH_RESERVED&>(other);
  setNumMeshes(source.numMeshes);
  for (int32_t i = 0; i < numMeshes; ++i) {
    if (source.meshes[i] == nullptr) continue;
    QVSG_PROGMESH* mesh = new QVSG_PROGMESH;
    if (mesh == nullptr) continue;
    // The scene graph must be set first, because copyForeignNode creates a base mesh only when
    // there is one. setMesh comes last, when that base mesh exists and can be flagged.
    mesh->setSceneGraph(sceneGraph);
    mesh->copyForeignNode(source.meshes[i]);
    setMesh(i, mesh);
  }
  setNumCurves(source.numCurves);
  for (int32_t i = 0; i < numCurves; ++i) curves[i] = source.curves[i];
}
