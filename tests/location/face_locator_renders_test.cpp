// The face locator on synthetic front renders: face data trained in the
// fixture on renders of training persons (seeds below 1,000,000), the
// locator run on renders of held-out persons (seeds from 1,000,000).
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/error_model.h"
#include "location/trained_face_data.h"

namespace {

using qvzep_test::FrontRender;
using qvzep_test::RenderFront;
using qvzep_test::TrainedFaceData;

TEST(FaceLocatorRenders, LocatesHeldOutFaces) {
  ClearErrorState();
  const TrainedFaceData& trained = qvzep_test::Trained();
  struct Case {
    uint64_t seed;
    double focal;
    synth::Background background;
  };
  const Case cases[] = {{1000001, 280, synth::Background::kFlat},
                        {1000002, 420, synth::Background::kGradient},
                        {1000003, 340, synth::Background::kNoise},
                        {1000004, 520, synth::Background::kFlat}};
  int32_t found = 0;
  for (const Case& c : cases) {
    FrontRender r = RenderFront(c.seed, c.focal, c.background);
    ZEPFaceLocator locator;
    QVFloatVector box;
    locator.LocateFaceWithModel(box, r.photo, trained.data);
    ASSERT_EQ(box.count, 4);
    const double d = r.Distance();
    const double dx = box.data[0] - 0.5 * (r.leftX + r.rightX);
    const double dy = box.data[2] - 0.5 * (r.leftY + r.rightY);
    const bool near = std::fabs(dx) <= 0.15 * d && std::fabs(dy) <= 0.15 * d;
    found += near;
    EXPECT_TRUE(near) << "seed " << c.seed << ": centre off by " << dx / d << " D, eye line by "
                      << dy / d << " D";
  }
  EXPECT_EQ(found, 4);
}

}  // namespace

namespace {

// The render with its top `rows` rows cut off.
QV_Bitmap WithoutTopRows(const QV_Bitmap& photo, int32_t rows) {
  QV_Bitmap out;
  out.Resize(photo.width, photo.height - rows);
  for (int32_t y = 0; y < out.height; ++y) out.SetRow(y, photo.PixelAt(0, y + rows));
  return out;
}

}  // namespace

// Faces that fill most of the photo, or whose forehead reaches its top
// edge, fit the window only where it may reach past the photo's edge; on
// the finer levels inside the photo the face is too large for the window
// and the box comes out too small and too low.
TEST(FaceLocatorRenders, FacesAtTheEdgeOrFillingThePhoto) {
  ClearErrorState();
  const TrainedFaceData& trained = qvzep_test::Trained();
  struct Case {
    uint64_t seed;
    double focal;
    double cutAboveEyes;  // rows cut off above the eye line, in D (0: none)
  };
  const Case cases[] = {{1000005, 700, 0.0}, {1000006, 840, 0.0},
                        {1000007, 420, 0.7}, {1000008, 520, 0.5}};
  for (const Case& c : cases) {
    FrontRender r = RenderFront(c.seed, c.focal, synth::Background::kGradient);
    const double d = r.Distance();
    double eyeY = 0.5 * (r.leftY + r.rightY);
    QV_Bitmap photo = r.photo;
    if (c.cutAboveEyes > 0.0) {
      const int32_t rows = static_cast<int32_t>(eyeY - c.cutAboveEyes * d);
      photo = WithoutTopRows(r.photo, rows);
      eyeY -= rows;
    }
    ZEPFaceLocator locator;
    QVFloatVector box;
    locator.LocateFaceWithModel(box, photo, trained.data);
    ASSERT_EQ(box.count, 4);
    const double dx = (box.data[0] - 0.5 * (r.leftX + r.rightX)) / d;
    const double dy = (box.data[2] - eyeY) / d;
    // The data put the outer eye corners 24 window pixels apart, so rows
    // 31 and 60 lie 29 / 24 D apart on the face's own level; a level off
    // gives 0.96 D or 1.52 D.
    const double span = (box.data[3] - box.data[2]) / d;
    EXPECT_LE(std::fabs(dx), 0.15) << c.seed;
    EXPECT_LE(std::fabs(dy), 0.15) << c.seed;
    EXPECT_NEAR(span, 29.0 / 24.0, 0.2) << c.seed << " D " << d;
  }
}
