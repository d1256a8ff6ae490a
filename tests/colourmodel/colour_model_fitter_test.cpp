// The fitter object: defaults, cluster copies between siblings, the point
// helpers of the side analysis, the side-block loader and the inversion of
// the profile covariance cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_test_util.h"
#include "shapemodel/model_file_writer.h"
#include "support/image_fixtures.h"

using qvzep_test::CaughtCode;
using qvzep_test::Distinct;
using qvzep_test::Floats;
using qvzep_test::ModelStream;

namespace {

// Layout of a small side file: r = 1 contour of s = 4 slots over a square,
// y1 = 2 levels, y4 = 3 samples a profile, z1 = 2 samples a cell row.
struct SideFileLayout {
  // Goes with the last argument of LoadModelPart: 1000 loads with a 1 there and is refused with a
  // 0, while 4000 behaves the other way round.
  float format = 1000.0f;
  // Together with z3 this sizes both the header and the covariance table, so changing one keeps
  // the file consistent: 2 x 2 gives 2 * 4 * 2 * 4 = 64 covariance values, 3 x 2 gives 96.
  float z2 = 2.0f;
  float z3 = 2.0f;
  float block3Kind = 4.0f;
  // False leaves out the 172800 map values and 18 offsets at the end, which keeps the repeated
  // writes of the truncation test small.
  bool withPrior = true;
};

// Appends one shape-model block. Blocks 0 and 1 carry covariance cells and their means; block 2
// has no cells but adds an extra profile table in front and three more groups behind. The order of
// the Put calls is the file format, so a moved call shifts the values that follow it.
void PutKindOneBlock(ModelStream& out, int32_t number, const SideFileLayout& layout) {
  out.Put(1.0f);
  qvzep_test::PutContours(out, qvzep_test::SquareContour(), false);
  // The eigenvalues 4, 3, 2, 1 add up to 10, so the running shares are 0.4, 0.7, 0.9 and 1.0. The
  // round-trip test picks its variance fraction from these.
  qvzep_test::PutShape(out, qvzep_test::SquareShape({4, 3, 2, 1}));
  if (number == 2) out.Put({2, 0, 0, 5}).Put(Distinct(2 * 4 * 5, 7.0f));
  out.Put({2, 0, 0, 3});
  if (number < 2) out.Put({2, layout.z2, layout.z3});
  out.Put(Distinct(2 * 4 * 3, 1.0f));
  if (number < 2) {
    const size_t cells = 2 * 4 * 2 * static_cast<size_t>(layout.z2 * layout.z3);
    Floats cov(cells, 0.0f);
    // Cell (level a, slot e, sample i): [[2 + a, 0.5], [0.5, 1 + e]] for
    // the first of each block of four, other cells zero (singular).
    for (int32_t a = 0; a < 2; ++a) {
      for (int32_t e = 0; e < 4; ++e) {
        // Level runs fastest, then contour, slot and sample; the zeros stand for contour 0 and
        // sample 0. For a = 1, e = 3 the base is 7, and the four matrix entries 3, 0.5, 0.5, 4
        // land at 7, 23, 39 and 55. Sample 1 would start 8 further on and stays zero.
        const size_t base = a + 2 * (0 + 1 * (e + 4 * 0));
        const size_t stride = 2 * 4 * 2;  // a, c, e, i
        cov[base] = 2.0f + a;
        cov[base + stride] = 0.5f;
        cov[base + 2 * stride] = 0.5f;
        cov[base + 3 * stride] = 1.0f + e;
      }
    }
    out.Put(cov);
    out.Put(Distinct(2 * 4 * 2 * static_cast<size_t>(layout.z2), 0.25f));
  }
  // The start values 9, 11, 13 and 17 differ from table to table, so a loader that mixes up two
  // tables shows in the first values read.
  if (number == 2) {
    out.Put({2, 0, 0, 3}).Put(Distinct(2 * 4 * 3, 9.0f));
    out.Put({3, 0, 0, 3}).Put(Distinct(3 * 4 * 3, 11.0f));
    out.Put({2, 2, 8});
    out.Put(Distinct(2 * 2 * 4 * 8, 13.0f)).Put(Distinct(2 * 2 * 4 * 8, 17.0f));
  }
}

// Writes the format number, blocks 0 to 2 and then the optional prior block. The second argument
// of LoadModelPart selects among these, with 3 meaning the prior block.
ModelStream SideFile(const SideFileLayout& layout = {}) {
  ModelStream out;
  out.Put(layout.format);
  for (int32_t b = 0; b < 3; ++b) PutKindOneBlock(out, b, layout);
  if (layout.withPrior) {
    out.Put(layout.block3Kind);
    out.Put(Distinct(9 * 160 * 120, 0.5f)).Put(Distinct(18, 3.0f));
  }
  return out;
}

class FitterLoaderTest : public ::testing::Test {
 protected:
  // Clears the error state first, so that a code left by an earlier test cannot be taken for one
  // raised here.
  void SetUp() override {
    ClearErrorState();
    SetDataDirectory(dir_.path().c_str());
  }
  // Resets the data directory before dir_ is destroyed, so later tests don't inherit this test's
  // folder.
  void TearDown() override { SetDataDirectory(nullptr); }
  std::string Save(const ModelStream& stream, const std::string& name = "side.bin") {
    // The name is appended directly with no separator added, so the directory path has to end in
    // one.
    const std::string path = dir_.path() + name;
    stream.Save(path);
    return path;
  }
  qvzep_test::TempDir dir_;
};

}  // namespace

