// The model-file loaders: what they read into the engine, the files they
// refuse (with the code of the file kind and without a large allocation),
// and the reorders of the example tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "foundation/error_model.h"
#include "foundation/file_test_util.h"
#include "foundation/small_block_pool.h"
#include "shapemodel/example_set.h"
#include "shapemodel/model_file_writer.h"
#include "shapemodel/shape_model_search.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;
using qvzep_test::Floats;
using qvzep_test::MainModelLayout;
using qvzep_test::ModelStream;

// Largest request that reached the host's malloc hook while in scope.
class ScopedLargestAllocation {
 public:
  // The hooks are plain functions, so the maximum is static and shared by all instances. Starting
  // a new scope resets it.
  ScopedLargestAllocation() {
    largest_ = 0;
    SetAllocatorHooks(&Malloc, &Free);
  }
  // The same pair stays installed after the scope. An engine declared before the watch outlives
  // it, and the blocks it obtained through Malloc must still go back through std::free.
  ~ScopedLargestAllocation() { SetAllocatorHooks(&Malloc, &Free); }
  static size_t Largest() { return largest_; }

 private:
  static void* Malloc(size_t size) {
    // The two sizes tied to the small-block pool are left out, because they depend on the pool and
    // not on the file being loaded.
    if (size > largest_ && size != static_cast<size_t>(kSmallBlockSize) * kSmallBlockCount &&
        size != static_cast<size_t>(kSmallBlockCount)) {
      largest_ = size;
    }
    return std::malloc(size);
  }
  static void Free(void* p) { std::free(p); }
  static size_t largest_;
};
size_t ScopedLargestAllocation::largest_ = 0;

// Model files are named relative to the job's data directory, as the job
// resources name them.
class ModelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDataDirectory(dir_.path().c_str()); }
  // The directory string belongs to dir_, which is destroyed after TearDown, so the setting is
  // cleared while the string still exists.
  void TearDown() override { SetDataDirectory(nullptr); }
  // Saving under the same name replaces the earlier file. Tests that need several files at once
  // pass separate names.
  std::string Save(const ModelStream& stream, const std::string& name = "model.bin") {
    const std::string path = dir_ / name;
    stream.Save(path);
    return path;
  }
  qvzep_test::TempDir dir_;
};

// One engine loads the three parts in turn, so each load must also replace what the part before it
// left behind.
TEST_F(ModelLoaderTest, MainModelPartsFillTheEngine) {
  const std::string path = Save(MainModelBytes(qvzep_test::SmallMainModel()));
  ZEPShapeModelSearch engine;
  engine.LoadModelPart(path.c_str(), 0, true);
  EXPECT_EQ(engine.partKind, 0);
  EXPECT_EQ(engine.contourCount, 0);
  EXPECT_EQ(engine.profileLength, 0);
  // Four points with an x and a y each. The file stores all x's before the y's, so meanY[2] is
  // value 4 + 2 of the mean.
  EXPECT_EQ(engine.coordCount, 8);
  EXPECT_EQ(engine.meanX.count, 4);
  EXPECT_FLOAT_EQ(engine.meanY.data[2], 10.0f);
  EXPECT_EQ(engine.modeCount, 4);  // (5, 3, 1, 1) at 0.98

  engine.LoadModelPart(path.c_str(), 1, true);
  EXPECT_EQ(engine.partKind, 1);
  EXPECT_EQ(engine.contourCount, 1);
  EXPECT_EQ(engine.contourCapacity, 4);
  EXPECT_EQ(engine.profileLevelCount, 2);
  EXPECT_EQ(engine.profileLength, 3);
  EXPECT_EQ(engine.exampleJetCount, 2);  // the record's own f
  // profileTableA (a, o + i, j, m, x) = example (a, i, j, m, x), o = i = 0.
  const QVFloatArray6D& t = engine.profileTableA;
  ASSERT_EQ(t.Total(), 2 * 1 * 4 * 3 * 2);
  // The example values are 100, 101, 102 and so on, so equality at every k means that the table
  // keeps the order of the file.
  for (int32_t k = 0; k < t.Total(); ++k) EXPECT_EQ(t.Data()[k], 100.0f + k);

  engine.LoadModelPart(path.c_str(), 2, true);
  EXPECT_EQ(engine.partKind, 2);
  EXPECT_EQ(engine.hasJets, 1);
  EXPECT_EQ(engine.exampleJetCount, 2);
  ASSERT_EQ(engine.jetTableA.Total(), 2 * 2 * 1 * 4 * 8);
  // Both tables hold 128 values. Their bases of 1000 and 2000 keep the ranges apart, so swapped
  // tables would be noticed.
  for (int32_t k = 0; k < engine.jetTableA.Total(); ++k) {
    EXPECT_EQ(engine.jetTableA.Data()[k], 1000.0f + k);
    EXPECT_EQ(engine.jetTableB.Data()[k], 2000.0f + k);
  }
}

