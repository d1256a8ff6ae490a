// The trained models of the automatic front analysis: every part, the
// matrices and both appearance files go through the library's loaders with
// the settings the analysis uses, and hold the extents and values the
// searches read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/file_access.h"
#include "foundation/file_test_util.h"
#include "foundation/gaussian_pyramid.h"
#include "modeltrain/auto_models.h"
#include "modeltrain/auto_shapes.h"
#include "modeltrain/held_out_spread.h"
#include "shapemodel/gabor_filter_bank.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/profile_sampler.h"
#include "shapemodel/shape_model_search.h"
#include "synthhead/synth_random.h"
#include "trained_files_test.h"

namespace {

using modeltrain::AutoModelFiles;

constexpr int kRenders = 4;

// Element (i0, .., i4) of a table, the first index varying fastest.
float At(const QVFloatArray6D& t, int i0, int i1, int i2, int i3, int i4) {
  return t.Data()[i0 + t.Extent(0) * (i1 + t.Extent(1) * (i2 + t.Extent(2) *
                                                                  (i3 + t.Extent(3) * i4)))];
}
constexpr uint64_t kFirstSeed = 60;

// The first training person's shapes and detail pyramid.
bool FirstPerson(modeltrain::AutoShapes* shapes, QV_GaussianPyramid& detail, std::string* error) {
  const modeltrain::TrainingPicture picture(kFirstSeed);
  if (!modeltrain::AutoShapesOfPicture(picture, shapes, error)) return false;
  modeltrain::BuildDetailPyramid(picture, *shapes, detail);
  return true;
}

// The mean grey of the 3 x 3 pixels about (x, y) of an image.
float WindowGrey(const QVGreyBitmapFloat& image, float x, float y) {
  const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
  float sum = 0.0f;
  for (int v = cy - 1; v <= cy + 1; ++v) {
    for (int u = cx - 1; u <= cx + 1; ++u) sum += image.data[v * image.GetWidth() + u];
  }
  return sum / 9.0f;
}

// A picture seen with the head rolled further: its eye line turns by the
// roll about the eye midpoint at the working frame's centre, and the
// turned points sit on the features of the turned working image (a turn
// of the image against the points would move the eye and nose points
// several pixels off their features).
TEST(RolledAutoShapes, TurnedPointsSitOnTheTurnedWorkingImage) {
  const modeltrain::TrainingPicture picture(kFirstSeed);
  modeltrain::AutoShapes upright;
  std::string error;
  ASSERT_TRUE(modeltrain::AutoShapesOfPicture(picture, &upright, &error)) << error;
  QV_GaussianPyramid uprightPyramid;
  modeltrain::BuildWorkingPyramid(picture, upright, uprightPyramid);
  const QVGreyBitmapFloat& uprightGrey = *uprightPyramid.GetLevelAsLuminance(0);
  const auto eyeLine = [](const std::vector<float>& s) {
    const size_t n = s.size() / 2;
    return std::atan2(s[n + 24] - s[n], s[24] - s[0]) * 57.29577951308232;
  };
  for (double roll : {-8.0, 5.0}) {
    SCOPED_TRACE(roll);
    modeltrain::AutoShapes turned;
    ASSERT_TRUE(modeltrain::RolledAutoShapesOfPicture(picture, roll, &turned, &error)) << error;
    const std::vector<float>& t = turned.working74;
    const std::vector<float>& u = upright.working74;
    EXPECT_NEAR(eyeLine(t), eyeLine(u) + roll, 0.01);
    const size_t n = t.size() / 2;
    EXPECT_NEAR(0.5f * (t[0] + t[24]), 375.5f, 0.5f);
    EXPECT_NEAR(0.5f * (t[n] + t[n + 24]), 375.5f, 0.5f);
    QV_GaussianPyramid pyramid;
    modeltrain::BuildWorkingPyramid(picture, turned, pyramid);
    const QVGreyBitmapFloat& grey = *pyramid.GetLevelAsLuminance(0);
    // Points 0-53: the eyes and the nose, where the grey changes fast.
    double onFeatures = 0, offFeatures = 0;
    for (size_t i = 0; i < 54; ++i) {
      const float expected = WindowGrey(uprightGrey, u[i], u[n + i]);
      onFeatures += std::fabs(WindowGrey(grey, t[i], t[n + i]) - expected);
      offFeatures += std::fabs(WindowGrey(grey, u[i], u[n + i]) - expected);
    }
    EXPECT_LT(onFeatures, 0.3 * offFeatures);
  }
}

// The outline model's shapes read five times the training persons: a first
// seed whose training persons fit below the evaluation seeds but whose
// further persons would reach them is refused before anything is rendered.
TEST(AutoModelSeeds, OutlinePersonsStayBelowTheEvaluationSeeds) {
  modeltrain::FrontTrainingOptions options;
  options.renders = 4;
  options.firstSeed = synth::kFirstEvaluationSeed - 10;
  modeltrain::FrontModelFiles guided;  // no guided model: the seeds are checked first
  AutoModelFiles files;
  std::string error;
  EXPECT_FALSE(modeltrain::TrainAutoModels(options, guided, &files, &error));
  EXPECT_EQ(error, "the outline model's persons reach the evaluation seeds");
  options.firstSeed = synth::kFirstEvaluationSeed - 3;
  EXPECT_FALSE(modeltrain::TrainAutoModels(options, guided, &files, &error));
  EXPECT_EQ(error, "the renders must be at least 4 training persons (seeds below 1000000)");
}

class TrainedAutoModels : public TrainedFilesTest<AutoModelFiles> {
 protected:
  static void SetUpTestSuite() {
    TrainOnce([](AutoModelFiles* files, std::string* error) {
      modeltrain::FrontTrainingOptions options;
      options.renders = kRenders;
      options.firstSeed = kFirstSeed;
      modeltrain::FrontModelFiles guided;
      return modeltrain::TrainFrontModels(options, &guided, error) &&
             modeltrain::TrainAutoModels(options, guided, files, error);
    });
  }
  void SetUp() override {
    TrainedFilesTest::SetUp();
    if (HasFatalFailure()) return;
    mainPath_ = dir_.Write(modeltrain::kMainModelAutoFile, files_->mainModel);
    facePath_ = dir_.Write(modeltrain::kFaceAppearanceFile, files_->faceAppearance);
    chinPath_ = dir_.Write(modeltrain::kChinAppearanceFile, files_->chinAppearance);
  }

