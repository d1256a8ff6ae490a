// The guided side analysis on rendered right profiles with the sample data
// set's side model files: accuracy against the rendered truth, the copies
// between named points, the hair colour and a left profile's tags.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/alpha_bitmap.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/job_state.h"
#include "job/job_resources.h"
#include "location/image_analysis_side.h"
#include "location/side_point_set.h"
#include "location/side_slots.h"
#include "modeltrain/side_picture.h"
#include "scenegraph/fp_coords.h"
#include "scenegraph/tag.h"
#include "support/sample_data.h"
#include "synthhead/synth_random.h"

namespace {

uint32_t Tag(const std::string& id) {
  char t[5] = {' ', ' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < id.size() && i < 4; ++i) t[i] = id[i];
  return MakeTag(t);
}

struct Point2 {
  float x = 0, y = 0;
};

Point2 Get(const QVSG_FPCOORDS& set, const std::string& id) {
  Point2 p;
  float z, w;
  EXPECT_TRUE(set.getPoint(Tag(id), &p.x, &p.y, &z, &w)) << id;
  return p;
}

// One guided analysis of a rendered profile, as photographed (kind 2) or
// mirrored into a left profile (kind 1).
struct RenderedRun {
  RenderedRun(const modeltrain::SidePicture& picture, bool mirrored) {
    const QV_Bitmap& frame = picture.Frame();
    width = frame.width;
    photo.Resize(frame.width, frame.height);
    for (int32_t y = 0; y < frame.height; ++y) {
      for (int32_t x = 0; x < frame.width; ++x) {
        const uint8_t* p = frame.PixelAt(mirrored ? frame.width - 1 - x : x, y);
        photo.SetPixel(x, y, QVPixel{p[0], p[1], p[2]});
      }
    }
    guides.setCollection(MakeTag("FUND"));
    const char* right[] = {"S8", "FB", "S9", "EYR3", "EAR1", "FT", "S3"};
    const char* left[] = {"S8", "FB", "S9", "EYL3", "EAL1", "FT", "S3"};
    for (int i = 0; i < 7; ++i) {
      double x, y;
      EXPECT_TRUE(picture.Point(right[i], &x, &y));
      // Guide points a pixel or two off the truth.
      x += (i % 3) - 1.0;
      y += ((i + 1) % 3) - 1.0;
      if (mirrored) x = frame.width - 1 - x;
      guides.setPoint(Tag(mirrored ? left[i] : right[i]), static_cast<float>(x),
                      static_cast<float>(y), 0, 1);
    }
    // Data files are named by paths inside the job's data directory.
    const std::string dir = qvzep_test::SampleDataDir();
    SetDataDirectory(dir.c_str());
    std::snprintf(resources.secondModelPath, sizeof resources.secondModelPath, "%s",
                  (dir + "model_side_guided.bin").c_str());
    std::snprintf(resources.sideExamplesPath, sizeof resources.sideExamplesPath, "%s",
                  (dir + "examples_side.bin").c_str());
    resources.guidePointsGiven = 1;
    QV_Bitmap frontPhoto(64, 64);
    frontPhoto.Fill(128);
    QV_AlphaBitmap frontMask(64, 64), sideMask(photo.width, photo.height);
    frontMask.Fill(13);
    QVSG_FPCOORDS front;
    ResetJobState();
    try {
      ZEPImageAnalysisSide analyser;
      analyser.DoAnalysisReadAsNeed(guides, frontPhoto, frontMask, photo, sideMask, nullptr,
                                    analysed, mirrored ? 1 : 2, colours, hairPatch, resources,
                                    front);
    } catch (...) {
      code = InternalErrorCode;
    }
    SetDataDirectory(nullptr);
  }
  int32_t width = 0;
  QV_Bitmap photo;
  QVSG_FPCOORDS guides, analysed;
  JobResources resources;
  float colours[15] = {};
  QV_Bitmap hairPatch;
  int code = 0;
};

double MeanError(const modeltrain::SidePicture& truth, const QVSG_FPCOORDS& found,
                 const char* prefix, int n) {
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const std::string id = prefix + std::to_string(i);
    double tx, ty;
    EXPECT_TRUE(truth.Point(id, &tx, &ty)) << id;
    const Point2 p = Get(found, id);
    sum += std::hypot(p.x - tx, p.y - ty);
  }
  return sum / n;
}

TEST(SideAnalysisRenders, GuidedRightAndLeftProfiles) {
  QVZEP_REQUIRE_SAMPLE_DATA();
  for (uint64_t seed = synth::kFirstEvaluationSeed; seed < synth::kFirstEvaluationSeed + 2;
       ++seed) {
    const modeltrain::SidePicture picture(seed);
    const RenderedRun run(picture, false);
    ASSERT_EQ(run.code, 0) << seed;
    const double d = 125.0;  // "S8  " to "FB  " in the side frame
    EXPECT_LT(MeanError(picture, run.analysed, "DN", 47) / d, 0.04) << seed;
    // The ear contour from the ear search (RE1 being the lobe "EAR1").
    EXPECT_LT(MeanError(picture, run.analysed, "RE", 35) / d, 0.07) << seed;

    // Named points copied from the contours.
    const struct {
      const char* named;
      const char* contour;
    } copies[] = {{"S8", "DN5"},   {"S9", "DN15"},  {"S13", "DN32"}, {"FB", "DN40"},
                  {"CHPT", "DN37"}, {"ADAM", "DN47"}, {"EAR1", "RE1"}, {"EAR3", "RE7"}};
    for (const auto& c : copies) {
      const Point2 a = Get(run.analysed, c.named);
      const Point2 b = Get(run.analysed, c.contour);
      EXPECT_NEAR(a.x, b.x, 1e-3) << c.named << " " << seed;
      EXPECT_NEAR(a.y, b.y, 1e-3) << c.named << " " << seed;
    }
    // The eye region was not re-predicted: "EYR3" is the guide point.
    const Point2 eye = Get(run.analysed, "EYR3");
    const Point2 guideEye = Get(run.guides, "EYR3");
    // (The example check may carry every point through the model order and
    // back: a thousandth of a pixel.)
    EXPECT_NEAR(eye.x, guideEye.x, 1e-3);
    EXPECT_NEAR(eye.y, guideEye.y, 1e-3);

    // The hair medians against the rendered hair where they are sampled
    // (persons rendered without hair have nothing to compare).
    double hair[3];
    if (picture.HairColourAtSample(hair)) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(run.colours[9 + c], hair[c], 20) << "channel " << c << " " << seed;
      }
    }

