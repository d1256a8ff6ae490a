// The face locator's trainer: the pictures it refuses and the matrix list
// it writes (which matrices, their shapes, the fixed histogram total).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "modeltrain/face_locator_training.h"

namespace {

using modeltrain::FaceLocatorTraining;

// A picture with the named points the trainer aligns by.
class Points : public modeltrain::PicturePointSet {
 public:
  void Set(const std::string& id, double x, double y) { points_[id] = {x, y}; }
};

// The eye points share the line y = 90 and the chin's x of 105 is midway between the outer pair
// (70 and 140), so chinY alone decides whether the face is usable: 150 puts the chin 60 pixels
// below the eyes, 60 puts it 30 above.
Points FacePoints(double chinY) {
  Points p;
  p.Set("EYR3", 70, 90);
  p.Set("ER7", 90, 90);
  p.Set("EL1", 120, 90);
  p.Set("EYL3", 140, 90);
  p.Set("FB", 105, chinY);
  return p;
}

// A textured photo, so that every map has levels to count.
QV_Bitmap TexturedPhoto() {
  QV_Bitmap photo(220, 260);
  for (int32_t y = 0; y < photo.height; ++y) {
    for (int32_t x = 0; x < photo.width; ++x) {
      // The sine keeps v within 28 to 228, so neither the cast nor 255 - v can wrap. The y * y
      // term makes the vertical stripes tighten down the picture instead of repeating evenly.
      const uint8_t v = static_cast<uint8_t>(128 + 100 * std::sin(0.3 * x + 0.11 * y * y / 10.0));
      photo.SetPixel(x, y, QVPixel{v, static_cast<uint8_t>(255 - v), v});
    }
  }
  return photo;
}

// Reads the bytes as floats in the machine's own byte order; the count rounds down, so a tail
// shorter than 4 bytes would be dropped.
std::vector<float> Floats(const std::vector<uint8_t>& bytes) {
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

TEST(FaceLocatorTraining, RefusesPicturesItCannotAlign) {
  const QV_Bitmap photo = TexturedPhoto();
  struct Case {
    const char* what;
    Points points;
  };
  Points missing;
  missing.Set("EYR3", 70, 90);
  const Case cases[] = {{"a missing eye corner", missing},
                        {"the chin above the eyes", FacePoints(60)},
                        {"the chin on the eye line", FacePoints(90)}};
  for (const Case& c : cases) {
    // A fresh trainer and error string for each case, so a message or a count cannot carry over
    // from the case before.
    FaceLocatorTraining training;
    std::string error;
    EXPECT_FALSE(training.Add(c.points, photo, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(training.Pictures(), 0) << c.what;
  }
}

TEST(FaceLocatorTraining, WritesTheLocatorMatrices) {
  const QV_Bitmap photo = TexturedPhoto();
  FaceLocatorTraining training;
  std::string error;
  ASSERT_TRUE(training.Add(FacePoints(150), photo, &error)) << error;
  ASSERT_TRUE(training.Add(FacePoints(160), photo, &error)) << error;
  modeltrain::ModelFileWriter out;
  training.PutMatrices(out, 14);
  const std::vector<float> v = Floats(out.Bytes());
  // Cursor in floats: each matrix is its row count, its column count, then rows * columns values.
  // The bounds are asserted before each read, so a wrong shape stops the test instead of running
  // past the end.
  size_t at = 0;
  for (int m = 0; m < 14; ++m) {
    ASSERT_LE(at + 2, v.size());
    const int rows = static_cast<int>(v[at]), columns = static_cast<int>(v[at + 1]);
    at += 2;
    ASSERT_LE(at + static_cast<size_t>(rows) * columns, v.size());
    const float* values = &v[at];
    if (m == 0 || m == 1 || m == 4) {
      ASSERT_EQ(rows, 16) << m;
      ASSERT_EQ(columns, 54 * 66) << m;
      // Column-major: each pixel's 16 levels together, summing to the
      // fixed total (the maps have a level at every window pixel here).
      for (int p = 0; p < columns; ++p) {
        float sum = 0.0f;
        for (int l = 0; l < 16; ++l) sum += values[l + 16 * p];
        ASSERT_NEAR(sum, modeltrain::kLocatorHistogramTotal, 0.01f) << m << " " << p;
      }
    } else if (m == 8 || m == 9 || m == 12 || m == 13) {
      const int k = m == 8 ? 0 : m == 9 ? 1 : m == 12 ? 2 : 3;
      ASSERT_EQ(rows, 2) << m;
      ASSERT_EQ(columns, 16) << m;
      for (int e = 0; e < 2; ++e) {
        for (int j = 0; j < 16; ++j) {
          // The file holds the matrix by columns, Jets() holds one picture's 16 values after
          // another: for e = 1, j = 3, values[7] must equal Jets(k)[19].
          EXPECT_EQ(values[e + rows * j], training.Jets(k)[static_cast<size_t>(e * 16 + j)]);
        }
      }
    } else {
      // The remaining matrices (2, 3, 5, 6, 7, 10 and 11) are single zeros that keep the later
      // ones at their positions in the list.
      ASSERT_EQ(rows, 1) << m;
      ASSERT_EQ(columns, 1) << m;
      EXPECT_EQ(values[0], 0.0f) << m;
    }
    at += static_cast<size_t>(rows) * columns;
  }
  // Nothing may follow the fourteenth matrix.
  EXPECT_EQ(at, v.size());
  // The same pictures give the same bytes.
  FaceLocatorTraining again;
  ASSERT_TRUE(again.Add(FacePoints(150), photo, &error));
  ASSERT_TRUE(again.Add(FacePoints(160), photo, &error));
  modeltrain::ModelFileWriter second;
  again.PutMatrices(second, 14);
  EXPECT_EQ(second.Bytes(), out.Bytes());
}

TEST(FaceLocatorTraining, WithoutPicturesTheMatricesAreEmptyButShaped) {
  FaceLocatorTraining training;
  modeltrain::ModelFileWriter out;
  training.PutMatrices(out, 14);
  const std::vector<float> v = Floats(out.Bytes());
  ASSERT_GE(v.size(), 2u);
  // The shape does not depend on the picture count, but the 16 levels of each pixel stay 0 here
  // instead of summing to the fixed total.
  EXPECT_EQ(v[0], 16.0f);
  EXPECT_EQ(v[1], 54.0f * 66.0f);
  for (size_t i = 2; i < 2 + 16 * 54 * 66; ++i) ASSERT_EQ(v[i], 0.0f);
}

}  // namespace
