// The full side analysis through the analyser's entry points: what it
// refuses before any search, and the hair sample of a further view, which
// needs no model.
#include "location/image_analysis_side.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "job/job_resources.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

struct Tagged {
  // Four characters, padded with blanks, plus the terminator. The tests compare tags with strcmp,
  // so "S8  " matches only with its two blanks.
  const char tag[5];
  float x, y;
};

// A right profile's guide points in a 640 x 480 photo.
constexpr Tagged kGuides[] = {{"S8  ", 430, 220}, {"FB  ", 410, 400}, {"S9  ", 450, 290},
                              {"EYR3", 390, 200}, {"EAR1", 300, 240}, {"FT  ", 350, 80},
                              {"S3  ", 220, 130}};

// Only the eye and ear tags differ between the sides. The other guide tags, such as "S8  ", serve
// both profiles and are rebuilt unchanged.
uint32_t LeftTag(const char* t) {
  if (std::strcmp(t, "EYR3") == 0) return MakeTag("EYL3");
  if (std::strcmp(t, "EAR1") == 0) return MakeTag("EAL1");
  return MakeTag({t[0], t[1], t[2], t[3], '\0'});
}

// One complete set of inputs and outputs for a run. Constructing it resets the job state, so each
// case or view kind builds its own and inherits nothing from the run before.
struct SideJob {
  SideJob() : frontPhoto(64, 64), frontMask(64, 64), sidePhoto(640, 480), sideMask(640, 480) {
    ResetJobState();
    frontPhoto.Fill(90);
    frontMask.Fill(13);
    // Hair above a skin face on a light background.
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        // The two colours are uniform, so a sample box wholly inside the hair has one known value.
        const bool hair = y < 200 && x < 420;
        sidePhoto.SetPixel(x, y, hair ? QVPixel{30, 50, 80} : QVPixel{90, 140, 200});
      }
    }
    guideSet.setCollection(MakeTag("FUND"));
    for (const Tagged& g : kGuides) guideSet.setPoint(MakeTag(g.tag), g.x, g.y, 0, 1);
    // Neither name leads to a model, so a run that passes the layout checks and goes on to load
    // one ends in ZEP_ERR_MODEL_VERSION. That tells it apart from a layout refusal.
    std::strcpy(resources.secondModelPath, "no-such-side-model");
    std::strcpy(resources.sideExamplesPath, "no-such-examples");
    resources.guidePointsGiven = 1;
  }
  // Returns the code of the error thrown by the analysis, or -1 when nothing is thrown.
  int Run(uint8_t kind, bool automatic = false) {
    return CaughtCode([&] {
      ZEPImageAnalysisSide analyser;
      if (automatic) {
        analyser.DoAnalysisReadAsNeed_PostAuto(guideSet, frontPhoto, frontMask, sidePhoto,
                                               sideMask, nullptr, analysed, kind, colours,
                                               hairPatch, resources, frontSet, -100.0f);
      } else {
        analyser.DoAnalysisReadAsNeed(guideSet, frontPhoto, frontMask, sidePhoto, sideMask,
                                      nullptr, analysed, kind, colours, hairPatch, resources,
                                      frontSet);
      }
    });
  }
  QV_Bitmap frontPhoto;
  QV_AlphaBitmap frontMask;
  QV_Bitmap sidePhoto;
  QV_AlphaBitmap sideMask;
  QVSG_FPCOORDS guideSet, analysed, frontSet;
  float colours[15] = {};
  QV_Bitmap hairPatch;
  JobResources resources;
};

