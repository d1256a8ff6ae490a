// Checked reading of a model file: a stream of little-endian 32-bit floats
// in which counts, kinds, extents and indices are stored as floats too.
//
// Every count is checked before use: finite, not negative, and, for a table,
// the product of its extents must fit in the values left in the file. A file
// that cannot be opened, a short read or a failed check closes the file and
// raises the reader's error code (ZEP_ERR_MODEL_HEADER for the main model
// file, ZEP_ERR_MODEL_VERSION for the others). Nothing is allocated before
// its size has been checked against the file.
#pragma once

#include <cstdint>

#include "foundation/file_access.h"
#include "foundation/float_array_6d.h"
#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"

class ModelFileReader {
 public:
  ModelFileReader(const char* path, int32_t errorCode);
  ~ModelFileReader();
  ModelFileReader(const ModelFileReader&) = delete;
  ModelFileReader& operator=(const ModelFileReader&) = delete;

  // Closes the file and raises the reader's code.
  [[noreturn]] void Fail();
  // Fails unless the condition holds.
  void Require(bool condition) {
    if (!condition) Fail();
  }

  // Whole values left in the file.
  int64_t Remaining() const { return (size_ - position_) / 4; }
  // Whole values in the file.
  int64_t FileValues() const { return size_ / 4; }
  bool AtEnd() const { return Remaining() == 0; }

  float Value();
  // A value truncated toward zero; it must be finite and within int32.
  int32_t Integer();
  // An Integer that is not negative and not above the values left.
  int32_t Count();
  // Product of extents, checked against the values left (each factor at
  // most the values left, so the product cannot overflow).
  int64_t TableSize(int64_t e0, int64_t e1 = 1, int64_t e2 = 1, int64_t e3 = 1, int64_t e4 = 1,
                    int64_t e5 = 1);

  void Read(float* out, int64_t count);
  void Skip(int64_t count);
  // A table of the given extents (first fastest) into a 6-D array.
  void ReadTable(QVFloatArray6D& table, int32_t e0, int32_t e1 = 1, int32_t e2 = 1,
                 int32_t e3 = 1, int32_t e4 = 1, int32_t e5 = 1);
  void SkipTable(int32_t e0, int32_t e1 = 1, int32_t e2 = 1, int32_t e3 = 1, int32_t e4 = 1,
                 int32_t e5 = 1);
  void ReadVector(QVFloatVector& vector, int32_t count);
  // R, C and an R x C table stored column by column, into a row-major matrix.
  void ReadMatrix(QV_MATRIX& matrix);
  void SkipMatrix();

  int32_t ErrorCode() const { return errorCode_; }

 private:
  void Close();

  QVFile file_;
  int32_t errorCode_;
  int64_t size_ = 0;
  int64_t position_ = 0;
};
