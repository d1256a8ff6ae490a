// The photo-map and eye g-buffers fed by rasterised triangles: which sample
// a texel keeps, which photo colours it records, and what Finish writes.
#include <gtest/gtest.h>

#include <array>

#include "finishing/eye_gbuffer.h"
#include "finishing/head_region_map.h"
#include "finishing/photo_map_gbuffer.h"
#include "finishing/triangle_rasteriser.h"
#include "foundation/bitmap.h"
#include "job/photo_info.h"
#include "scenegraph/spline.h"

namespace {

// A triangle covering the texture's top-left half, all corners at the same
// world position and the same photo coordinates in every layer.
void Paint(ZEPRasterTarget& target, float x, float y, float z, float photoU, float photoV) {
  ZEPTRIANGLE t;
  const float positions[3][4] = {{x, y, z, 1}, {x, y, z, 1}, {x, y, z, 1}};
  const float normals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const float tex[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  const float photo[3][2] = {{photoU, photoV}, {photoU, photoV}, {photoU, photoV}};
  t.SetPositions(positions);
  t.SetNormals(normals);
  t.SetTexCoords(tex);
  for (int layer = 0; layer < 3; ++layer) t.SetPhotoTexCoords(layer, photo);
  t.Rasterise(target);
}

// A region map whose front region lies between x = -2 and 2 at every
// height, the side boundaries at +-4 and +-6.
void MakeMap(ZEPHeadRegionMap& map) {
  QVSG_BBOX box;
  box.set(-10, 10, 0, 10, -10, 10);
  map.SetBox(box);
  map.SetBands(5.0f, 2.0f);
  for (int k = 0; k < 3; ++k) {
    const float x = 6.0f - 2.0f * static_cast<float>(k);
    QVSG_SPLINE curve;
    curve.resize(3);
    curve.setPoint(0, {-x, 10, 8, 1});
    curve.setPoint(1, {0, 0, 8, 1});
    curve.setPoint(2, {x, 10, 8, 1});
    map.WriteCurve(curve, 2 + 2 * k);
  }
}

ZEPPhotoInfo* FlatPhoto(uint8_t b, uint8_t g, uint8_t r) {
  auto* record = new ZEPPhotoInfo();
  record->photo.Resize(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) record->photo.SetPixel(x, y, QVPixel{b, g, r});
  }
  record->photo.SetPixel(15, 15, QVPixel{1, 2, 3});  // never sampled
  return record;
}

TEST(PhotoMapGBuffer, AFrontOnlyJobGivesProfileRegionsTheSkinColourBytes) {
  ZEPHeadRegionMap map;
  MakeMap(map);
  ZEPPhotoSet photos;
  ZEPPhotoInfo* front = FlatPhoto(10, 20, 30);
  front->colourBytes[0] = 70;
  front->colourBytes[1] = 80;
  front->colourBytes[2] = 90;
  photos.Replace(ZEPPhotoSet::kFront, front);
  QV_Bitmap destination(8, 8), source(8, 8);
  QV_GBUFFER_OLDMAP buffer;
  buffer.Resize(8, 8);
  buffer.Init(&photos, &map, &destination, &source);
  // A side point (x = 8): region 1, the left profile's, which is missing.
  // Photo coordinates at the far corner are sampled at size - 2.
  Paint(buffer, 8.0f, 6.0f, 1.0f, 1.5f, 1.0f);
  const ZEPPhotoMapTexel* t = buffer.Texel(1, 1);
  EXPECT_EQ(t->photo, 0);
  EXPECT_EQ(t->region, 1);
  EXPECT_EQ(t->colour.red, 90);
  EXPECT_EQ(t->frontColour.red, 30);
  EXPECT_EQ(t->leftColour.blue, 70);
  EXPECT_EQ(t->rightColour.green, 80);
  EXPECT_EQ(t->band, 0);  // above DN35
  EXPECT_EQ(buffer.Texel(7, 7)->photo, ZEPPhotoMapTexel::kEmpty);
  // A sample with the same score does not replace the first.
  Paint(buffer, -8.0f, 1.0f, 1.0f, 0.5f, 0.5f);
  EXPECT_EQ(buffer.Texel(1, 1)->region, 1);
  // An outer one does, and records its band.
  Paint(buffer, 0.0f, 1.0f, 9.0f, 0.5f, 0.5f);
  EXPECT_EQ(buffer.Texel(1, 1)->region, 0);
  EXPECT_EQ(buffer.Texel(1, 1)->band, 128);
}

TEST(PhotoMapGBuffer, TheSecondPassLeavesFirstPassTexelsAndFinishKeepsTheTemplate) {
  ZEPHeadRegionMap map;
  MakeMap(map);
  ZEPPhotoSet photos;
  photos.Replace(ZEPPhotoSet::kFront, FlatPhoto(10, 20, 30));
  photos.Replace(ZEPPhotoSet::kRightProfile, FlatPhoto(40, 50, 60));
  QV_Bitmap destination(8, 8), source(8, 8);
  source.Fill(33);
  source.SetPixel(1, 1, QVPixel{255, 0, 255});
  source.SetPixel(6, 6, QVPixel{255, 0, 255});
  QV_GBUFFER_OLDMAP buffer;
  buffer.Resize(8, 8);
  buffer.Init(&photos, &map, &destination, &source);
  Paint(buffer, -8.0f, 5.0f, 1.0f, 0.5f, 0.5f);  // right side: region 2
  EXPECT_EQ(buffer.Texel(1, 1)->photo, 2);
  EXPECT_EQ(buffer.Texel(1, 1)->colour.red, 60);
  buffer.SetPass(1);
  Paint(buffer, 0.0f, 5.0f, 9.0f, 0.5f, 0.5f);
  EXPECT_EQ(buffer.Texel(1, 1)->photo, 2);
  buffer.Finish();
  EXPECT_EQ(destination.PixelAt(1, 1)[2], 60);  // magenta: the texel's colour
  EXPECT_EQ(destination.PixelAt(6, 6)[2], 0);   // magenta, no sample
  EXPECT_EQ(destination.PixelAt(3, 1)[2], 33);  // the template
}

TEST(EyeGBuffer, ReachedCellsTakeTheFrontPhotoAndTheRestFinishWhite) {
  ZEPPhotoSet photos;
  photos.Replace(ZEPPhotoSet::kFront, FlatPhoto(10, 20, 30));
  QV_Bitmap texture(8, 8);
  QV_GBUFFER_EYE buffer;
  buffer.Resize(8, 8);
  buffer.Init(&photos, nullptr, &texture, nullptr);
  Paint(buffer, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f);
  buffer.Finish();
  EXPECT_EQ(texture.PixelAt(1, 1)[2], 30);
  EXPECT_EQ(texture.PixelAt(7, 7)[2], 255);
  // After ClearScores a sample of any positive score replaces the cell.
  photos.Replace(ZEPPhotoSet::kFront, FlatPhoto(100, 110, 120));
  buffer.ClearScores();
  Paint(buffer, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f);
  buffer.Finish();
  EXPECT_EQ(texture.PixelAt(1, 1)[2], 120);
}

}  // namespace
