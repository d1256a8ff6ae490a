// render-head's three views of a head: the panels' layout, the framing of
// the head in each, the photo placed first, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/build_paths.h"
#include "synthhead/head_builder.h"
#include "synthhead/head_scene.h"
#include "synthhead/person.h"
#include "synthhead/renderer.h"
#include "three_views.h"

namespace {

constexpr int kWidth = 60;
constexpr int kHeight = 80;
constexpr int kGap = 4;

class ThreeViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scene_ = new synth::HeadScene(synth::SceneOfHead(synth::BuildHead(synth::DrawPerson(1000000))));
  }
  static void TearDownTestSuite() {
    delete scene_;
    scene_ = nullptr;
  }
  // Rows of a panel (left edge `left`) where some pixel is not background.
  static int DrawnRows(const synth::Image& image, int left, const synth::RenderSettings& settings) {
    const uint8_t background[3] = {
        static_cast<uint8_t>(settings.backgroundColour.r * 255 + 0.5),
        static_cast<uint8_t>(settings.backgroundColour.g * 255 + 0.5),
        static_cast<uint8_t>(settings.backgroundColour.b * 255 + 0.5)};
    int rows = 0;
    for (int y = 0; y < image.height; ++y) {
      bool drawn = false;
      for (int x = left; x < left + kWidth && !drawn; ++x) {
        const uint8_t* p = image.At(x, y);
        for (int c = 0; c < 3; ++c) drawn = drawn || std::abs(p[c] - background[c]) > 2;
      }
      rows += drawn ? 1 : 0;
    }
    return rows;
  }
  static synth::HeadScene* scene_;
};
synth::HeadScene* ThreeViews::scene_ = nullptr;

TEST_F(ThreeViews, ThreePanelsEachFramingTheHead) {
  synth::RenderSettings settings;
  synth::Image out;
  std::string error;
  ASSERT_TRUE(render_head::RenderThreeViews(*scene_, kWidth, kHeight, kGap, settings, "", &out, &error))
      << error;
  ASSERT_EQ(out.width, 3 * kWidth + 2 * kGap);
  ASSERT_EQ(out.height, kHeight);
  for (int panel = 0; panel < 3; ++panel) {
    const int left = panel * (kWidth + kGap);
    // Framed on the head: it fills most of the panel's height, not all of
    // it, whichever side it is seen from.
    const int rows = DrawnRows(out, left, settings);
    EXPECT_GT(rows, kHeight / 2) << "panel " << panel;
    // The gaps are white.
    if (panel < 2) {
      const uint8_t* gap = out.At(left + kWidth, kHeight / 2);
      EXPECT_EQ(gap[0] + gap[1] + gap[2], 3 * 255) << "gap after panel " << panel;
    }
  }
  // The three views differ: the front is symmetric about the panel's centre
  // line, the profile is not.
  const auto asymmetry = [&](int left) {
    long sum = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth / 2; ++x) {
        sum += std::abs(out.At(left + x, y)[1] - out.At(left + kWidth - 1 - x, y)[1]);
      }
    }
    return sum;
  };
  EXPECT_LT(asymmetry(0) * 2, asymmetry(kWidth + kGap));
}

TEST_F(ThreeViews, ThePhotoComesFirstAtThePanelHeight) {
  synth::Image out;
  std::string error;
  const std::string photo = std::string(qvzep_test::SourceDirPath()) + "/samples/astronaut.jpg";
  ASSERT_TRUE(render_head::RenderThreeViews(*scene_, kWidth, kHeight, kGap, synth::RenderSettings(),
                                            photo, &out, &error))
      << error;
  // 512 x 512 pixels scaled to 80 rows.
  EXPECT_EQ(out.width, kHeight + kGap + 3 * kWidth + 2 * kGap);
  EXPECT_EQ(out.height, kHeight);
}

TEST_F(ThreeViews, RefusesAHeadWithoutVerticesAndAPhotoThatIsNoJpeg) {
  synth::Image out;
  std::string error;
  EXPECT_FALSE(render_head::RenderThreeViews(synth::HeadScene(), kWidth, kHeight, kGap,
                                             synth::RenderSettings(), "", &out, &error));
  EXPECT_NE(error.find("no vertex"), std::string::npos) << error;
  const std::string notJpeg = std::string(qvzep_test::SourceDirPath()) + "/docs/astronaut-head.png";
  EXPECT_FALSE(render_head::RenderThreeViews(*scene_, kWidth, kHeight, kGap, synth::RenderSettings(),
                                             notJpeg, &out, &error));
  EXPECT_NE(error.find("not a colour JPEG"), std::string::npos) << error;
}

}  // namespace