TEST_F(ModelLoaderTest, PerContourTablesForTheLandmarkModelKinds) {
  const std::string path = Save(MainModelBytes(qvzep_test::SmallMainModel()));
  ZEPShapeModelSearch engine;
  // The kind has to be set before the load, since it decides which tables the loader fills.
  engine.modelKind = 12;
  engine.LoadModelPart(path.c_str(), 1, true);
  // In the file a runs fastest, then j, m and x. For a = 1, j = 2, m = 1, x = 1 the value is 100 +
  // 1 + 2 * (2 + 4 * (1 + 3)) = 137, whereas the loaded element is addressed with m first and a
  // last.
  ASSERT_EQ(engine.landmarkTables.Count(), 1);
  // Table (p, f, n, g), element (m, x, j, a) = example (a, i, j, m, x).
  for (int32_t a = 0; a < 2; ++a)
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t m = 0; m < 3; ++m)
        for (int32_t x = 0; x < 2; ++x)
          EXPECT_EQ(*engine.landmarkTables.Element(0, m, x, j, a),
                    100.0f + a + 2 * (j + 4 * (m + 3 * x)));
  engine.modelKind = 131;
  engine.LoadModelPart(path.c_str(), 2, true);
  // For jets the file order is a, example x, point j, component m. With a = 1, x = 1, j = 3, m = 2
  // the value is 2000 + 1 + 2 * (1 + 2 * (3 + 8)) = 2047.
  ASSERT_EQ(engine.landmarkJetsA.Count(), 1);
  for (int32_t a = 0; a < 2; ++a)
    for (int32_t x = 0; x < 2; ++x)
      for (int32_t j = 0; j < 4; ++j)
        for (int32_t m = 0; m < 8; ++m)
          EXPECT_EQ(*engine.landmarkJetsB.Element(0, m, x, j, a),
                    2000.0f + a + 2 * (x + 2 * (j + 4 * m)));
}

TEST_F(ModelLoaderTest, ModeCountFollowsTheVarianceFraction) {
  struct Case {
    float fraction;
    Floats eigenvalues;
    int32_t modes;
  };
  // The eigenvalues add up to 10, with running sums 5, 8, 9 and 10. A fraction of 0.8 is reached
  // by two modes and 0.98 needs all four. At 0.4 the first mode would do, yet two are kept; a
  // model with a single eigenvalue keeps one.
  const Case cases[] = {
      {0.8f, {5, 3, 1, 1}, 2}, {0.98f, {5, 3, 1, 1}, 4}, {0.4f, {5, 3, 1, 1}, 2}, {0.5f, {4}, 1}};
  for (const Case& c : cases) {
    MainModelLayout layout = qvzep_test::SmallMainModel();
    layout.parts[0].shape = qvzep_test::SquareShape(c.eigenvalues);
    const std::string path = Save(MainModelBytes(layout));
    ZEPShapeModelSearch engine;
    // The fraction is applied during the load, so it must be set first.
    engine.varianceFraction = c.fraction;
    engine.LoadModelPart(path.c_str(), 0, true);
    EXPECT_EQ(engine.modeCount, c.modes) << c.fraction;
    EXPECT_EQ(engine.modes.Cols(), c.modes);
    EXPECT_EQ(engine.modesT.Rows(), c.modes);
    // The working eigenvalues are cut to the kept modes, while allEigenvalues keeps the full list
    // from the file.
    EXPECT_EQ(engine.eigenvalues.count, c.modes);
    EXPECT_EQ(engine.allEigenvalues.count, static_cast<int32_t>(c.eigenvalues.size()));
  }
}

