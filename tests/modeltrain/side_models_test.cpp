// The trained side models: the side model files go through the fitter's
// and the engine's block readers with the blocks, point orders and tables
// the side analyses read, the example set through the example-set reader,
// and training is repeatable byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_test_util.h"
#include "modeltrain/side_models.h"
#include "modeltrain/side_picture.h"
#include "shapemodel/contour_normals.h"
#include "shapemodel/multiscale_jet.h"
#include "shapemodel/shape_model_search.h"
#include "synthhead/model_point_dictionary.h"
#include "trained_files_test.h"

namespace {

using modeltrain::SideModelFiles;
using modeltrain::SideTrainingOptions;

constexpr int kRenders = 3;
constexpr uint64_t kFirstSeed = 40;

class TrainedSideModels : public TrainedFilesTest<SideModelFiles> {
 protected:
  static void SetUpTestSuite() {
    TrainOnce([](SideModelFiles* files, std::string* error) {
      SideTrainingOptions options;
      options.renders = kRenders;
      options.firstSeed = kFirstSeed;
      return modeltrain::TrainSideModels(options, files, error);
    });
  }
  void SetUp() override {
    TrainedFilesTest::SetUp();
    if (HasFatalFailure()) return;
    guidedPath_ = dir_.Write(modeltrain::kSideModelGuidedFile, files_->guidedModel);
    autoPath_ = dir_.Write(modeltrain::kSideModelAutoFile, files_->autoModel);
    examplesPath_ = dir_.Write(modeltrain::kSideExampleSetFile, files_->exampleSet);
  }

  std::string guidedPath_;
  std::string autoPath_;
  std::string examplesPath_;
};

int32_t CodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (CoreException code) {
    return code;
  }
  return 0;
}

// The frame position of a named point, averaged over the training profiles.
void MeanTrainingPoint(const std::vector<modeltrain::SidePicture>& pictures, const char* id,
                       double* x, double* y) {
  *x = *y = 0;
  for (const modeltrain::SidePicture& picture : pictures) {
    double px = 0, py = 0;
    ASSERT_TRUE(picture.Point(id, &px, &py)) << id;
    *x += px / kRenders;
    *y += py / kRenders;
  }
}

// Each shape block loads into the fitter with its point count, contours and
// shape; the point each analysis anchors or pins by index lies, in the mean
// shape, where that named point lies in the training profiles.
TEST_F(TrainedSideModels, BlocksLoadIntoTheFitterWithTheirPointOrders) {
  const struct {
    int block;
    int points;
    int index;
    const char* id;
  } cases[] = {{0, 23, 14, "S9"},  {1, 36, 3, "S9"},   {2, 35, 0, "EAR1"},
               {3, 134, 28, "EYR3"}, {4, 62, 12, "FR1"}, {5, 57, 24, "S9"},
               {3, 134, 1, "FB"},  {4, 62, 15, "DN1"}, {3, 134, 87, "DN1"}};
  std::vector<modeltrain::SidePicture> pictures;
  for (int e = 0; e < kRenders; ++e) pictures.emplace_back(kFirstSeed + static_cast<uint64_t>(e));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    ZEPColourModelFitter fitter;
    fitter.varianceFraction = 1.0f;
    fitter.LoadModelPart(guidedPath_.c_str(), c.block, 0, 1);
    ASSERT_EQ(fitter.coordCount, 2 * c.points);
    ASSERT_EQ(fitter.meanX.count, c.points);
    EXPECT_GE(fitter.modeCount, 2);
    // The upper profile's shape comes from more persons than the others'.
    const int examples = c.block == 0 ? modeltrain::kUpperShapePersonsFactor * kRenders : kRenders;
    EXPECT_LE(fitter.modeCount, examples - 1);
    const std::vector<modeltrain::ContourRow>& rows = modeltrain::SideBlockContours(c.block);
    ASSERT_EQ(fitter.contourCount, static_cast<int32_t>(rows.size()));
    for (int32_t r = 0; r < fitter.contourCount; ++r) {
      EXPECT_EQ(fitter.contourLengths.data[r], static_cast<float>(rows[static_cast<size_t>(r)].points.size()));
    }
    double x = 0, y = 0;
    MeanTrainingPoint(pictures, c.id, &x, &y);
    EXPECT_NEAR(fitter.meanX.data[c.index], x, 4.0) << c.id;
    EXPECT_NEAR(fitter.meanY.data[c.index], y, 4.0) << c.id;
    EXPECT_EQ(fitter.jetFlag, c.block == 2 ? 1 : 0);
  }
}

