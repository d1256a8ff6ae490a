/*
 * Reads one example-set file in file order: the two counts, the example table, then the two runs
 * of matrices. The table goes through a staging array because its storage order differs from the
 * matrix indexing, and both matrix arrays stay with local owners until the last read has
 * succeeded.
 */
#include "shapemodel/example_set.h"

#include "foundation/error_model.h"
#include "foundation/float_array_6d.h"
#include "foundation/small_block_pool.h"
#include "shapemodel/model_file_reader.h"

namespace {

// Owns an array of matrices until it is handed out.
struct MatrixArray {
  QV_MATRIX* matrices = nullptr;
  ~MatrixArray() { delete[] matrices; }
  QV_MATRIX* Release() {
    QV_MATRIX* out = matrices;
    matrices = nullptr;
    return out;
  }
};

}  // namespace

void ReadExampleSet(const char* path, QV_MATRIX& examples, QV_MATRIX** first, QV_MATRIX** second) {
  *first = nullptr;
  *second = nullptr;
  ModelFileReader reader(path, ZEP_ERR_MODEL_VERSION);
  const int32_t n = reader.Count();
  const int32_t d = reader.Count();
  const int64_t size = reader.TableSize(n, d);
  // Every example needs at least its two matrix headers.
  reader.Require(int64_t{n} * 4 <= reader.Remaining());
  QVFloatArray6D staged;
  staged.Resize(n, d, 1, 1, 1, 1);
  reader.Read(staged.Data(), size);
  examples.Resize(n, d, false);
  reader.Require(examples.Rows() == n && examples.Cols() == d);
  for (int32_t i = 0; i < n; ++i) {
    // The first index runs fastest in the staged table. With n = 3, example 1 has its coordinate 1
    // at 1 + 3 * 1 = 4. The 64-bit product keeps large tables from overflowing.
    for (int32_t j = 0; j < d; ++j) examples(i, j) = staged.Data()[i + int64_t{n} * j];
  }
  // These owners delete both arrays if a later read raises an error, so Release must stay after
  // the last ReadMatrix call.
  MatrixArray a, b;
  if (n > 0) {
    a.matrices = PoolNewObjects<QV_MATRIX>(static_cast<size_t>(n));
    b.matrices = PoolNewObjects<QV_MATRIX>(static_cast<size_t>(n));
    if (a.matrices == nullptr || b.matrices == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  }
  for (int32_t i = 0; i < n; ++i) reader.ReadMatrix(a.matrices[i]);
  for (int32_t i = 0; i < n; ++i) reader.ReadMatrix(b.matrices[i]);
  *first = a.Release();
  *second = b.Release();
}
