// The main model file: format value, part count P, landmark-record count L,
// matrix count Q, the P parts, the L landmark records, their L table sets and
// the Q matrices of the face locator.
#include <initializer_list>

#include "foundation/job_state.h"
#include "foundation/error_model.h"
#include "shapemodel/model_file_reader.h"
#include "shapemodel/model_sections.h"
#include "shapemodel/shape_model_search.h"

namespace {

constexpr int32_t kGuidedFormat = 1000;
constexpr int32_t kAutomaticFormat = 4000;
constexpr int32_t kJetComponents = 8;
// The model-wide tables are built from several counts and filled from the
// example tables stored in the file, padded to the longest contour: such a
// table may hold at most this many times the values of the whole file.
constexpr int64_t kMaxTableExpansion = 8;

// The landmark records of one load.
class LandmarkRecords {
 public:
  LandmarkRecords() : records_(new ShapeModelPart[kMaxLandmarkRecords]) {
    if (records_ == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  }
  ~LandmarkRecords() { delete[] records_; }
  LandmarkRecords(const LandmarkRecords&) = delete;
  LandmarkRecords& operator=(const LandmarkRecords&) = delete;
  ShapeModelPart& operator[](int32_t i) { return records_[i]; }
  ShapeModelPart* get() { return records_; }

 private:
  ShapeModelPart* records_;
};

struct MainHeader {
  int32_t parts;
  int32_t records;
  int32_t matrices;
};

// The format value is tested before anything else is read.
MainHeader ReadMainHeader(ModelFileReader& reader, bool guided) {
  reader.Require(reader.Remaining() >= 1);
  const float format = reader.Value();
  reader.Require(format == static_cast<float>(guided ? kGuidedFormat : kAutomaticFormat));
  MainHeader header;
  header.parts = reader.Count();
  header.records = reader.Count();
  header.matrices = reader.Count();
  reader.Require(header.records <= kMaxLandmarkRecords && header.matrices <= kMaxExtraMatrices);
  return header;
}

void SkipModelPart(ModelFileReader& reader) {
  const int32_t kind = reader.Integer();
  reader.Require(kind >= 0 && kind <= 2);
  if (kind > 0) {
    int32_t r, s;
    SkipContourSection(reader, true, &r, &s);
  }
  SkipShapeSection(reader);
  if (kind == 1) reader.Skip(4);
  if (kind == 2) reader.Skip(3);
  const int32_t listed = reader.Count();
  reader.SkipTable(listed, 2);
}

void ReadModelPart(ModelFileReader& reader, ZEPShapeModelSearch& engine, int32_t records) {
  const int32_t kind = reader.Integer();
  reader.Require(kind >= 0 && kind <= 2);
  engine.partKind = kind;
  engine.contourCount = engine.contourCapacity = 0;
  engine.profileLevelCount = engine.profileLength = engine.landmarkCount = 0;
  if (kind > 0) ReadContourSection(reader, engine, true);
  ReadShapeSection(reader, engine);
  if (kind > 0) CheckContourPoints(reader, engine, engine.coordCount / 2);
  if (kind == 1) {
    const int32_t g = reader.Count();
    reader.Skip(2);
    const int32_t p = reader.Count();
    reader.Require(g >= 1 && p >= 1 && ProfileLengthFits(engine.profileMode, p));
    engine.profileLevelCount = engine.exampleLevelCount = g;
    engine.profileLength = engine.exampleLength = p;
  } else if (kind == 2) {
    const int32_t g = reader.Count();
    const int32_t e = reader.Count();
    const int32_t t = reader.Count();
    reader.Require(g >= 1 && e >= 1 && t == kJetComponents);
    engine.jetLevelCount = g;
    engine.exampleCount = e;
    engine.jetLength = t;
    engine.hasJets = 1;
  }
  const int32_t listed = reader.Count();
  engine.landmarkCount = listed;
  reader.ReadVector(engine.landmarkIndices, listed);
  reader.ReadVector(engine.landmarkFlags, listed);
  // Record numbers strictly ascending and below L.
  float previous = -1.0f;
  for (int32_t i = 0; i < listed; ++i) {
    const float q = engine.landmarkIndices.data[i];
    reader.Require(q >= 0.0f && q < static_cast<float>(records) && q > previous &&
                   static_cast<int32_t>(q) > static_cast<int32_t>(previous));
    previous = q;
  }
}

void ReadLandmarkRecord(ModelFileReader& reader, ShapeModelPart& record) {
  record.kind = reader.Integer();
  reader.Require(record.kind >= 0 && record.kind <= 2);
  record.rows = reader.Count();
  record.rowWidth = reader.Count();
  record.hasJets = 0;
  if (record.kind == 1) {
    record.levelCount = reader.Count();
    reader.Skip(2);
    record.profileLength = reader.Count();
  } else if (record.kind == 2) {
    record.levelCount = reader.Count();
    record.exampleCount = reader.Count();
    record.jetLength = reader.Count();
    record.hasJets = 1;
  }
}

// One landmark's table set into the record (read = false: passed over).
void LandmarkTableSet(ModelFileReader& reader, ShapeModelPart& record, bool read) {
  if (record.kind == 0) return;
  const int32_t h = record.rows;
  const int32_t w = record.rowWidth;
  if (!read) {
    reader.SkipTable(h, w);
    reader.SkipTable(h, 2);
  } else {
    reader.ReadTable(record.rowTable, h, w);
    reader.ReadVector(record.firstRowVector, h);
    reader.ReadVector(record.rowPointCounts, h);
  }
  if (record.kind == 1) {
    const int32_t f = reader.Count();
    record.exampleCount = f;
    if (read) {
      reader.ReadTable(record.exampleProfiles, record.levelCount, h, w, record.profileLength, f);
    } else {
      reader.SkipTable(record.levelCount, h, w, record.profileLength, f);
    }
  } else {
    const int32_t g = record.levelCount;
    const int32_t e = record.exampleCount;
    const int32_t t = record.jetLength;
    if (read) {
      reader.ReadTable(record.jetsA, g, e, h, w, t);
      reader.ReadTable(record.jetsB, g, e, h, w, t);
    } else {
      reader.SkipTable(g, e, h, w, t);
      reader.SkipTable(g, e, h, w, t);
    }
  }
}

// Used points of row i of a read table set: 0..min(w, s).
int32_t RowPoints(ModelFileReader& reader, const ShapeModelPart& record, int32_t row,
                  int32_t capacity) {
  const float count = record.rowPointCounts.data[row];
  reader.Require(count >= 0.0f && count < static_cast<float>(record.rowWidth) + 1.0f &&
                 count < static_cast<float>(capacity) + 1.0f);
  return static_cast<int32_t>(count);
}


// Example profiles of row `row` of a kind-1 table set (g, h, w, p, f) into
// row `target` of the engine: a per-contour table (p, f, points, g) or
// profileTableA (g, r, s, p, f).
void CopyProfileRow(ZEPShapeModelSearch& engine, const ShapeModelPart& set, int32_t row,
                    int32_t target, int32_t points, int32_t examples, bool perContour) {
  const int64_t g = set.levelCount, h = set.rows, w = set.rowWidth, p = set.profileLength;
  const int64_t r = engine.contourCount, s = engine.contourCapacity;
  if (perContour) {
    engine.landmarkTables.Table(target).Resize(static_cast<int32_t>(p), examples, points,
                                               static_cast<int32_t>(g), 1, 1);
  }
  const float* from = set.exampleProfiles.Data();
  for (int64_t a = 0; a < g; ++a) {
    for (int64_t x = 0; x < examples; ++x) {
      for (int64_t j = 0; j < points; ++j) {
        for (int64_t m = 0; m < p; ++m) {
          const float v = from[a + g * (row + h * (j + w * (m + p * x)))];
          if (perContour) {
            *engine.landmarkTables.Element(target, static_cast<int32_t>(m), static_cast<int32_t>(x),
                                           static_cast<int32_t>(j), static_cast<int32_t>(a)) = v;
          } else {
            engine.profileTableA.Data()[a + g * (target + r * (j + s * (m + p * x)))] = v;
          }
        }
      }
    }
  }
}

// Both jet tables of row `row` of a kind-2 table set (g, e, h, w, t) into
// row `target` of the engine: per-contour tables (t, e, points, g) or
// jetTableA and jetTableB (g, e, r, s, t).
void CopyJetRow(ZEPShapeModelSearch& engine, const ShapeModelPart& set, int32_t row,
                int32_t target, int32_t points, bool perContour) {
  const int64_t g = set.levelCount, e = set.exampleCount, h = set.rows, w = set.rowWidth;
  const int64_t t = kJetComponents;
  const int64_t r = engine.contourCount, s = engine.contourCapacity;
  if (perContour) {
    engine.landmarkJetsA.Table(target).Resize(kJetComponents, static_cast<int32_t>(e), points,
                                              static_cast<int32_t>(g), 1, 1);
    engine.landmarkJetsB.Table(target).Resize(kJetComponents, static_cast<int32_t>(e), points,
                                              static_cast<int32_t>(g), 1, 1);
  }
  for (int64_t a = 0; a < g; ++a) {
    for (int64_t x = 0; x < e; ++x) {
      for (int64_t j = 0; j < points; ++j) {
        for (int64_t m = 0; m < t; ++m) {
          const int64_t from = a + g * (x + e * (row + h * (j + w * m)));
          const float va = set.jetsA.Data()[from];
          const float vb = set.jetsB.Data()[from];
          if (perContour) {
            const int32_t args[4] = {static_cast<int32_t>(m), static_cast<int32_t>(x),
                                     static_cast<int32_t>(j), static_cast<int32_t>(a)};
            *engine.landmarkJetsA.Element(target, args[0], args[1], args[2], args[3]) = va;
            *engine.landmarkJetsB.Element(target, args[0], args[1], args[2], args[3]) = vb;
          } else {
            const int64_t to = a + g * (x + e * (target + r * (j + s * m)));
            engine.jetTableA.Data()[to] = va;
            engine.jetTableB.Data()[to] = vb;
          }
        }
      }
    }
  }
}

void RequireTableFits(ModelFileReader& reader, std::initializer_list<int32_t> extents) {
  const int64_t limit = kMaxTableExpansion * reader.FileValues();
  int64_t size = 1;
  for (int32_t e : extents) {
    if (e == 0) return;
    size *= e;  // both factors below 2^31, and size stays within the limit
    reader.Require(size <= limit);
  }
}

float FlagSum(const ZEPShapeModelSearch& engine) {
  float sum = 0.0f;
  for (int32_t i = 0; i < engine.landmarkCount; ++i) sum += engine.landmarkFlags.data[i];
  return sum;
}

// The walk over the listed landmarks of a part of kind 1 (profiles) or 2
// (jets): each listed record's table set is read in file order (the sets of
// unlisted records before it are passed over) and, when its flag is 1,
// copied into the engine's tables at row offset o, which grows by the
// record's row count h whatever the flag.
void ReadListedLandmarkTables(ModelFileReader& reader, ZEPShapeModelSearch& engine,
                              ShapeModelPart* records) {
  const bool profiles = engine.partKind == 1;
  const bool perContour =
      profiles ? engine.modelKind == 12 || engine.modelKind == 13
               : engine.modelKind == 131 || engine.modelKind == 132;
  const bool copy = FlagSum(engine) > 0.0f && (!profiles || engine.profileMode == 2);
  const int32_t r = engine.contourCount;
  const int32_t s = engine.contourCapacity;
  const int32_t g = profiles ? engine.profileLevelCount : engine.jetLevelCount;
  const int32_t p = engine.profileLength;
  const int32_t e = engine.exampleCount;
  if (!profiles) {
    engine.exampleJetCount = e;
    engine.profileLevelCount = g;
  }
  ShapeModelPart scratch;
  int32_t previous = -1;
  int32_t rowOffset = 0;
  int32_t examples = -1;  // the f of the listed kind-1 records
  bool tablesMade = false;
  for (int32_t i = 0; i < engine.landmarkCount; ++i) {
    const int32_t q = static_cast<int32_t>(engine.landmarkIndices.data[i]);
    for (int32_t skipped = previous + 1; skipped < q; ++skipped) {
      LandmarkTableSet(reader, records[skipped], false);
    }
    ShapeModelPart& record = records[q];
    previous = q;
    reader.Require(record.kind == engine.partKind && record.levelCount == g);
    if (profiles) {
      reader.Require(record.profileLength == p);
    } else {
      reader.Require(record.exampleCount == e && record.jetLength == kJetComponents);
    }
    scratch.CopyWords(record);
    LandmarkTableSet(reader, scratch, true);
    if (profiles) {
      reader.Require(examples < 0 || scratch.exampleCount == examples);
      examples = scratch.exampleCount;
      engine.exampleJetCount = examples;
    }
    const int32_t exampleTotal = profiles ? examples : e;
    if (copy && !tablesMade) {
      if (perContour) {
        if (profiles) engine.landmarkTables.Resize(r);
        else {
          engine.landmarkJetsA.Resize(r);
          engine.landmarkJetsB.Resize(r);
        }
      } else if (profiles) {
        RequireTableFits(reader, {g, r, s, p, exampleTotal});
        engine.profileTableA.Resize(g, r, s, p, exampleTotal, 1);
      } else {
        RequireTableFits(reader, {g, e, r, s, kJetComponents});
        engine.jetTableA.Resize(g, e, r, s, kJetComponents, 1);
        engine.jetTableB.Resize(g, e, r, s, kJetComponents, 1);
      }
      tablesMade = true;
    }
    if (copy && engine.landmarkFlags.data[i] == 1.0f) {
      for (int32_t row = 0; row < scratch.rows; ++row) {
        const int32_t target = rowOffset + row;
        reader.Require(target < r);
        const int32_t points = RowPoints(reader, scratch, row, s);
        if (profiles) CopyProfileRow(engine, scratch, row, target, points, exampleTotal, perContour);
        else CopyJetRow(engine, scratch, row, target, points, perContour);
      }
    }
    rowOffset += scratch.rows;
  }
}

}  // namespace

void ZEPShapeModelSearch::ResetModelTables() {
  eigenvectorTable.Resize(1, 1, 1, 1, 1, 1);
  jetTableA.Resize(1, 1, 1, 1, 1, 1);
  jetTableB.Resize(1, 1, 1, 1, 1, 1);
  profileTableA.Resize(1, 1, 1, 1, 1, 1);
  landmarkTables.Resize(1);
  landmarkJetsA.Resize(1);
  landmarkJetsB.Resize(1);
}

void ZEPShapeModelSearch::LoadModelPart(const char* path, int32_t part, bool guided) {
  TickProgress(1);
  LandmarkRecords records;
  ResetModelTables();
  ModelFileReader reader(path, ZEP_ERR_MODEL_HEADER);
  const MainHeader header = ReadMainHeader(reader, guided);
  reader.Require(part >= 0 && part < header.parts);
  for (int32_t k = 0; k < part; ++k) SkipModelPart(reader);
  ReadModelPart(reader, *this, header.records);
  for (int32_t k = part + 1; k < header.parts; ++k) SkipModelPart(reader);
  for (int32_t i = 0; i < header.records; ++i) ReadLandmarkRecord(reader, records[i]);
  if (partKind > 0) ReadListedLandmarkTables(reader, *this, records.get());
}

void ZEPShapeModelSearch::LoadLandmarkModel(const char* path, bool guided) {
  TickProgress(1);
  LandmarkRecords records;
  ModelFileReader reader(path, ZEP_ERR_MODEL_HEADER);
  const MainHeader header = ReadMainHeader(reader, guided);
  for (int32_t k = 0; k < header.parts; ++k) SkipModelPart(reader);
  for (int32_t i = 0; i < header.records; ++i) ReadLandmarkRecord(reader, records[i]);
  for (int32_t i = 0; i < header.records; ++i) LandmarkTableSet(reader, records[i], false);
  for (int32_t i = 0; i < header.matrices; ++i) reader.ReadMatrix(extraMatrices[i]);
}
