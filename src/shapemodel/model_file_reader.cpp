/*
 * Reads a file of 4-byte values through one forward position, checking each request against the
 * values left before touching the file. The value, vector, table and matrix readers end up in Read
 * and the skipping methods in Skip, so position_ advances in step with the file. A failed check
 * ends in Fail, which does not return.
 */
#include "shapemodel/model_file_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundation/error_model.h"

ModelFileReader::ModelFileReader(const char* path, int32_t errorCode) : errorCode_(errorCode) {
  if (path == nullptr) RaiseError(errorCode_);
  file_ = FileOpen(path, "rb", true);
  if (file_.IsClosed()) RaiseError(errorCode_);
  size_ = FileSize(file_);
}

ModelFileReader::~ModelFileReader() { Close(); }

void ModelFileReader::Close() {
  if (file_.IsOpen()) FileClose(file_);
}

void ModelFileReader::Fail() {
  Close();
  RaiseError(errorCode_);
}

void ModelFileReader::Read(float* out, int64_t count) {
  Require(count >= 0 && count <= Remaining());
  if (count == 0) return;
  const size_t got = FileReadInt32Array(out, static_cast<size_t>(count), file_);
  Require(got == static_cast<size_t>(count));
  position_ += count * 4;
}

void ModelFileReader::Skip(int64_t count) {
  Require(count >= 0 && count <= Remaining());
  if (count == 0) return;
  const int64_t target = position_ + count * 4;
  Require(FileSeek(file_, static_cast<long>(target), SEEK_SET) == 0);
  position_ = target;
}

float ModelFileReader::Value() {
  float value;
  Read(&value, 1);
  return value;
}

int32_t ModelFileReader::Integer() {
  const float value = Value();
  // The cast is undefined for NaN, infinity or values beyond int32, hence the test first; 2.9
  // becomes 2 and -2.9 becomes -2.
  Require(std::isfinite(value) && value > -2147483648.0f && value < 2147483648.0f);
  return static_cast<int32_t>(value);
}

int32_t ModelFileReader::Count() {
  const int32_t value = Integer();
  // Remaining is taken after the count itself was consumed: in a file of 5 values, a count read
  // first may be 4 at most.
  Require(value >= 0 && value <= Remaining());
  return value;
}

int64_t ModelFileReader::TableSize(int64_t e0, int64_t e1, int64_t e2, int64_t e3, int64_t e4,
                                   int64_t e5) {
  const int64_t left = Remaining();
  int64_t product = 1;
  for (int64_t e : {e0, e1, e2, e3, e4, e5}) {
    Require(e >= 0);
    if (e == 0) return 0;
    Require(e <= left);
    product *= e;
    // With 1000 values left, extents 50 and 30 each pass alone, but their product 1500 fails here.
    Require(product <= left);
  }
  return product;
}

void ModelFileReader::ReadTable(QVFloatArray6D& table, int32_t e0, int32_t e1, int32_t e2,
                                int32_t e3, int32_t e4, int32_t e5) {
  const int64_t size = TableSize(e0, e1, e2, e3, e4, e5);
  table.Resize(e0, e1, e2, e3, e4, e5);
  Read(table.Data(), size);
}

void ModelFileReader::SkipTable(int32_t e0, int32_t e1, int32_t e2, int32_t e3, int32_t e4,
                                int32_t e5) {
  Skip(TableSize(e0, e1, e2, e3, e4, e5));
}

void ModelFileReader::ReadVector(QVFloatVector& vector, int32_t count) {
  Require(count >= 0 && count <= Remaining());
  vector.Resize(count, false);
  // A vector that did not reach the requested size is reported as lack of memory, not with
  // errorCode_.
  if (vector.count != count) {
    Close();
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  Read(vector.data, count);
}

void ModelFileReader::ReadMatrix(QV_MATRIX& matrix) {
  const int32_t rows = Count();
  const int32_t cols = Count();
  const int64_t size = TableSize(rows, cols);
  QVFloatArray6D staged;
  if (size > 0) {
    staged.Resize(rows, cols, 1, 1, 1, 1);
    Read(staged.Data(), size);
  }
  // The target is resized after the staged values have been read, so a short file leaves matrix as
  // it was.
  matrix.Resize(rows, cols, false);
  if (matrix.Rows() != rows || matrix.Cols() != cols) {
    Close();
    RaiseError(ZEP_ERR_NO_MEMORY);
  }
  for (int32_t r = 0; r < rows; ++r) {
    // The file stores columns one after another: in a 2 x 3 matrix, element (1, 2) lies at 1 + 2 *
    // 2 = 5.
    for (int32_t c = 0; c < cols; ++c) matrix(r, c) = staged.Data()[r + rows * c];
  }
}

void ModelFileReader::SkipMatrix() {
  const int32_t rows = Count();
  const int32_t cols = Count();
  Skip(TableSize(rows, cols));
}