TEST_F(ModelLoaderTest, FormatValueFollowsTheAnalysisMode) {
  MainModelLayout layout = qvzep_test::SmallMainModel();
  layout.format = 4000.0f;
  const std::string path = Save(MainModelBytes(layout));
  ZEPShapeModelSearch engine;
  // The last argument selects which format value is accepted: 4000 is refused with true and read
  // with false.
  EXPECT_EQ(CaughtCode([&] { engine.LoadModelPart(path.c_str(), 0, true); }), ZEP_ERR_MODEL_HEADER);
  // The global code and message are checked before the next load can change them.
  EXPECT_EQ(InternalErrorCode, ZEP_ERR_MODEL_HEADER);
  EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
  // CaughtCode gives -1 when the call raises nothing.
  EXPECT_EQ(CaughtCode([&] { engine.LoadModelPart(path.c_str(), 0, false); }), -1);
  EXPECT_EQ(CaughtCode([&] { engine.LoadLandmarkModel(path.c_str(), true); }),
            ZEP_ERR_MODEL_HEADER);
  // Only the format value: refused for its value, whatever follows.
  ModelStream only;
  only.Put(4000.0f);
  const std::string lone = Save(only, "lone.bin");
  EXPECT_EQ(CaughtCode([&] { engine.LoadModelPart(lone.c_str(), 0, true); }), ZEP_ERR_MODEL_HEADER);
}

// Each case spoils one thing in an otherwise valid file. The load must end with the header code
// and without a large request for memory.
TEST_F(ModelLoaderTest, MainModelFilesThatAreRefused) {
  struct Case {
    const char* name;
    int32_t part;
    std::function<void(MainModelLayout&)> change;
  };
  const Case cases[] = {
      {"21 landmark records", 0, [](MainModelLayout& m) { m.recordCount = 21; }},
      {"31 matrices", 0, [](MainModelLayout& m) { m.matrixCount = 31; }},
      {"part number equal to P", 3, [](MainModelLayout&) {}},
      {"negative part number", -1, [](MainModelLayout&) {}},
      {"part count past the file", 0, [](MainModelLayout& m) { m.partCount = 1e9f; }},
      {"descending record numbers", 1,
       [](MainModelLayout& m) {
         // Records 0 and 1 both exist, so the descending order is the one thing wrong. The flags
         // grow too, to keep one for each listed record.
         m.parts[1].listed = {1, 0};
         m.parts[1].flags = {1, 1};
       }},
      {"record number not below L", 1, [](MainModelLayout& m) { m.parts[1].listed = {3}; }},
      {"contour number 0", 1, [](MainModelLayout& m) { m.parts[1].contours.table[2] = 0; }},
      {"contour number N + 1", 1, [](MainModelLayout& m) { m.parts[1].contours.table[2] = 5; }},
      {"contour length above s", 1, [](MainModelLayout& m) { m.parts[1].contours.lengths = {5}; }},
      {"contour length below 2", 1, [](MainModelLayout& m) { m.parts[1].contours.lengths = {1}; }},
      {"jet length 7", 2,
       [](MainModelLayout& m) {
         // Part, record and both jet tables all change to length 7, so they agree with each other
         // and the length itself is what gets refused.
         m.parts[2].kindValues = {2, 2, 7};
         m.records[1].kindValues = {2, 2, 7};
         m.records[1].jetsA.resize(2 * 2 * 4 * 7);
         m.records[1].jetsB.resize(2 * 2 * 4 * 7);
       }},
      {"record's jet examples differ from the part's", 2,
       [](MainModelLayout& m) { m.parts[2].kindValues = {2, 1, 8}; }},
      {"record's profile length differs from the part's", 1,
       [](MainModelLayout& m) { m.parts[1].kindValues = {2, 0, 0, 5}; }},
      {"even profile length", 1,
       [](MainModelLayout& m) {
         // The example table shrinks or grows with the length, here to 2 * 4 * 4 * 2 = 64 values,
         // so no size disagrees and the even length remains as the cause.
         m.parts[1].kindValues = {2, 0, 0, 4};
         m.records[0].kindValues = {2, 0, 0, 4};
         m.records[0].examples.resize(2 * 4 * 4 * 2);
       }},
      {"row point count above the row width", 1,
       [](MainModelLayout& m) { m.records[0].rowCounts = {5}; }},
      {"eigenvalues summing to 0", 0,
       [](MainModelLayout& m) { m.parts[0].shape = qvzep_test::SquareShape({1, -1}); }},
      {"kept eigenvalue 0", 0,
       [](MainModelLayout& m) { m.parts[0].shape = qvzep_test::SquareShape({5, 0, 0, 0}); }},
      {"coordinate count past the file", 0,
       [](MainModelLayout& m) { m.parts[0].shape.coordOverride = 2e9f; }},
      {"odd coordinate count", 0, [](MainModelLayout& m) { m.parts[0].shape.coordOverride = 7; }},
      {"negative count", 0, [](MainModelLayout& m) { m.parts[0].shape.coordOverride = -8.0f; }},
      {"part kind 3", 1, [](MainModelLayout& m) { m.parts[0].kind = 3; }},
      {"large counts over an empty example table", 1,
       [](MainModelLayout& m) {
         // With a row width of 0 the record needs no example values, so the file is complete
         // despite its counts. A part table of 400 levels, 4 points, 401 samples and 400 examples
         // would hold about 257 million floats, roughly 1 GB.
         m.parts[1].kindValues = {400, 0, 0, 401};
         m.records[0].kindValues = {400, 0, 0, 401};
         m.records[0].w = 0;
         m.records[0].rowTable.clear();
         m.records[0].f = 400;
         m.records[0].examples.clear();
         // These 600 extra values make the file longer than any single one of the counts 400 and
         // 401, so comparing one count with the file length would not be enough to refuse it.
         m.matrices.push_back({1, 600, qvzep_test::Floats(600, 0.0f)});
       }},
  };
  for (const Case& c : cases) {
    MainModelLayout layout = qvzep_test::SmallMainModel();
    c.change(layout);
    ModelStream bytes = MainModelBytes(layout);
    const std::string path = Save(bytes);
    // A new engine for each case, so nothing from an earlier refusal can affect the result. It is
    // declared before the watch and therefore destroyed after it.
    ZEPShapeModelSearch engine;
    ScopedLargestAllocation watch;
    EXPECT_EQ(CaughtCode([&] { engine.LoadModelPart(path.c_str(), c.part, true); }),
              ZEP_ERR_MODEL_HEADER)
        << c.name;
    // The limit is 1 MiB. The files are far smaller, so a larger request could come only from a
    // count that was believed before it was checked.
    EXPECT_LT(ScopedLargestAllocation::Largest(), size_t{1} << 20) << c.name;
  }
}