TEST(ColourModelFitterTest, ConstructorDefaults) {
  ColourFitterHolder holder;
  ASSERT_NE(holder.fitter, nullptr);
  const ZEPColourModelFitter& f = *holder.fitter;
  EXPECT_EQ(f.profileMode, 1);
  EXPECT_EQ(f.bandHalfWidth, 3);
  EXPECT_FLOAT_EQ(f.varianceFraction, 0.98f);
  EXPECT_FLOAT_EQ(f.anchorX, 162.5f);
  EXPECT_FLOAT_EQ(f.anchorY, 262.5f);
  EXPECT_EQ(f.iterationsPerLevel, 30);
  EXPECT_FLOAT_EQ(f.searchHalfWidth, 12.0f);
  EXPECT_FLOAT_EQ(f.pinnedWeight, 3.0f);
  EXPECT_EQ(f.uniformWeights, 1);
  EXPECT_FLOAT_EQ(f.mahalanobisLimit, 5.0f);
  EXPECT_EQ(f.halfPixelShift, 1);
  EXPECT_EQ(f.retryMarker, 0);
  EXPECT_EQ(f.pinnedX.count, 1);
  EXPECT_EQ(f.pinnedIndex.data[0], 0.0f);
  EXPECT_EQ(f.anchorIndexA, 14);
  EXPECT_EQ(f.anchorIndexB, 3);
  EXPECT_EQ(f.anchorIndexDefault, 0);
  EXPECT_EQ(f.anchorIndexC, 24);
  EXPECT_EQ(f.pyramid, nullptr);
  EXPECT_FLOAT_EQ(f.normScale, 1.0f);
  for (int32_t k = 0; k < kChromaClusterCount; ++k) {
    // OR-ing the four flags checks them at once: the result is 0 only if each of them is 0.
    EXPECT_EQ(f.chromaUseFlags[k] | f.rgbUseFlags[k] | f.chromaUseFlagsMiddle[k] |
                  f.rgbUseFlagsUpper[k],
              0);
  }
}

