// Progressive-mesh data (class tag "PMRD", reserved-data kind 1): extra data
// that the base mesh of a progressive mesh owns: further progressive meshes
// that belong with it, and mesh curves. It is not a node of the pool; the
// triangle mesh stores its payload in the "RSSZ" block of its vertex record.
//
// The held progressive meshes are owned here and are not in the pool; their
// base meshes are ordinary triangle meshes of the pool, flagged
// heldByReservedData so that the pool writes them before the meshes whose
// data refers to them.
//
// Payload: "NMSH" n, the n held meshes' "PROG" records (an entry without a
// mesh as the record of an empty progressive mesh without base mesh),
// "NCRV" m, the m curve records, "R2SZ" 0 (a reader skips that many bytes).
// The payload does not depend on the stream's record form, so its size
// measured with the null stream is the number of bytes written in the
// compact form.
//
// A reader fails the payload (keeping what it read before) on an unexpected
// tag, a count beyond the data, a held mesh whose record fails, and a held
// mesh whose base mesh is the very mesh that owns this data.
#pragma once

#include <cstdint>

#include "scenegraph/pmesh_curve.h"
#include "scenegraph/reserved_data.h"

class QVSG_PROGMESH;
class QVSG_TRIANGLEMESH;

class QVSG_PMESH_RESERVED : public QVSG_RESERVED_DATA {
 public:
  static constexpr uint32_t kTag = MakeTag("PMRD");

  QVSG_PMESH_RESERVED();
  ~QVSG_PMESH_RESERVED() override;

  uint32_t getType() const override { return kTag; }
  // Reads the payload (no node header): 0, 3 for an unexpected tag, a count
  // beyond the data or a held mesh of this data's own mesh, or the failing
  // held mesh's code.
  int read(QVSG_STREAM& stream) override;
  void writePayload(QVSG_STREAM& stream);

  int getDataSize() override;
  int readData(const uint8_t* bytes, int32_t length) override;
  void writeData(QVSG_STREAM& stream) override;
  void copyData(const QVSG_RESERVED_DATA& other) override;

  // Deletes every held mesh and makes n empty entries.
  void setNumMeshes(int32_t n);
  int32_t getNumMeshes() const { return numMeshes; }
  // The held mesh at index, or null (also outside the entries).
  QVSG_PROGMESH* getMesh(int32_t index) const;
  // Deletes the mesh held at index, takes ownership of mesh and flags its
  // base mesh as held. An index outside the entries deletes mesh.
  void setMesh(int32_t index, QVSG_PROGMESH* mesh);

  // Replaces the curves by n zeroed records.
  void setNumCurves(int32_t n);
  int32_t getNumCurves() const { return numCurves; }
  QVSG_PMESH_CURVE* getCurve(int32_t index) { return index >= 0 && index < numCurves ? &curves[index] : nullptr; }

  // Deletes the meshes and the curves.
  void clear();

  // The progressive-mesh data of a triangle mesh, or null.
  static QVSG_PMESH_RESERVED* of(const QVSG_TRIANGLEMESH& mesh);

 private:
  int32_t numMeshes = 0;
  QVSG_PROGMESH** meshes = nullptr;  // owned, as are the meshes
  int32_t numCurves = 0;
  QVSG_PMESH_CURVE* curves = nullptr;  // owned
};