TEST_F(ModelLoaderTest, TruncatedAndMissingFilesAreRefused) {
  const ModelStream whole = MainModelBytes(qvzep_test::SmallMainModel());
  const std::vector<uint8_t> bytes = whole.Bytes();
  ZEPShapeModelSearch engine;
  // The cuts leave an empty file, less than one float, the four header values plus one byte, half
  // of the file, and all but the last byte.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{17}, bytes.size() / 2, bytes.size() - 1}) {
    const std::string path = dir_.Write("cut.bin", {bytes.begin(), bytes.begin() + cut});
    // This loader also reads the matrices at the very end of the file, so even one lost byte
    // matters.
    EXPECT_EQ(CaughtCode([&] { engine.LoadLandmarkModel(path.c_str(), true); }),
              ZEP_ERR_MODEL_HEADER)
        << cut;
  }
  const std::string missing = dir_ / "missing.bin";
  EXPECT_EQ(CaughtCode([&] { engine.LoadModelPart(missing.c_str(), 0, true); }),
            ZEP_ERR_MODEL_HEADER);
  // The same missing file gives a different code here, because the code belongs to the kind of
  // file and not to the cause.
  EXPECT_EQ(CaughtCode([&] { engine.LoadJetModel(missing.c_str(), 1); }), ZEP_ERR_MODEL_VERSION);
}

TEST_F(ModelLoaderTest, LandmarkModelReadsTheMatrices) {
  const std::string path = Save(MainModelBytes(qvzep_test::SmallMainModel()));
  ZEPShapeModelSearch engine;
  engine.LoadLandmarkModel(path.c_str(), true);
  ASSERT_EQ(engine.extraMatrices[0].Rows(), 2);
  ASSERT_EQ(engine.extraMatrices[0].Cols(), 3);
  // Matrices are stored column by column from 1 upwards, so element (1, 2) is 1 + 1 + 2 * 2 = 6.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(engine.extraMatrices[0](r, c), 1.0f + r + 2 * c);
  EXPECT_EQ(engine.extraMatrices[1](0, 0), 7.0f);
  EXPECT_EQ(engine.coordCount, 0);  // the shape model is left alone
}

