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