// The upper profile's searches read the block with the fitter's own
// variance fraction and use every mode it carries: the few leading ones.
TEST_F(TrainedSideModels, UpperProfileCarriesOnlyTheModesTheSearchesUse) {
  ZEPColourModelFitter fitter;
  fitter.LoadModelPart(guidedPath_.c_str(), 0, 0, 1);
  EXPECT_EQ(fitter.modeCount, modeltrain::kUpperProfileModes);
  EXPECT_EQ(fitter.eigenvalues.count, modeltrain::kUpperProfileModes);
}

// Blocks 0 and 1: chromaticity cells on three levels, three samples each,
// which invert to finite matrices; block 6: the nine prior maps, each with
// cells inside the map and its offset at its first cell.
TEST_F(TrainedSideModels, ProfileCellsAndPriorMapsLoad) {
  for (int block = 0; block < 2; ++block) {
    ZEPColourModelFitter fitter;
    fitter.LoadModelPart(autoPath_.c_str(), block, 0, 0);
    EXPECT_EQ(fitter.levelCount, modeltrain::kCellLevels);
    EXPECT_EQ(fitter.profileLength, modeltrain::WindowProfileLength(modeltrain::BlockWindowHalfLength(block)));
    EXPECT_EQ(fitter.sampleCount, modeltrain::kCellSamples);
    EXPECT_EQ(fitter.cellRows, 2);
    EXPECT_EQ(fitter.cellCols, 2);
    fitter.startLevel = modeltrain::kCellLevels - 1;
    fitter.InvertProfileCovariances();
    const int64_t total = fitter.profileInvCov.Total();
    ASSERT_EQ(total, int64_t{modeltrain::kCellLevels} * fitter.contourWidth * modeltrain::kCellSamples * 4);
    for (int64_t i = 0; i < total; ++i) EXPECT_TRUE(std::isfinite(fitter.profileInvCov.Data()[i]));
    // The means are chromaticities: r and g in 0 .. 1, the cell variances
    // not negative.
    for (int64_t i = 0; i < fitter.profileMeanTable.Total(); ++i) {
      const float v = fitter.profileMeanTable.Data()[i];
      EXPECT_TRUE(v > 0.0f && v < 1.0f) << i;
    }
  }
  ZEPColourModelFitter fitter;
  fitter.LoadModelPart(guidedPath_.c_str(), 6, 0, 1);
  ASSERT_EQ(fitter.priorMaps.Total(), 9 * 160 * 120);
  ASSERT_EQ(fitter.priorOffsets.count, 18);
  for (int m = 0; m < 9; ++m) {
    const int ox = static_cast<int>(fitter.priorOffsets.data[2 * m]);
    const int oy = static_cast<int>(fitter.priorOffsets.data[2 * m + 1]);
    int cells = 0, left = 120, top = 160;
    for (int c = 0; c < 120; ++c) {
      for (int r = 0; r < 160; ++r) {
        if (fitter.priorMaps.Data()[m + 9 * (r + 160 * c)] > 0.0f) {
          ++cells;
          left = std::min(left, c);
          top = std::min(top, r);
        }
      }
    }
    EXPECT_GT(cells, 0) << m;
    EXPECT_EQ(ox, left) << m;
    EXPECT_EQ(oy, top) << m;
  }
}