TEST(ColourModelFitterTest, ClusterCopiesTouchOnlyTheirTables) {
  ColourFitterHolder sibling, fresh;
  ZEPColourModelFitter& s = *sibling.fitter;
  ZEPColourModelFitter& f = *fresh.fitter;
  for (int32_t k = 0; k < kChromaClusterCount; ++k) {
    s.chromaInvCov[k].Resize(2, 2, true);
    s.chromaInvCov[k](1, 0) = static_cast<float>(k);
    s.chromaMeans[k].Resize(5, true);  // longer than a mean: two values copied
    s.chromaMeans[k].data[1] = 0.5f + k;
    s.chromaCounts[k].Resize(1, true);
    s.chromaCounts[k].data[0] = 100.0f + k;
    s.chromaUseFlags[k] = 1;
    s.rgbInvCov[k].Resize(3, 3, true);
    s.rgbInvCov[k](2, 2) = 2.0f * k;
    s.rgbMeans[k].Resize(3, true);
    s.rgbMeans[k].data[2] = 7.0f;
    s.rgbCounts[k].Resize(1, true);
    s.rgbUseFlags[k] = k % 2;
    // A marker that differs from the sibling's 1, so an unwanted copy of the chromaticity flags
    // would be noticed.
    f.chromaUseFlags[k] = 5;
  }
  f.SetClusters(s.chromaInvCov, s.chromaMeans, s.chromaCounts, s.rgbInvCov, s.rgbMeans,
                s.rgbCounts, s.rgbUseFlags);
  EXPECT_EQ(f.chromaUseFlags[3], 5);  // SetClusters leaves the chromaticity flags
  EXPECT_EQ(f.rgbUseFlags[3], 1);
  EXPECT_EQ(f.chromaMeans[3].count, 2);
  EXPECT_FLOAT_EQ(f.chromaMeans[3].data[1], 3.5f);
  EXPECT_FLOAT_EQ(f.rgbInvCov[4](2, 2), 8.0f);
  EXPECT_EQ(f.rgbMeans[4].count, 3);
  // SetChromaClusters leaves the RGB tables and flags.
  s.rgbUseFlags[3] = 9;
  // Changed after the first copy: the new count must arrive with the second call, while the 9 put
  // into the sibling's RGB flags must not.
  s.chromaCounts[6].data[0] = -1.0f;
  f.SetChromaClusters(s.chromaInvCov, s.chromaMeans, s.chromaCounts, s.chromaUseFlags);
  EXPECT_EQ(f.chromaUseFlags[3], 1);
  EXPECT_EQ(f.rgbUseFlags[3], 1);
  EXPECT_EQ(f.chromaCounts[6].data[0], -1.0f);
  // Region clusters, their saved copy and its restoring.
  for (int32_t k = 0; k < kRegionClusterCount; ++k) {
    s.regionInvCov[k].Resize(3, 3, true);
    s.regionMeans[k].Resize(3, true);
    s.regionMeans[k].data[0] = 10.0f * k;
    s.regionCounts[k].Resize(1, true);
  }
  f.SetRegionClusters(s.regionInvCov, s.regionMeans, s.regionCounts);
  // The saved copy must be independent of the live tables. Cluster 2 starts at 10 * 2 = 20, the
  // live mean is then overwritten with -5, and the saved 20 is passed back through
  // SetRegionClusters to restore it.
  f.CopyRegionClusters();
  f.regionMeans[2].data[0] = -5.0f;
  EXPECT_EQ(f.bestRegionMeans[2].data[0], 20.0f);
  f.SetRegionClusters(f.bestRegionInvCov, f.bestRegionMeans, f.bestRegionCounts);
  EXPECT_EQ(f.regionMeans[2].data[0], 20.0f);
  int32_t middle[kChromaClusterCount], upper[kChromaClusterCount];
  for (int32_t k = 0; k < kChromaClusterCount; ++k) {
    // Opposite signs tell the two arrays apart, so swapped arguments would show as 7 against -7.
    middle[k] = k;
    upper[k] = -k;
  }
  f.SetRangeRgbFlags(middle, upper, 4, 5);
  EXPECT_EQ(f.rgbUseFlagsMiddle[7], 7);
  EXPECT_EQ(f.rgbUseFlagsUpper[7], -7);
  EXPECT_EQ(f.middleCostSelector, 4);
  // The arrays are passed in reverse here, so the chromaticity middle flags must read -7 while the
  // RGB ones set before keep 7.
  f.SetRangeChromaFlags(upper, middle, 1, 2);
  EXPECT_EQ(f.chromaUseFlagsMiddle[7], -7);
  EXPECT_EQ(f.upperCostSelector, 2);
  EXPECT_EQ(f.rgbUseFlagsMiddle[7], 7);
}

