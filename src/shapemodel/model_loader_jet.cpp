// Jet model files (format value 10, one unused value, then models each with
// contour section, example profiles, two jet tables and a shape section) and
// appearance model files (one unused value, an engine count, then one block
// of contour section and example profiles per engine).
#include "foundation/job_state.h"
#include "foundation/error_model.h"
#include "shapemodel/model_file_reader.h"
#include "shapemodel/model_sections.h"
#include "shapemodel/shape_model_search.h"

namespace {

constexpr float kJetModelFormat = 10.0f;

struct BlockExtents {
  int32_t levels;
  int32_t length;
  int32_t examples;
};

// Contour count, width, level count a, profile length b, example count c,
// the contour section without flags, then the a x r x s x b x c examples.
BlockExtents ReadProfileBlock(ModelFileReader& reader, ZEPShapeModelSearch& engine,
                              QVFloatArray6D& examples) {
  const int32_t r = reader.Count();
  const int32_t s = reader.Count();
  BlockExtents extents;
  extents.levels = reader.Count();
  extents.length = reader.Count();
  extents.examples = reader.Count();
  ReadContourTables(reader, engine, r, s, false);
  reader.ReadTable(examples, extents.levels, r, s, extents.length, extents.examples);
  return extents;
}

void ReadJetModels(const char* path, int32_t count, bool checked, ZEPShapeModelSearch& engine) {
  if (checked) TickProgress(1);
  ModelFileReader reader(path, ZEP_ERR_MODEL_VERSION);
  reader.Require(count >= 1 && reader.Remaining() >= 2);
  const float format = reader.Value();
  if (checked) reader.Require(format == kJetModelFormat);
  reader.Value();
  for (int32_t model = 0; model < count; ++model) {
    const BlockExtents e = ReadProfileBlock(reader, engine, engine.profileExamples);
    engine.exampleLevelCount = e.levels;
    engine.exampleLength = e.length;
    engine.exampleCount = e.examples;
    const int32_t t = reader.Count();
    reader.Require(t == 8);
    const int32_t r = engine.contourCount;
    const int32_t s = engine.contourCapacity;
    reader.ReadTable(engine.jetTableA, e.levels, e.examples, r, s, t);
    reader.ReadTable(engine.jetTableB, e.levels, e.examples, r, s, t);
    engine.jetLength = t;
    engine.exampleJetCount = e.examples;
    ReadShapeSection(reader, engine);
    CheckContourPoints(reader, engine, engine.coordCount / 2);
  }
}

void ReadAppearanceModels(const char* path, ZEPShapeModelSearch* engines, int32_t engineCount,
                          bool alternative) {
  TickProgress(1);
  ModelFileReader reader(path, ZEP_ERR_MODEL_VERSION);
  reader.Require(reader.Remaining() >= 2);
  reader.Value();
  const int32_t n = reader.Count();
  reader.Require(engines != nullptr || n == 0);
  reader.Require(n <= engineCount);
  for (int32_t i = 0; i < n; ++i) {
    ZEPShapeModelSearch& engine = engines[i];
    if (alternative) {
      const BlockExtents e = ReadProfileBlock(reader, engine, engine.profileExamplesB);
      engine.jetLevelCount = e.levels;
      engine.exampleLengthB = e.length;
      engine.exampleCount = e.examples;
      TickProgress(1);
    } else {
      const BlockExtents e = ReadProfileBlock(reader, engine, engine.profileExamples);
      engine.exampleLevelCount = e.levels;
      engine.exampleLength = e.length;
      engine.exampleCount = e.examples;
    }
    if (engine.coordCount > 0) CheckContourPoints(reader, engine, engine.coordCount / 2);
  }
}

}  // namespace

void ZEPShapeModelSearch::LoadJetModel(const char* path, int32_t modelCount) {
  ReadJetModels(path, modelCount, true, *this);
}

void ZEPShapeModelSearch::LoadJetModelUnchecked(const char* path, int32_t modelCount) {
  ReadJetModels(path, modelCount, false, *this);
}

void ZEPShapeModelSearch::LoadAppearanceModels(const char* path, ZEPShapeModelSearch* engines,
                                               int32_t engineCount) {
  ReadAppearanceModels(path, engines, engineCount, false);
}

void ZEPShapeModelSearch::LoadAppearanceModelsAlt(const char* path, ZEPShapeModelSearch* engines,
                                                  int32_t engineCount) {
  ReadAppearanceModels(path, engines, engineCount, true);
}