// The cells describe the outer side of the upper profile (the face): on a
// training profile the chromaticities 1-3 pixels outward of the true points
// lie closer to their cells than those of the window moved 6 pixels inward
// (onto the background), at most points.
TEST_F(TrainedSideModels, ProfileCellsDescribeTheOuterSide) {
  ZEPColourModelFitter fitter;
  fitter.LoadModelPart(guidedPath_.c_str(), 0, 0, 1);
  fitter.startLevel = 0;
  fitter.InvertProfileCovariances();
  const modeltrain::SidePicture picture(kFirstSeed);
  std::vector<double> xs, ys;
  std::string error;
  ASSERT_TRUE(picture.ListPositions(synth::ModelPointList::kSideUpperProfile, &xs, &ys, &error));
  QVFloatVector px(23, false), py(23, false), ax, ay, bx, by, tx, ty;
  for (int32_t i = 0; i < 23; ++i) {
    px.data[i] = static_cast<float>(xs[static_cast<size_t>(i)]);
    py.data[i] = static_cast<float>(ys[static_cast<size_t>(i)]);
  }
  ContourNormals(px, py, ax, ay, bx, by, tx, ty, 1.0f, 1);
  const int32_t levels = fitter.levelCount, width = fitter.contourWidth;
  const int32_t samples = fitter.sampleCount;
  // Sum over the samples of the squared Mahalanobis distances of the window
  // centred `shift` pixels outward of point j.
  auto distance = [&](int32_t j, float shift) {
    const float nx = ax.data[j] - px.data[j], ny = ay.data[j] - py.data[j];
    double sum = 0;
    for (int32_t k = 0; k < samples; ++k) {
      const float x = px.data[j] + (shift + 1.0f + k) * nx;
      const float y = py.data[j] + (shift + 1.0f + k) * ny;
      const uint8_t* p = picture.Frame().PixelAt(static_cast<int32_t>(std::floor(x + 0.5f)),
                                                 static_cast<int32_t>(std::floor(y + 0.5f)));
      const double total = static_cast<double>(p[0]) + p[1] + p[2] + 1e-9;
      const double z[2] = {p[2] / total, p[1] / total};
      const int64_t cell = int64_t{levels} * (0 + 1 * (j + int64_t{width} * k));
      const int64_t cells = int64_t{levels} * width * samples;
      const double d[2] = {z[0] - fitter.profileMeanTable.Data()[cell],
                           z[1] - fitter.profileMeanTable.Data()[cell + cells]};
      const float* q = fitter.profileInvCov.Data();
      sum += d[0] * (q[cell] * d[0] + q[cell + 2 * cells] * d[1]) +
             d[1] * (q[cell + cells] * d[0] + q[cell + 3 * cells] * d[1]);
    }
    return sum;
  };
  int closer = 0;
  for (int32_t j = 0; j < 23; ++j) closer += distance(j, 0.0f) < distance(j, -6.0f) ? 1 : 0;
  EXPECT_GE(closer, 18);
}