  std::string mainPath_, facePath_, chinPath_;
};

TEST_F(TrainedAutoModels, EveryPartLoadsWithTheAnalysisSettings) {
  struct Case {
    int part;
    int modelKind;
    int points;
    int kind;
    int activeFirst, activeLast;  // -1: a shape-only part
  };
  const Case cases[] = {
      {0, 0, 18, 2, 0, 17},   {3, 0, 18, 2, 0, 17},  {4, 0, 101, 0, -1, -1},
      {5, 0, 190, 0, -1, -1}, {6, 0, 74, 2, 0, 73},  {6, 131, 74, 2, 0, 73},
      {7, 132, 98, 2, 36, 59}, {8, 0, 74, 0, -1, -1}, {11, 12, 164, 1, 98, 163},
      {12, 0, 74, 0, -1, -1}, {13, 13, 188, 1, 98, 121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("part " + std::to_string(c.part) + " kind " + std::to_string(c.modelKind));
    ZEPShapeModelSearch engine;
    engine.profileMode = 2;
    engine.modelKind = c.modelKind;
    engine.LoadModelPart(mainPath_.c_str(), c.part, false);
    EXPECT_EQ(engine.coordCount, 2 * c.points);
    EXPECT_EQ(engine.partKind, c.kind);
    if (c.activeFirst < 0) continue;
    // Exactly the searched points are flagged active.
    int active = 0;
    const int rows = engine.contourCount;
    for (int r = 0; r < rows; ++r) {
      for (int j = 0; j < engine.contourCapacity; ++j) {
        const float point = engine.contourPoints.Data()[r + rows * j];
        const bool on = engine.contourPointActive.Data()[r + rows * j] == 1.0f;
        if (point < 1.0f) continue;
        EXPECT_EQ(on, point - 1 >= c.activeFirst && point - 1 <= c.activeLast) << point;
        active += on ? 1 : 0;
      }
    }
    EXPECT_EQ(active, c.activeLast - c.activeFirst + 1);
  }
}

// The 74-point search keeps its shape parameters within its Mahalanobis
// limit: the model's modes are the persons' own modes widened by one factor,
// so far that the person farthest out, left out of the model, lies at the
// trainer's held-out norm, well inside the limit.
TEST_F(TrainedAutoModels, FaceShapeModesHoldEveryLeftOutPerson) {
  std::vector<std::vector<float>> shapes;
  std::string error;
  for (int r = 0; r < kRenders; ++r) {
    modeltrain::AutoShapes person;
    ASSERT_TRUE(modeltrain::AutoShapesOfPicture(modeltrain::TrainingPicture(kFirstSeed + r),
                                                &person, &error))
        << error;
    shapes.push_back(person.working74);
  }
  modeltrain::ShapeSectionData own;
  ASSERT_TRUE(modeltrain::TrainShapeSection(shapes, &own, &error)) << error;
  std::vector<double> norms;
  ASSERT_TRUE(modeltrain::LeaveOneOutNorms(shapes, modeltrain::kFace74VarianceFraction, &norms,
                                           &error))
      << error;
  double farthest = 0;
  for (double v : norms) farthest = std::max(farthest, v);
  const double norm = modeltrain::kFace74HeldOutNorm;
  ASSERT_GT(farthest, norm);  // the persons' own spread is too narrow
  const double widening = (farthest / norm) * (farthest / norm);

  ZEPShapeModelSearch engine;
  engine.varianceFraction = modeltrain::kFace74VarianceFraction;
  engine.LoadModelPart(mainPath_.c_str(), 6, false);
  ASSERT_GE(engine.eigenvalues.count, 1);
  ASSERT_LE(engine.eigenvalues.count, own.Modes());
  for (int k = 0; k < engine.eigenvalues.count; ++k) {
    EXPECT_NEAR(engine.eigenvalues.data[k] / own.eigenvalues[static_cast<size_t>(k)], widening,
                1e-4 * widening)
        << "mode " << k;
  }
}

// The 74-point jets: the centre score reads example 156, and example 0 of
// level 0 is the first person's jet at its true point in the working frame.
TEST_F(TrainedAutoModels, FaceJetsHoldTheTrueJets) {
  ZEPShapeModelSearch engine;
  engine.profileMode = 2;
  engine.LoadModelPart(mainPath_.c_str(), 6, false);
  engine.TransposeJetTables();
  ASSERT_GE(engine.exampleJetCount, modeltrain::kMinFace74Examples);
  ASSERT_GE(engine.jetTableA.Extent(4), modeltrain::kFace74Levels);
  const modeltrain::TrainingPicture picture(kFirstSeed);
  modeltrain::AutoShapes shapes;
  std::string error;
  ASSERT_TRUE(modeltrain::AutoShapesOfPicture(picture, &shapes, &error)) << error;
  QV_GaussianPyramid working;
  modeltrain::BuildWorkingPyramid(picture, shapes, working);
  const std::vector<modeltrain::ContourRow>& rows = modeltrain::AutoContours(modeltrain::kAuto74);
  for (int level : {0, 4}) {
    std::vector<float> xs, ys, tx, ty;
    modeltrain::ShapeAtLevel(shapes.working74, level, rows, &xs, &ys, &tx, &ty);
    const int point = rows[6].points[2];  // a nose point
    ZEPGaborFilterBank bank;
    bank.levelCount = 1;
    bank.ComputeJet(*working.GetLevelAsLuminance(level), TruncatePixel(xs[point] + 0.5f),
                    TruncatePixel(ys[point] + 0.5f));
    for (int m = 0; m < 8; ++m) {
      // Working order: (component, example, point, contour, level).
      EXPECT_EQ(At(engine.jetTableA, m, 0, 2, 6, level), bank.magnitudes[m]);
      EXPECT_EQ(At(engine.jetTableB, m, 0, 2, 6, level), bank.phases[m]);
    }
  }
  // The mean shape lies in the working frame: the eyes above the nose,
  // around the face box's centre.
  EXPECT_NEAR(engine.meanX.data[0] + engine.meanX.data[18], 2 * 375.5f, 40.0f);
  EXPECT_LT(engine.meanY.data[0], engine.meanY.data[40]);
}

// Part 6 read per row, as the face locator reads it: one table for each of
// the twelve sub-part rows, every row with at least 11 slots, a short row
// continuing with its own points, and the same jets as the 74-point
// search's model-wide tables hold.
TEST_F(TrainedAutoModels, FaceJetsPerRowForTheLocator) {
  ZEPShapeModelSearch wide, perRow;
  wide.profileMode = perRow.profileMode = 2;
  wide.LoadModelPart(mainPath_.c_str(), 6, false);
  perRow.modelKind = 131;
  perRow.LoadModelPart(mainPath_.c_str(), 6, false);
  ASSERT_EQ(perRow.contourCount, 12);
  ASSERT_EQ(perRow.landmarkJetsA.Count(), 12);
  ASSERT_EQ(perRow.landmarkJetsB.Count(), 12);
  const int level = 2;
  for (int r = 0; r < 12; ++r) {
    SCOPED_TRACE(r);
    const QVFloatArray6D& a = perRow.landmarkJetsA.Table(r);
    const int length = static_cast<int>(perRow.contourLengths.data[r]);
    ASSERT_EQ(a.Extent(0), 8);
    ASSERT_EQ(a.Extent(1), perRow.exampleJetCount);
    ASSERT_GE(a.Extent(2), 11);
    ASSERT_GE(a.Extent(3), level + 1);
    for (int slot = 0; slot < a.Extent(2); ++slot) {
      const int point = slot % length;
      for (int m = 0; m < 8; ++m) {
        // File order of the model-wide table: (level, example, contour, point, component).
        EXPECT_EQ(At(a, m, 1, slot, level, 0), At(wide.jetTableA, level, 1, r, point, m));
        EXPECT_EQ(At(perRow.landmarkJetsB.Table(r), m, 1, slot, level, 0),
                  At(wide.jetTableB, level, 1, r, point, m));
      }
    }
  }
}

TEST_F(TrainedAutoModels, PerContourTablesOfTheDetailParts) {
  ZEPShapeModelSearch face98;
  face98.profileMode = 2;
  face98.modelKind = 132;
  face98.LoadModelPart(mainPath_.c_str(), 7, false);
  ASSERT_EQ(face98.landmarkJetsA.Count(), face98.contourCount);
  EXPECT_EQ(face98.exampleJetCount, kRenders);
  EXPECT_TRUE(LandmarkJetsCover(face98.landmarkJetsA.Table(6), face98.landmarkJetsB.Table(6), 1,
                                13, kRenders));

  ZEPShapeModelSearch colour;
  colour.profileMode = 2;
  colour.modelKind = 12;
  colour.LoadModelPart(mainPath_.c_str(), 11, false);
  const int outline = colour.contourCount - 1;
  const QVFloatArray6D& t = colour.landmarkTables.Table(outline);
  EXPECT_EQ(t.Extent(0), modeltrain::kColourProfileLength);
  EXPECT_EQ(t.Extent(1), kRenders);
  EXPECT_EQ(t.Extent(2), 66);
  EXPECT_EQ(t.Extent(3), modeltrain::kColourProfileLevels);
  // Example 0 at level 1 is the first person's profile at its true point.
  modeltrain::AutoShapes shapes;
  QV_GaussianPyramid detail;
  std::string error;
  ASSERT_TRUE(FirstPerson(&shapes, detail, &error)) << error;
  std::vector<float> xs, ys, tx, ty;
  modeltrain::ShapeAtLevel(shapes.detail164, 1, modeltrain::AutoContours(modeltrain::kAuto164),
                           &xs, &ys, &tx, &ty);
  std::vector<float> profile(modeltrain::kColourProfileLength);
  const int point = 119;  // "FB  "
  SamplePointProfile(*detail.GetLevel(1), xs[point], ys[point], tx[point], ty[point], 2,
                     modeltrain::kColourProfileLength, 0, true, profile.data());
  for (int i = 0; i < modeltrain::kColourProfileLength; ++i) {
    EXPECT_EQ(At(t, i, 0, point - 98, 1, 0), profile[i]) << i;
  }
}

// The chin windows are those the appearance edge of the colour step reads
// at offset 0 on the first person's true outline: the R + G + B samples of
// its profile line (reach 10 + 8 at one sample a pixel) from 7 before the
// point, the last two 0, scaled by mean x 15 / 19; side 0 holds landmarks
// 110-119 at positions 12-21, side 1 landmarks 120-129 at positions 0-9.
TEST_F(TrainedAutoModels, ChinWindowsAreWhatTheAppearanceEdgeReads) {
  ZEPShapeModelSearch chin;
  chin.LoadAppearanceModelsAlt(chinPath_.c_str(), &chin, 1);
  chin.TransposeAppearanceTableAlt();
  const QVFloatArray6D& t = chin.profileExamplesB;
  const int e = chin.exampleLengthB;
  ASSERT_EQ(e, modeltrain::kChinWindowLength);
  ASSERT_GE(t.Extent(4), modeltrain::kColourProfileLevels);
  modeltrain::AutoShapes shapes;
  QV_GaussianPyramid detail;
  std::string error;
  ASSERT_TRUE(FirstPerson(&shapes, detail, &error)) << error;
  constexpr float kReach = 18.0f;  // half-profile 10 + search half-width 8
  constexpr int kSamples = 37;
  for (int level = 0; level < modeltrain::kColourProfileLevels; ++level) {
    std::vector<float> xs, ys, tx, ty;
    modeltrain::ShapeAtLevel(shapes.detail164, level,
                             modeltrain::AutoContours(modeltrain::kAuto164), &xs, &ys, &tx, &ty);
    for (int landmark = 110; landmark <= 129; ++landmark) {
      SCOPED_TRACE("level " + std::to_string(level) + " landmark " + std::to_string(landmark));
      const int side = landmark <= 119 ? 0 : 1;
      const int position = landmark <= 119 ? landmark - 98 : landmark - 120;
      const size_t p = static_cast<size_t>(landmark);
      QVFloatVector lineX, lineY, red, green, blue;
      BuildProfileLine(xs[p], ys[p], -ty[p], tx[p], tx[p], ty[p], kReach, kSamples, 0, lineX,
                       lineY);
      SampleColourSums(*detail.GetLevel(level), lineX, lineY, tx[p], ty[p], 0, true, red, green,
                       blue);
      std::vector<float> window(static_cast<size_t>(e), 0.0f);
      float sum = 0.0f;
      const int start = (kSamples - 1) / 2 - (e - 1) / 2;
      for (int q = 0; q < e - 2; ++q) {
        window[static_cast<size_t>(q)] =
            red.data[start + q] + green.data[start + q] + blue.data[start + q];
        sum += window[static_cast<size_t>(q)];
      }
      const float divisor = sum / static_cast<float>(e) * static_cast<float>(e) /
                            static_cast<float>(modeltrain::kColourProfileLength);
      for (int q = 0; q < e; ++q) {
        EXPECT_NEAR(At(t, q, 0, position, side, level), window[static_cast<size_t>(q)] / divisor,
                    1e-5f)
            << q;
      }
    }
  }
}

TEST_F(TrainedAutoModels, MatricesHaveTheLocatorShapes) {
  ZEPShapeModelSearch engine;
  engine.LoadLandmarkModel(mainPath_.c_str(), false);
  for (int m : {0, 1, 4}) {
    EXPECT_EQ(engine.extraMatrices[m].Rows(), 16);
    EXPECT_EQ(engine.extraMatrices[m].Cols(), 3564);
  }
  for (int m : {8, 9, 12, 13}) EXPECT_EQ(engine.extraMatrices[m].Cols(), 16);
}

TEST_F(TrainedAutoModels, AppearanceEnginesHaveTheSubPartSizes) {
  ZEPShapeModelSearch engines[6];
  engines[0].LoadAppearanceModels(facePath_.c_str(), engines, 6);
  const std::vector<std::vector<int>> sizes = {{12, 3, 3}, {12, 3, 3}, {12, 12},
                                               {5, 5, 4, 4}, {10}, {10}};
  for (int e = 0; e < 6; ++e) {
    SCOPED_TRACE("engine " + std::to_string(e));
    const ZEPShapeModelSearch& a = engines[e];
    ASSERT_EQ(a.contourCount, static_cast<int>(sizes[e].size()));
    for (int r = 0; r < a.contourCount; ++r) {
      EXPECT_EQ(a.contourLengths.data[r], static_cast<float>(sizes[e][r]));
    }
    EXPECT_EQ(a.exampleLevelCount, modeltrain::kPartProfileLevels);
    EXPECT_EQ(a.exampleLength % 2, 1);
    EXPECT_LE(a.exampleLength, 19);
    // As many as the 74-point jets: the matcher pairs example k of both.
    EXPECT_GE(a.exampleCount, modeltrain::kMinFace74Examples);
    // Every profile of level 2 was sampled (normalised: not all zero).
    float sum = 0.0f;
    for (int i = 0; i < a.exampleLength; ++i) {
      sum += std::fabs(At(a.profileExamples, 2, a.contourCount - 1, sizes[e].back() - 1, i, 0));
    }
    EXPECT_GT(sum, 0.0f);
  }

  ZEPShapeModelSearch chin;
  chin.LoadAppearanceModelsAlt(chinPath_.c_str(), &chin, 1);
  chin.TransposeAppearanceTableAlt();
  ASSERT_EQ(chin.contourCount, 2);
  ASSERT_GE(chin.contourCapacity, 22);
  const QVFloatArray6D& t = chin.profileExamplesB;
  ASSERT_EQ(t.Extent(0), chin.exampleLengthB);
  // The R + G + B windows are scaled so that their kept samples sum to the
  // edge matcher's profile length.
  for (int side = 0; side < 2; ++side) {
    float sum = 0.0f;
    for (int q = 0; q < chin.exampleLengthB; ++q) sum += At(t, q, 0, side == 0 ? 12 : 9, side, 1);
    EXPECT_NEAR(sum, 19.0f, 1e-3f);
  }
}

}  // namespace