TEST(SideAnalysis, RefusedBeforeAnySearch) {
  const struct {
    const char* name;
    uint8_t kind;
    bool automatic;
    const char* unset;  // a guide point left out
    // 220 keeps "S8  " at its usual x of 430; another value also moves it to x 410, straight above
    // "FB  ". With 399.5 the two points lie half a pixel apart, which leaves no usable distance
    // between them.
    float s8y;          // y of "S8  "
    // 300 is the usual place; 460 lies to the right of "S8  " (430), "S9  " (450) and "FB  "
    // (410), in front of the face.
    float earX;         // x of "EAR1"
    int code;
  } cases[] = {
      {"view kind 0", 0, false, nullptr, 220, 300, ZEP_ERR_INVALID_STATE},
      {"view kind 5", 5, false, nullptr, 220, 300, ZEP_ERR_INVALID_STATE},
      {"no ear", 2, false, "EAR1", 220, 300, ZEP_ERR_SIDE_LAYOUT},
      {"S8 on FB", 2, false, nullptr, 399.5f, 300, ZEP_ERR_SIDE_LAYOUT},
      {"step D: ear in front of the chin", 2, true, nullptr, 220, 460, ZEP_ERR_SIDE_LAYOUT},
      {"guided: no model file", 2, false, nullptr, 220, 300, ZEP_ERR_MODEL_VERSION},
  };
  for (const auto& c : cases) {
    SideJob job;
    // The constructor has already set all seven points, so skipping one in the loop below is not
    // enough: the case relies on the change of collection to drop the old ones.
    if (c.unset != nullptr) job.guideSet.setCollection(MakeTag("BETA"));
    job.guideSet.setCollection(MakeTag("FUND"));
    for (const Tagged& g : kGuides) {
      if (c.unset != nullptr && std::strcmp(g.tag, c.unset) == 0) continue;
      float x = g.x;
      float y = g.y;
      if (std::strcmp(g.tag, "S8  ") == 0) {
        x = 410;
        y = c.s8y;
        if (c.s8y == 220) x = 430;
      }
      if (std::strcmp(g.tag, "EAR1") == 0) x = c.earX;
      job.guideSet.setPoint(MakeTag(g.tag), x, y, 0, 1);
    }
    EXPECT_EQ(job.Run(c.kind, c.automatic), c.code) << c.name;
    // A refused run must also leave the output set without points.
    EXPECT_EQ(job.analysed.countSetPoints(), 0) << c.name;
  }
}

TEST(SideAnalysis, FurtherViewsSampleTheHairOnly) {
  for (uint8_t kind : {uint8_t{3}, uint8_t{4}}) {
    SideJob job;
    if (kind == 4) {
      // The same profile, photographed facing left.
      job.guideSet.setCollection(MakeTag("BETA"));
      job.guideSet.setCollection(MakeTag("FUND"));
      // Mirroring maps x to 639 - x, the last column being 639: "S8  " goes from 430 to 209 and
      // the ear from 300 to 339, so the face now points left.
      for (const Tagged& g : kGuides) job.guideSet.setPoint(LeftTag(g.tag), 639 - g.x, g.y, 0, 1);
      QV_Bitmap flipped(640, 480);
      for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
          // Same mapping as for the guide points, so points and picture stay aligned.
          const uint8_t* p = job.sidePhoto.PixelAt(639 - x, y);
          flipped.SetPixel(x, y, QVPixel{p[0], p[1], p[2]});
        }
      }
      job.sidePhoto.CopyFrom(flipped);
    }
    EXPECT_EQ(job.Run(kind), -1) << int(kind);
    EXPECT_EQ(job.analysed.countSetPoints(), 0);
    EXPECT_EQ(job.hairPatch.width, 256);
    EXPECT_EQ(job.hairPatch.height, 256);
    // The statistics box behind the ear and above the eye lies in the hair.
    EXPECT_NEAR(job.colours[0], 80, 1) << int(kind);
    // The colours come out in the reverse order of the pixel's components: {30, 50, 80} is read as
    // 80, 50, 30.
    EXPECT_NEAR(job.colours[1], 50, 1);
    EXPECT_NEAR(job.colours[2], 30, 1);
    // Entries 9 to 11 are medians, and the median of a one-coloured box is exactly that colour, so
    // no tolerance is needed here.
    EXPECT_EQ(job.colours[9], 80) << int(kind);
    EXPECT_EQ(job.colours[10], 50);
    EXPECT_EQ(job.colours[11], 30);
  }
}

}  // namespace