TEST_F(ModelLoaderTest, OtherFilesAreReadAndRefusedWithTheirCode) {
  ZEPShapeModelSearch engine;
  // Side model: block 0 of kind 1, block 1 of kind 4.
  const std::string side = Save(qvzep_test::SideModelBytes(), "side.bin");
  engine.LoadSideModelPart(side.c_str(), 0, true);
  EXPECT_EQ(engine.hasJets, 0);
  EXPECT_EQ(engine.profileLength, 3);
  EXPECT_EQ(engine.sideExtents[1], 2);
  EXPECT_EQ(engine.profileTableA.Total(), 2 * 4 * 3);
  engine.LoadSideModelPart(side.c_str(), 1, true);
  // Loading block 1 means stepping over block 0 first. The prior table has 9 * 160 * 120 = 172800
  // values, and the 18 values after it start at 5, so the last is 5 + 17 = 22.
  EXPECT_EQ(engine.priorTable.Total(), 9 * 160 * 120);
  EXPECT_EQ(engine.priorValues.data[17], 22.0f);
  EXPECT_EQ(engine.coordCount, 8);  // kind 4 leaves the shape model
  // The file has blocks 0 and 1, so 2 is the first number past its end.
  EXPECT_EQ(CaughtCode([&] { engine.LoadSideModelPart(side.c_str(), 2, true); }),
            ZEP_ERR_MODEL_VERSION);
  // The format value 1000 is accepted with true above and refused with false, as for the main
  // model but with this file's own code.
  EXPECT_EQ(CaughtCode([&] { engine.LoadSideModelPart(side.c_str(), 0, false); }),
            ZEP_ERR_MODEL_VERSION);

  // Jet models: two in a row keep the second; a wrong format or t is refused.
  ModelStream two = qvzep_test::JetModelBytes(3, 5, 2);
  const std::string jet = Save(two, "jet.bin");
  engine.LoadJetModel(jet.c_str(), 1);
  EXPECT_EQ(engine.exampleJetCount, 2);
  EXPECT_EQ(engine.exampleLength, 5);
  // The file holds one model, so asking for two runs past its end.
  EXPECT_EQ(CaughtCode([&] { engine.LoadJetModel(jet.c_str(), 2); }), ZEP_ERR_MODEL_VERSION);
  const std::string wrong = Save(qvzep_test::JetModelBytes(3, 5, 2, 11.0f), "jet11.bin");
  EXPECT_EQ(CaughtCode([&] { engine.LoadJetModel(wrong.c_str(), 1); }), ZEP_ERR_MODEL_VERSION);
  // The unchecked loader takes the same file with format 11 that LoadJetModel has just refused.
  EXPECT_EQ(CaughtCode([&] { engine.LoadJetModelUnchecked(wrong.c_str(), 1); }), -1);
  const std::string t7 = Save(qvzep_test::JetModelBytes(3, 5, 2, 10.0f, 7.0f), "jet7.bin");
  EXPECT_EQ(CaughtCode([&] { engine.LoadJetModel(t7.c_str(), 1); }), ZEP_ERR_MODEL_VERSION);

  // Appearance models: one block per engine of the caller's array.
  ZEPShapeModelSearch engines[2];
  const std::string two_blocks = Save(qvzep_test::AppearanceModelBytes(2, 2), "app.bin");
  engine.LoadAppearanceModels(two_blocks.c_str(), engines, 2);
  // Block i starts at 50 * i, so 50 in the second engine shows that block 1 went there.
  EXPECT_EQ(engines[1].profileExamples.Data()[0], 50.0f);
  engine.LoadAppearanceModelsAlt(two_blocks.c_str(), engines, 2);
  // The alternative loader fills a second set of fields, with lengths of its own, in the same
  // engines.
  EXPECT_EQ(engines[1].exampleLengthB, 3);
  // The file announces two blocks but the caller offers one engine. Loading must stop rather than
  // write past the array.
  EXPECT_EQ(CaughtCode([&] { engine.LoadAppearanceModels(two_blocks.c_str(), engines, 1); }),
            ZEP_ERR_MODEL_VERSION);
  const std::string huge = Save(qvzep_test::AppearanceModelBytes(1e9f, 1), "huge.bin");
  // The watch starts here, so the loads above do not count towards the maximum.
  ScopedLargestAllocation watch;
  EXPECT_EQ(CaughtCode([&] { engine.LoadAppearanceModels(huge.c_str(), engines, 2); }),
            ZEP_ERR_MODEL_VERSION);
  EXPECT_LT(ScopedLargestAllocation::Largest(), size_t{1} << 20);
}

