// One model part or one landmark record of a main model file, as the
// readers hold it while they walk the file.
#pragma once

#include <cstdint>

#include "foundation/float_array_6d.h"
#include "foundation/float_vector.h"
#include "foundation/small_block_pool.h"

constexpr int32_t kMaxLandmarkRecords = 20;
constexpr int32_t kMaxExtraMatrices = 30;

class ShapeModelPart : public PoolObject {
 public:
  // Copies the record's words (kind, sizes, counts), not its tables.
  void CopyWords(const ShapeModelPart& other) {
    kind = other.kind;
    rows = other.rows;
    rowWidth = other.rowWidth;
    levelCount = other.levelCount;
    profileLength = other.profileLength;
    exampleCount = other.exampleCount;
    jetLength = other.jetLength;
    hasJets = other.hasJets;
  }

  int32_t kind = 0;
  // Landmark record: rows h and row width w.
  int32_t rows = 0;
  int32_t rowWidth = 0;
  // Kind 1: level count g and profile length p; kind 2: g, example count e
  // and jet length t. A kind-1 table set's example count f is kept in
  // exampleCount as well.
  int32_t levelCount = 0;
  int32_t profileLength = 0;
  int32_t exampleCount = 0;
  int32_t jetLength = 0;
  int32_t hasJets = 0;

  // A landmark's table set.
  QVFloatArray6D rowTable;
  QVFloatVector firstRowVector;
  QVFloatVector rowPointCounts;
  QVFloatArray6D exampleProfiles;  // (g, h, w, p, f)
  QVFloatArray6D jetsA;            // (g, e, h, w, t)
  QVFloatArray6D jetsB;
};
