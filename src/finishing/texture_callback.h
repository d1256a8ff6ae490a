// QVTEXTURECALLBACK: feeds every triangle of the visited meshes, with its
// corners projected into every photo of the set, to the triangle rasteriser
// and on into its g-buffers.
#pragma once

#include <cstdint>

#include "finishing/zep_traverse_callback.h"

class QV_GBUFFER2;
class ZEPPhotoSet;

class QVTEXTURECALLBACK : public ZEP_TRAVERSECALLBACK {
 public:
  static constexpr int kMaxGBuffers = 30;
  static constexpr int kNoReservedMesh = 9999999;

  QVTEXTURECALLBACK() = default;

  // Appends a g-buffer; false (nothing kept) when the list is full or the
  // buffer is null.
  bool AddGBuffer(QV_GBUFFER2* buffer);
  int GBufferCount() const { return bufferCount; }
  void SetPhotoSet(ZEPPhotoSet* set) { photoSet = set; }
  // Which mesh of a progressive mesh's reserved data is rasterised in its
  // place (when the data holds more meshes than the index).
  void SetReservedMeshIndex(int index) { reservedMeshIndex = index; }

  void OnTriangleMesh(const QVSG_MATRIX4X4& world, QVSG_TRIANGLEMESH* mesh,
                      QVSG_SHAPE* shape) override;
  void OnProgressiveMesh(const QVSG_MATRIX4X4& world, QVSG_PROGMESH* mesh,
                         QVSG_SHAPE* shape) override;

 private:
  QV_GBUFFER2* buffers[kMaxGBuffers] = {};
  int bufferCount = 0;
  ZEPPhotoSet* photoSet = nullptr;
  int reservedMeshIndex = kNoReservedMesh;
};