// The format value decides which analysis may read a file.
TEST_F(TrainedSideModels, FormatValueSelectsTheAnalysis) {
  ZEPColourModelFitter fitter;
  EXPECT_EQ(CodeOf([&] { fitter.LoadModelPart(guidedPath_.c_str(), 0, 0, 0); }), ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(CodeOf([&] { fitter.LoadModelPart(autoPath_.c_str(), 0, 0, 1); }), ZEP_ERR_MODEL_VERSION);
  ZEPShapeModelSearch engine;
  EXPECT_EQ(CodeOf([&] { engine.LoadSideModelPart(autoPath_.c_str(), 3, true); }), ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(CodeOf([&] { engine.LoadSideModelPart(autoPath_.c_str(), 3, false); }), 0);
  // Past the last block there is nothing to read.
  EXPECT_EQ(CodeOf([&] { fitter.LoadModelPart(guidedPath_.c_str(), 7, 0, 1); }), ZEP_ERR_MODEL_VERSION);
}

// The engine reads blocks 2-4; the ear's jets of the first example are the
// jets the matcher computes at the true ear of the first training profile
// (levels 0-2 from level 0, level 3 from level 1).
TEST_F(TrainedSideModels, EngineReadsTheEarJetsAndTheShapeBlocks) {
  for (int block = 2; block <= 4; ++block) {
    ZEPShapeModelSearch engine;
    engine.LoadSideModelPart(guidedPath_.c_str(), block, true);
    EXPECT_EQ(engine.coordCount, block == 2 ? 70 : (block == 3 ? 268 : 124));
    EXPECT_EQ(engine.hasJets, block == 2 ? 1 : 0);
  }
  ZEPShapeModelSearch engine;
  engine.LoadSideModelPart(guidedPath_.c_str(), 2, true);
  ASSERT_EQ(engine.exampleJetCount, kRenders);
  engine.TransposeJetTables();
  ASSERT_EQ(engine.jetTableA.Extent(0), 8);
  ASSERT_EQ(engine.jetTableA.Extent(4), modeltrain::kEarLevels);
  const modeltrain::SidePicture picture(kFirstSeed);
  std::vector<double> xs, ys;
  std::string error;
  ASSERT_TRUE(picture.ListPositions(synth::ModelPointList::kSideEar, &xs, &ys, &error)) << error;
  QV_GaussianPyramid pyramid;
  modeltrain::BuildSidePyramid(picture.Frame(), pyramid);
  ZEPGaborFilterBank bank(5, 1);
  const std::vector<modeltrain::ContourRow>& rows = modeltrain::SideBlockContours(2);
  const int32_t r = engine.contourCount, s = engine.contourCapacity;
  for (int32_t c = 0; c < r; ++c) {
    const int32_t j = 1;
    const size_t point = static_cast<size_t>(rows[static_cast<size_t>(c)].points[1]);
    for (int from = 0; from < 2; ++from) {
      const float x = std::ldexp(static_cast<float>(xs[point]), -from);
      const float y = std::ldexp(static_cast<float>(ys[point]), -from);
      ComputeMultiScaleJet(bank, pyramid, from, x, y, 0);
      for (int32_t step = from == 0 ? 0 : 2; step < 3; ++step) {
        const int32_t level = from + step;
        for (int32_t m = 0; m < 8; ++m) {
          const int32_t at = m + 8 * (0 + kRenders * (j + s * (c + r * level)));
          EXPECT_EQ(engine.jetTableA.Data()[at], bank.magnitudes[16 * step + m]);
          EXPECT_EQ(engine.jetTableB.Data()[at], bank.phases[16 * step + m]);
        }
      }
    }
  }
}

// The example set: the 134-point shapes and the two 100-sample polylines
// of each face at twice the frame; halved, "FB  " sits where the frame puts
// it and the first polyline starts at "S1  ".
TEST_F(TrainedSideModels, ExampleSetLoadsAtTwiceTheFrame) {
  QV_MATRIX examples;
  QV_MATRIX* first = nullptr;
  QV_MATRIX* second = nullptr;
  ReadExampleSetSide(examplesPath_.c_str(), examples, &first, &second);
  ASSERT_EQ(examples.Rows(), kRenders);
  ASSERT_EQ(examples.Cols(), 268);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ScaleExampleSet(examples, first, second, 0.5f);
  for (int e = 0; e < kRenders; ++e) {
    SCOPED_TRACE(e);
    EXPECT_NEAR(examples(e, 1), 300.0f, 1e-3);
    EXPECT_NEAR(examples(e, 134 + 1), 362.5f, 1e-3);
    for (QV_MATRIX* set : {first, second}) {
      EXPECT_EQ(set[e].Rows(), modeltrain::kSideOutlineSamples);
      EXPECT_EQ(set[e].Cols(), 2);
      EXPECT_NEAR(set[e](0, 0), examples(e, 6), 1e-3);
      EXPECT_NEAR(set[e](0, 1), examples(e, 134 + 6), 1e-3);
    }
    // The second polyline ends at "FB  ".
    EXPECT_NEAR(second[e](99, 0), 300.0f, 1e-2);
    EXPECT_NEAR(second[e](99, 1), 362.5f, 1e-2);
  }
  delete[] first;
  delete[] second;
}

TEST(SideModelTraining, SameOptionsGiveTheSameBytes) {
  SideTrainingOptions options;
  options.renders = 3;
  options.firstSeed = 7;
  SideModelFiles once, again;
  std::string error;
  ASSERT_TRUE(modeltrain::TrainSideModels(options, &once, &error)) << error;
  ASSERT_TRUE(modeltrain::TrainSideModels(options, &again, &error)) << error;
  EXPECT_FALSE(once.guidedModel.empty());
  EXPECT_TRUE(again.guidedModel == once.guidedModel);
  EXPECT_TRUE(again.autoModel == once.autoModel);
  EXPECT_TRUE(again.exampleSet == once.exampleSet);
  // The two side files differ in their format value only.
  ASSERT_EQ(once.autoModel.size(), once.guidedModel.size());
  EXPECT_TRUE(std::equal(once.autoModel.begin() + 4, once.autoModel.end(), once.guidedModel.begin() + 4));
}

TEST(SideModelTraining, RefusesTooFewRendersAndEvaluationSeeds) {
  SideModelFiles files;
  std::string error;
  SideTrainingOptions options;
  options.renders = 2;
  EXPECT_FALSE(modeltrain::TrainSideModels(options, &files, &error));
  options.renders = 3;
  options.firstSeed = 999998;
  EXPECT_FALSE(modeltrain::TrainSideModels(options, &files, &error));
  EXPECT_TRUE(files.guidedModel.empty());
}

}  // namespace