    // The same profile photographed as a left profile: its points under
    // the left tags, in the photo's own orientation (the face on the left
    // half of the photo, as in the mirrored render).
    const RenderedRun left(picture, true);
    ASSERT_EQ(left.code, 0) << seed;
    for (const char* id : {"LE1", "LE35", "EAL1", "EAL9", "EYL3", "FL3", "LCHC"}) {
      float x, y, z, w;
      EXPECT_TRUE(left.analysed.getPoint(Tag(id), &x, &y, &z, &w)) << id;
    }
    for (const char* id : {"RE1", "EAR1", "EYR3", "FR3"}) {
      float x, y, z, w;
      EXPECT_FALSE(left.analysed.getPoint(Tag(id), &x, &y, &z, &w)) << id;
    }
    EXPECT_LT(Get(left.analysed, "EAL1").x, 0.5 * left.width + 120) << seed;
    // Every written point is the mirror image of the right profile's point.
    for (int32_t slot = 0; slot < kSideSlotCount; ++slot) {
      const uint32_t rightTag = SidePointTag(slot, true);
      if (rightTag == 0) continue;
      float rx, ry, lx, ly, z, w;
      ASSERT_TRUE(run.analysed.getPoint(rightTag, &rx, &ry, &z, &w)) << slot;
      ASSERT_TRUE(left.analysed.getPoint(SidePointTag(slot, false), &lx, &ly, &z, &w)) << slot;
      EXPECT_NEAR(lx, static_cast<float>(left.width - 1) - rx, 0.5) << "slot " << slot;
      EXPECT_NEAR(ly, ry, 0.5) << "slot " << slot;
    }
    const Point2 leftEye = Get(left.analysed, "EYL3");
    const Point2 leftGuide = Get(left.guides, "EYL3");
    EXPECT_NEAR(leftEye.x, leftGuide.x, 1e-3);
    EXPECT_NEAR(leftEye.y, leftGuide.y, 1e-3);
  }
}

}  // namespace
