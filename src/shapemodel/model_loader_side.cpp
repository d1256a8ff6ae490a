// The side model file: the format value, then blocks 0, 1, 2, ... one after
// another, whose layout depends on each block's kind (1 to 5) and number.
#include "foundation/error_model.h"
#include "shapemodel/model_file_reader.h"
#include "shapemodel/model_sections.h"
#include "shapemodel/shape_model_search.h"

namespace {

// One block: into the engine when engine is not null, else passed over.
void SideBlock(ModelFileReader& reader, int32_t number, ZEPShapeModelSearch* engine) {
  // The kind and the block's number together decide what follows. Kind 4 holds only the prior
  // section; otherwise contour and shape sections come first, then profile tables for kinds 1 to
  // 3, then jets for block 2 or kind 5. Reading and passing over share this walk, so both must
  // consume the same values.
  const int32_t kind = reader.Integer();
  reader.Require(kind >= 1 && kind <= 5);
  if (kind == 4) {
    // A kind-4 block returns here, so the engine's contours, shape, extents and hasJets stay as
    // they were.
    ReadPriorSection(reader, engine != nullptr ? &engine->priorTable : nullptr,
                     engine != nullptr ? &engine->priorValues : nullptr);
    return;
  }
  // Passed-over blocks get their counts checked; their tables are skipped
  // without being read.
  const bool keep = engine != nullptr;
  int32_t r = 0, s = 0;
  int32_t skippedExtents[3] = {0, 0, 0};
  int32_t* z = keep ? engine->sideExtents : skippedExtents;
  if (keep) {
    ReadContourSection(reader, *engine, false);
    ReadShapeSection(reader, *engine);
    // Contours precede the shape in the file, so their point numbers can be checked only now that
    // coordCount is known; it counts x and y, hence the half.
    CheckContourPoints(reader, *engine, engine->coordCount / 2);
    r = engine->contourCount;
    s = engine->contourCapacity;
  } else {
    SkipContourSection(reader, false, &r, &s);
    SkipShapeSection(reader);
  }
  QVFloatArray6D unused;
  auto into = [&](QVFloatArray6D ZEPShapeModelSearch::*member) -> QVFloatArray6D& {
    return keep ? engine->*member : unused;
  };
  auto table = [&](QVFloatArray6D& t, int32_t e0, int32_t e1, int32_t e2, int32_t e3, int32_t e4,
                   int32_t e5) {
    if (keep) reader.ReadTable(t, e0, e1, e2, e3, e4, e5);
    else reader.SkipTable(e0, e1, e2, e3, e4, e5);
  };
  // The level count and profile length the engine keeps: those read last.
  auto extents = [&](int32_t levels, int32_t length) {
    if (!keep) return;
    engine->profileLevelCount = levels;
    engine->profileLength = length;
  };
  int32_t first = 0, last = 0;
  if (kind <= 3) {
    if (number == 2) {
      ReadExtentPair(reader, &first, &last);
      table(into(&ZEPShapeModelSearch::profileExamplesB), first, r, s, last, 1, 1);
      extents(first, last);
    }
    int32_t y1 = 0, y4 = 0;
    ReadExtentPair(reader, &y1, &y4);
    extents(y1, y4);
    if (number < 2) {
      for (int32_t i = 0; i < 3; ++i) z[i] = reader.Count();
    }
    if (number < 3) table(into(&ZEPShapeModelSearch::profileTableA), y1, r, s, y4, 1, 1);
    if (number < 2) {
      table(into(&ZEPShapeModelSearch::sideTableB), y1, r, s, z[0], z[1], z[2]);
      table(into(&ZEPShapeModelSearch::sideTableC), y1, r, s, z[0], z[1], 1);
    }
    // Each call to extents overwrites the one before. In block 2 the profile length therefore ends
    // as that of sideTableE, the last pair read.
    if (number == 2) {
      ReadExtentPair(reader, &first, &last);
      table(into(&ZEPShapeModelSearch::profileExamples), first, r, s, last, 1, 1);
      extents(first, last);
      ReadExtentPair(reader, &first, &last);
      table(into(&ZEPShapeModelSearch::sideTableE), first, r, s, last, 1, 1);
      extents(first, last);
    }
  }
  if (number == 2 || kind == 5) {
    const int32_t t1 = reader.Count();
    const int32_t t2 = reader.Count();
    const int32_t t3 = reader.Count();
    table(into(&ZEPShapeModelSearch::jetTableA), t1, t2, r, s, t3, 1);
    table(into(&ZEPShapeModelSearch::jetTableB), t1, t2, r, s, t3, 1);
    if (keep) {
      engine->exampleJetCount = t2;
      engine->jetLength = t3;
      engine->hasJets = 1;
      // The jet level count t1 replaces the level count of the profile tables, while profileLength
      // keeps its value.
      engine->profileLevelCount = t1;
    }
  } else if (keep) {
    engine->hasJets = 0;
  }
}

}  // namespace

void ZEPShapeModelSearch::LoadSideModelPart(const char* path, int32_t block, bool guided) {
  ModelFileReader reader(path, ZEP_ERR_MODEL_VERSION);
  reader.Require(reader.Remaining() >= 1);
  const float format = reader.Value();
  reader.Require(format == (guided ? 1000.0f : 4000.0f));
  reader.Require(block >= 0);
  // Nothing read here gives a block's length, so the start of block 2 is found only by walking
  // blocks 0 and 1 by their own kinds and numbers.
  for (int32_t b = 0; b < block; ++b) SideBlock(reader, b, nullptr);
  SideBlock(reader, block, this);
}
