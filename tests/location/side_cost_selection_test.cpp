// Which colour costs the profile-search attempts use, by the main fitter's
// window tests on a plain photo.
#include "location/side_cost_selection.h"

#include <gtest/gtest.h>

#include <functional>

#include "colourmodel/colour_model_fitter.h"
#include "colourmodel/region_sampling.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "location/image_analysis_side.h"
#include "location/side_frame.h"

namespace {

// Checks which three colour-cost types SelectProfileCosts picks for an attempt of the profile
// search. PlainProfile makes a one-coloured photo, a side frame on it and a fitter whose clusters
// stay empty except for those a case asks for. The table in AttemptsByWindowTests pairs these
// clusters with an attempt number and the expected types, where zeros mean that the attempt does
// not apply. Each row runs for both profile parts and both automatic settings, so neither may
// change the choice.
constexpr QVPixel kSkin{60, 110, 190};  // blue, green, red

void Identity(QV_MATRIX& m, int32_t n) {
  m.Resize(n, n, true);
  for (int32_t i = 0; i < n; ++i) m(i, i) = 1.0f;
}

// A main fitter on a plain skin-coloured profile, with (optionally) a
// chromaticity or an RGB cluster of the skin colour.
struct PlainProfile {
  PlainProfile(bool chromaCluster, bool rgbCluster) : photo(300, 300) {
    for (int32_t y = 0; y < 300; ++y) {
      for (int32_t x = 0; x < 300; ++x) photo.SetPixel(x, y, kSkin);
    }
    // The photo must be filled before this call. The two points must differ, because coinciding
    // ones raise ZEP_ERR_DEGENERATE. Build leaves the fitter pointing at the pyramid inside frame,
    // so a copied PlainProfile would still refer to the old object.
    frame.Build(fitter, photo, 150, 100, 150, 200, kGuidedSideFrame);
    for (int32_t k = 0; k < kChromaClusterCount; ++k) {
      Identity(fitter.chromaInvCov[k], 2);
      Identity(fitter.rgbInvCov[k], 3);
      fitter.chromaMeans[k].Resize(2, true);
      fitter.rgbMeans[k].Resize(3, true);
      fitter.chromaCounts[k].Resize(1, true);
      fitter.rgbCounts[k].Resize(1, true);
    }
    if (chromaCluster) {
      PixelChroma(photo, 0, 0, &fitter.chromaMeans[0].data[0], &fitter.chromaMeans[0].data[1]);
      fitter.chromaCounts[0].data[0] = 100;
    }
    if (rgbCluster) {
      // The means run red, green, blue (190, 110, 60), whereas QVPixel lists blue first.
      fitter.rgbMeans[0].data[0] = kSkin.red;
      fitter.rgbMeans[0].data[1] = kSkin.green;
      fitter.rgbMeans[0].data[2] = kSkin.blue;
      fitter.rgbCounts[0].data[0] = 100;
    }
    int32_t unused = 0;
    // Stage 1 sets the use flags to 1, so attempt 2, which looks for a cleared flag, starts from a
    // known state.
    ZEPImageAnalysisSide::RecordClusterFlags(fitter, 1, 0, unused);
    for (int32_t i = 0; i < kSideGuideCount; ++i) {
      guide.x[i] = 200;
      guide.y[i] = 200;
    }
  }
  QV_Bitmap photo;
  ZEPColourModelFitter fitter;
  SideFrame frame;
  SideGuidePoints guide;
};

TEST(SideCostSelection, AttemptsByWindowTests) {
  const struct {
    const char* name;
    bool chroma, rgb;
    int32_t attempt;
    int32_t types[3];  // {0, 0, 0}: the attempt does not apply
  } cases[] = {
      {"no clusters: chromaticity lacking", false, false, 0, {1, 2, 3}},
      {"no clusters: RGB lacking", false, false, 1, {4, 5, 22}},
      {"no clusters found: no flag cleared", false, false, 2, {0, 0, 0}},
      {"contrast always", false, false, 3, {19, 20, 22}},
      {"skin chromaticity present", true, false, 0, {0, 0, 0}},
      {"skin chromaticity present, RGB lacking", true, false, 1, {4, 5, 22}},
      {"skin cluster found and cleared", true, false, 2, {1, 2, 3}},
      {"skin RGB present", false, true, 1, {0, 0, 0}},
      {"contrast with clusters", true, true, 3, {19, 20, 22}},
  };
  for (const auto& c : cases) {
    for (ProfilePart part : {ProfilePart::kUpper, ProfilePart::kLower}) {
      for (bool automatic : {false, true}) {
        // A new fixture for each combination keeps cluster flags changed by one selection out of
        // the next.
        PlainProfile profile(c.chroma, c.rgb);
        int32_t types[3] = {0, 0, 0};
        const bool applies =
            SelectProfileCosts(profile.fitter, c.attempt, part, automatic, profile.guide, types);
        EXPECT_EQ(applies, c.types[0] != 0) << c.name;
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(types[i], c.types[i]) << c.name;
      }
    }
  }
  PlainProfile profile(false, false);
  int32_t types[3] = {0, 0, 0};
  bool raised = false;
  try {
    SelectProfileCosts(profile.fitter, 4, ProfilePart::kUpper, false, profile.guide, types);
  } catch (...) {
    // The thrown value is ignored; the reason is read from InternalErrorCode, so an exception with
    // another code still fails the test.
    raised = InternalErrorCode == ZEP_ERR_SIDE_PART;
  }
  EXPECT_TRUE(raised);
}

}  // namespace
