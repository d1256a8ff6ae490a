// ZEPTRIANGLE: scan-converts one mesh triangle in texture space into a
// raster target (a texture g-buffer) and exposes, for each sample, the
// world position, the normal and the ten photo coordinates interpolated at
// that sample. The object is a plain value made on the caller's stack for
// one triangle; it owns no memory.
#pragma once

#include "finishing/raster_target.h"
#include "foundation/small_block_pool.h"

class ZEPTRIANGLE : public PoolObject {
 public:
  static constexpr int kPhotoLayers = 10;
  // Position x, y, z, normal x, y, z, then u and v of each photo layer.
  static constexpr int kAttributes = 6 + 2 * kPhotoLayers;

  ZEPTRIANGLE();
  virtual ~ZEPTRIANGLE() = default;

  // Zeroes the three positions; the caller then sets every item it uses.
  virtual void Reset();
  virtual void SetPositions(const float positions[3][4]);
  virtual void SetNormals(const float normals[3][3]);
  virtual void SetTexCoords(const float texCoords[3][2]);
  // A layer outside 0 .. 9 is ignored.
  virtual void SetPhotoTexCoords(int layer, const float photoCoords[3][2]);

  // Walks the triangle row by row and hands every sample that falls inside
  // the target to WriteSample. A triangle with a non-finite or far-out
  // texture corner (beyond 2^24 pixels) writes nothing, as does one whose
  // box misses the target.
  virtual void Rasterise(ZEPRasterTarget& target);

  // The current sample's interpolated values (valid inside WriteSample).
  float PositionX() const { return sample_[0]; }
  float PositionY() const { return sample_[1]; }
  float PositionZ() const { return sample_[2]; }
  float NormalX() const { return sample_[3]; }
  float NormalY() const { return sample_[4]; }
  float NormalZ() const { return sample_[5]; }
  // u and v of a photo layer at the current sample (0 for a layer outside
  // 0 .. 9).
  float PhotoU(int layer) const;
  float PhotoV(int layer) const;

 private:
  struct Corner {
    float x, y;                   // pixel position in the target
    float attribute[kAttributes];
  };
  struct SpanEnd {
    float x;
    float attribute[kAttributes];
  };

  void WalkPart(ZEPRasterTarget& target, const Corner& edgeAStart, const Corner& edgeAEnd,
                const Corner& edgeBStart, const Corner& edgeBEnd, float yFirst, float yLast);
  void WalkSpan(ZEPRasterTarget& target, const SpanEnd& a, const SpanEnd& b, int row);

  float position_[3][4];
  float normal_[3][3];
  float texCoord_[3][2];
  float photoCoord_[kPhotoLayers][3][2];
  float sample_[kAttributes];
};