TEST_F(ModelLoaderTest, ExampleSetsRoundTrip) {
  const std::string path = Save(qvzep_test::ExampleSetBytes(3, 4), "examples.bin");
  QV_MATRIX examples;
  QV_MATRIX* first = nullptr;
  QV_MATRIX* second = nullptr;
  ReadExampleSet(path.c_str(), examples, &first, &second);
  ASSERT_EQ(examples.Rows(), 3);
  ASSERT_EQ(examples.Cols(), 4);
  // The values start at 1 and run down the columns of a 3 x 4 matrix: 1 + 2 + 3 * 1 = 6.
  EXPECT_EQ(examples(2, 1), 1.0f + 2 + 3 * 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Matrix i of the first list starts at 10 * i, so element (1, 1) of matrix 2 is 20 + 1 + 2 * 1 =
  // 23. In the second list the base is 100 * i.
  EXPECT_EQ(first[2](1, 1), 23.0f);
  EXPECT_EQ(second[1](0, 2), 102.0f);
  // The two arrays belong to the caller, who must release them with delete[].
  delete[] first;
  delete[] second;
  ModelStream lying;
  // A header that promises 100 million examples of length 1 with no data behind it.
  lying.Put(1e8f).Put(1.0f);
  const std::string bad = Save(lying, "lying.bin");
  EXPECT_EQ(CaughtCode([&] { ReadExampleSet(bad.c_str(), examples, &first, &second); }),
            ZEP_ERR_MODEL_VERSION);
  // The pointer still held the address released above. A refused read sets it to null, so the
  // caller is not left with a stale array.
  EXPECT_EQ(first, nullptr);
}

// Every value in the file is different, so each element can be traced from its old position to its
// new one. The contour count is 1, hence the terms 0 + 1 * in the index formulas.
TEST_F(ModelLoaderTest, TransposesPutEveryElementWhereItBelongs) {
  const int32_t a = 3, b = 5, c = 2;  // levels, profile length, examples
  const std::string path = Save(qvzep_test::JetModelBytes(a, b, c), "jet.bin");
  ZEPShapeModelSearch engine;
  engine.LoadJetModel(path.c_str(), 1);
  // Appearance: (level, contour, point, sample, example) -> (sample, example,
  // point, contour, level).
  engine.TransposeAppearanceTable();
  const QVFloatArray6D& p = engine.profileExamples;
  ASSERT_EQ(p.Extent(0), b);
  ASSERT_EQ(p.Extent(1), c);
  ASSERT_EQ(p.Extent(4), a);
  for (int32_t x1 = 0; x1 < a; ++x1)
    for (int32_t x3 = 0; x3 < 4; ++x3)
      for (int32_t x4 = 0; x4 < b; ++x4)
        for (int32_t x5 = 0; x5 < c; ++x5) {
          // For level 1, point 2, sample 3, example 1 the file value is 10000 + 1 + 3 * (2 + 4 *
          // (3 + 5 * 1)) = 10103. It must end up at index 3 + 5 * (1 + 2 * (2 + 4 * 1)) = 68.
          const float old = 10000.0f + x1 + a * (0 + 1 * (x3 + 4 * (x4 + b * x5)));
          EXPECT_EQ(p.Data()[x4 + b * (x5 + c * (x3 + 4 * (0 + 1 * x1)))], old);
        }
  // Jets: (level, example, contour, point, component) -> (component, example,
  // point, contour, level), keeping the first two levels.
  engine.TransposeJetTablesSized(2);
  const QVFloatArray6D& j = engine.jetTableA;
  ASSERT_EQ(j.Extent(0), 8);
  ASSERT_EQ(j.Extent(4), 2);
  for (int32_t x1 = 0; x1 < 2; ++x1)
    for (int32_t x2 = 0; x2 < c; ++x2)
      for (int32_t x4 = 0; x4 < 4; ++x4)
        for (int32_t x5 = 0; x5 < 8; ++x5) {
          // The source still has three levels, so its stride is a = 3 although two are kept. Level
          // 1, example 1, point 2, component 3 gives 20000 + 1 + 3 * (1 + 2 * (2 + 4 * 3)) =
          // 20088, found at index 3 + 8 * (1 + 2 * (2 + 4 * 1)) = 107.
          const float old = 20000.0f + x1 + a * (x2 + c * (0 + 1 * (x4 + 4 * x5)));
          EXPECT_EQ(j.Data()[x5 + 8 * (x2 + c * (x4 + 4 * (0 + 1 * x1)))], old);
        }
  // The tables are already reordered and cut to two levels. Reloading restores the file order with
  // three levels, so that a request for four is refused for its count alone.
  engine.LoadJetModel(path.c_str(), 1);
  EXPECT_EQ(CaughtCode([&] { engine.TransposeJetTablesSized(a + 1); }), ZEP_ERR_SIZE_MISMATCH);
}

}  // namespace