TEST(ColourModelFitterTest, SideAnalysisPointHelpers) {
  QVFloatVector weights(94, true);
  SetSideWeightMask(weights);
  const std::vector<int32_t> ones = {0,  1,  2,  3,  4,  5,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                     19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 37, 38, 39, 45,
                                     49, 50, 55, 57, 58, 59, 60, 64, 70, 71, 74, 75, 76, 80, 82,
                                     83, 84, 85, 87, 89, 90, 93};
  float total = 0;
  for (int32_t i = 0; i < 94; ++i) total += weights.data[i];
  // The sum is 52. Since the listed entries are each checked to be 1, the other 42 must add up to
  // zero.
  EXPECT_EQ(total, static_cast<float>(ones.size()));
  for (int32_t i : ones) EXPECT_EQ(weights.data[i], 1.0f) << i;

  QVFloatVector xs(202, false), ys(202, false);
  // Each point holds its own index, negated in y, so after the remapping a value names the point
  // it came from: 100 at index 25 means point 100 was moved there.
  for (int32_t i = 0; i < 202; ++i) {
    xs.data[i] = static_cast<float>(i);
    ys.data[i] = static_cast<float>(-i);
  }
  RemapSidePoints(xs, ys);
  EXPECT_EQ(xs.data[25], 100.0f);
  EXPECT_EQ(ys.data[201], -117.0f);
  EXPECT_EQ(xs.data[1], 174.0f);
  EXPECT_EQ(xs.data[58], 181.0f);
  EXPECT_EQ(xs.data[2], 2.0f);

  QVFloatVector dx(3, true), dy(3, true);
  // Runs on the remapped points. Point 12 goes to index 2 of the outputs and index 1 stays as it
  // was.
  CopyAnchorPoint(dx, dy, xs, ys);
  EXPECT_EQ(dx.data[2], 12.0f);
  EXPECT_EQ(dy.data[2], -12.0f);
  EXPECT_EQ(dx.data[1], 0.0f);

  // Each length is one below what the helper needs; a vector of 12 ends at index 11, just before
  // the anchor point 12.
  QVFloatVector short93(93, true), short201(201, true), short12(12, true);
  EXPECT_EQ(CaughtCode([&] { SetSideWeightMask(short93); }), ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(CaughtCode([&] { RemapSidePoints(xs, short201); }), ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(CaughtCode([&] { CopyAnchorPoint(dx, dy, short12, ys); }), ZEP_ERR_SIZE_MISMATCH);
  ClearErrorState();
}

TEST_F(FitterLoaderTest, SideFileRoundTrips) {
  const std::string path = Save(SideFile());
  ZEPColourModelFitter f;
  // Must be set before loading, because the load itself chooses the mode count. Two modes cover (4
  // + 3) / 10 = 0.7; the full list of four eigenvalues is kept beside the two used.
  f.varianceFraction = 0.7f;
  f.LoadModelPart(path.c_str(), 0, 0, 1);
  EXPECT_EQ(f.contourCount, 1);
  EXPECT_EQ(f.contourWidth, 4);
  // Four slots with an x and a y each; the mode matrix has one row per coordinate and its
  // transpose one row per kept mode.
  EXPECT_EQ(f.coordCount, 8);
  EXPECT_EQ(f.modeCount, 2);  // 0.4, 0.7: index 1 reaches 0.7
  EXPECT_EQ(f.modes.Rows(), 8);
  EXPECT_EQ(f.modesT.Rows(), 2);
  EXPECT_EQ(f.usedEigenvalues.count, 2);
  EXPECT_EQ(f.eigenvalues.count, 4);
  EXPECT_EQ(f.meanX.data[1], 10.0f);
  EXPECT_EQ(f.meanY.data[2], 10.0f);
  EXPECT_EQ(f.levelCount, 2);
  EXPECT_EQ(f.profileLength, 3);
  EXPECT_EQ(f.sampleCount, 2);
  EXPECT_EQ(f.cellRows, 2);
  EXPECT_EQ(f.cellCols, 2);
  EXPECT_EQ(f.profileCovTable.Total(), 2 * 4 * 2 * 4);
  // The mean table starts at 0.25 and rises by 1, so its fourth value is 3.25.
  EXPECT_EQ(f.profileMeanTable.Data()[3], 3.25f);
  EXPECT_EQ(f.jetFlag, 0);

  // Loads into the same object on purpose: what block 2 does not contain, such as the sample
  // count, must survive from block 0.
  f.LoadModelPart(path.c_str(), 2, 0, 1);
  EXPECT_EQ(f.jetFlag, 1);
  EXPECT_EQ(f.levelCount, 2);  // t1
  EXPECT_EQ(f.jetExampleCount, 2);
  EXPECT_EQ(f.jetLength, 8);
  EXPECT_EQ(f.tableA.Data()[0], 7.0f);
  EXPECT_EQ(f.tableE.Total(), 3 * 4 * 3);
  EXPECT_EQ(f.jetTable2.Data()[1], 18.0f);
  EXPECT_EQ(f.sampleCount, 2);  // block 2 reads no cells

  // The prior maps leave the shape model as it was.
  f.LoadModelPart(path.c_str(), 3, 0, 1);
  EXPECT_EQ(f.priorMaps.Total(), 9 * 160 * 120);
  EXPECT_EQ(f.priorOffsets.data[17], 20.0f);
  EXPECT_EQ(f.jetFlag, 1);
  EXPECT_EQ(f.coordCount, 8);
}

TEST_F(FitterLoaderTest, RefusedFiles) {
  ZEPColourModelFitter f;
  const std::string good = Save(SideFile(), "good.bin");
  EXPECT_EQ(CaughtCode([&] { f.LoadModelPart(good.c_str(), 0, 0, 0); }), ZEP_ERR_MODEL_VERSION);
  // Part numbers run from 0 to 3, so 4 and -1 are the nearest values outside on either side.
  EXPECT_EQ(CaughtCode([&] { f.LoadModelPart(good.c_str(), 4, 0, 1); }), ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(CaughtCode([&] { f.LoadModelPart(good.c_str(), -1, 0, 1); }), ZEP_ERR_MODEL_VERSION);
  EXPECT_EQ(CaughtCode([&] { f.LoadModelPart("missing.bin", 0, 0, 1); }), ZEP_ERR_MODEL_VERSION);
  SideFileLayout automatic;
  automatic.format = 4000.0f;
  const std::string autoPath = Save(SideFile(automatic), "auto.bin");
  // Here -1 stands in place of an error code: format 4000 is accepted with a last argument of 0.
  EXPECT_EQ(CaughtCode([&] { f.LoadModelPart(autoPath.c_str(), 1, 0, 0); }), -1);
  EXPECT_EQ(CaughtCode([&] { f.LoadModelPart(autoPath.c_str(), 1, 0, 1); }), ZEP_ERR_MODEL_VERSION);
  SideFileLayout cells;
  // The writer sizes its tables to match the 3 x 2 cells, so the refusal comes from the cell shape
  // and not from a file that is too short.
  cells.z2 = 3.0f;
  const std::string cellPath = Save(SideFile(cells), "cells.bin");
  EXPECT_EQ(CaughtCode([&] { f.LoadModelPart(cellPath.c_str(), 0, 0, 1); }),
            ZEP_ERR_MODEL_VERSION);
  SideFileLayout kind5;
  kind5.block3Kind = 5.0f;
  const std::string kindPath = Save(SideFile(kind5), "kind5.bin");
  EXPECT_EQ(CaughtCode([&] { f.LoadModelPart(kindPath.c_str(), 3, 0, 1); }),
            ZEP_ERR_MODEL_VERSION);
  // Truncations of a file without prior maps are refused.
  SideFileLayout small;
  small.withPrior = false;
  const std::vector<uint8_t> bytes = SideFile(small).Bytes();
  // Cuts every 28 bytes, or 7 floats, beginning with an empty file. Part 2 is the last block in
  // this file, so each cut removes something the load needs.
  for (size_t cut = 0; cut < bytes.size(); cut += 4 * 7) {
    ModelStream truncated;
    std::vector<float> values(cut / 4);
    // Skipped for the empty cut, where the vector's data pointer may be null and must not be given
    // to memcpy.
    if (cut > 0) std::memcpy(values.data(), bytes.data(), cut);
    truncated.Put(values);
    const std::string path = Save(truncated, "cut.bin");
    // A new fitter for each cut, so that no state from a previous attempt can influence the
    // result.
    ZEPColourModelFitter g;
    ASSERT_EQ(CaughtCode([&] { g.LoadModelPart(path.c_str(), 2, 0, 1); }), ZEP_ERR_MODEL_VERSION)
        << cut;
  }
  ClearErrorState();
}

TEST_F(FitterLoaderTest, InvertProfileCovariances) {
  const std::string path = Save(SideFile());
  ZEPColourModelFitter f;
  f.LoadModelPart(path.c_str(), 0, 0, 1);
  // The highest level index to invert, not a count: with two levels loaded, 1 covers levels 0 and
  // 1, and 2 is already out of range.
  f.startLevel = 1;
  f.InvertProfileCovariances();
  const QVFloatArray6D& inv = f.profileInvCov;
  ASSERT_EQ(inv.Total(), f.profileCovTable.Total());
  const int32_t stride = 2 * 4 * 2;
  for (int32_t a = 0; a < 2; ++a) {
    for (int32_t e = 0; e < 4; ++e) {
      // [[2 + a, 0.5], [0.5, 1 + e]] (+1e-6 on the diagonal) times its inverse.
      const int32_t base = a + 2 * e;
      // For a = 0, e = 0 the matrix is about [[2, 0.5], [0.5, 1]] with determinant 1.75, so its
      // inverse is near [[0.571, -0.286], [-0.286, 1.143]]. The small diagonal term also makes a
      // zero cell invertible, with about 1e6 on the diagonal of its inverse.
      const double m00 = 2.0 + a + 1e-6, m11 = 1.0 + e + 1e-6, m01 = 0.5;
      const double i00 = inv.Data()[base], i10 = inv.Data()[base + stride],
                   i01 = inv.Data()[base + 2 * stride], i11 = inv.Data()[base + 3 * stride];
      EXPECT_NEAR(m00 * i00 + m01 * i10, 1.0, 1e-5);
      EXPECT_NEAR(m00 * i01 + m01 * i11, 0.0, 1e-5);
      EXPECT_NEAR(m01 * i01 + m11 * i11, 1.0, 1e-5);
    }
  }
  // The zero (singular) cells get a finite inverse.
  for (int32_t i = 0; i < inv.Total(); ++i) EXPECT_TRUE(std::isfinite(inv.Data()[i])) << i;
  f.startLevel = 2;
  EXPECT_EQ(CaughtCode([&] { f.InvertProfileCovariances(); }), ZEP_ERR_SIZE_MISMATCH);
  f.startLevel = -1;
  EXPECT_EQ(CaughtCode([&] { f.InvertProfileCovariances(); }), ZEP_ERR_SIZE_MISMATCH);
  // Nothing was loaded, so there are no levels and even the default start level must be refused.
  ZEPColourModelFitter empty;
  EXPECT_EQ(CaughtCode([&] { empty.InvertProfileCovariances(); }), ZEP_ERR_SIZE_MISMATCH);
  ClearErrorState();
}

TEST_F(FitterLoaderTest, ExampleSetSide) {
  const std::string path = Save(qvzep_test::ExampleSetBytes(2, 3), "examples.bin");
  QV_MATRIX examples;
  // Both pointers start null so that the check after the call shows whether the reader set them.
  QV_MATRIX* first = nullptr;
  QV_MATRIX* second = nullptr;
  ReadExampleSetSide(path.c_str(), examples, &first, &second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(examples.Rows(), 2);
  EXPECT_EQ(examples.Cols(), 3);
  EXPECT_EQ(first[1](0, 1), 12.0f);
  EXPECT_EQ(second[1].Cols(), 3);
  // The reader hands over two arrays that the caller owns, hence delete[] for each of them.
  delete[] first;
  delete[] second;
}
