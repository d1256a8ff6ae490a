// One cell of the profile model: the inverse covariances and means of the
// samples of one contour point at one level.
#include <cstdint>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/error_model.h"

namespace {

// Whether indices (a, b, c) and extents below `last` fit the table.
bool CellFits(const QVFloatArray6D& t, int32_t level, int32_t contour, int32_t slot,
              int32_t samples, int32_t e4, int32_t e5) {
  if (level < 0 || contour < 0 || slot < 0) return false;
  // The leading int64_t makes the whole product 64-bit; comparing it with Total() ties the extents
  // to the storage they index.
  const int64_t product = int64_t{t.Extent(0)} * t.Extent(1) * t.Extent(2) * t.Extent(3) *
                          t.Extent(4) * t.Extent(5);
  // The first three are indices and must lie below their extents; samples, e4 and e5 are counts
  // and may equal them.
  return level < t.Extent(0) && contour < t.Extent(1) && slot < t.Extent(2) &&
         samples <= t.Extent(3) && e4 <= t.Extent(4) && e5 <= t.Extent(5) &&
         product <= t.Total();
}

}  // namespace

// Each sample takes four floats of invCovOut and two of meanOut, whatever columns and rows are.
void ZEPColourModelFitter::GetProfileCell(QVFloatVector& invCovOut, QVFloatVector& meanOut,
                                          int32_t columns, int32_t rows, int32_t level,
                                          int32_t contour, int32_t slot,
                                          const QVFloatArray6D& invCovTable,
                                          const QVFloatArray6D& meanTable) const {
  const int32_t samples = sampleCount;
  if (columns < 0 || columns > 2 || rows < 0 || rows > 2 || samples < 0 ||
      int64_t{invCovOut.count} < 4 * int64_t{samples} ||
      int64_t{meanOut.count} < 2 * int64_t{samples}) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  // Nothing to copy: the outputs keep their contents and the tables are not checked. With rows 0
  // alone, the means are still copied.
  if (samples == 0 || columns == 0) return;
  if (!CellFits(invCovTable, level, contour, slot, samples, rows, columns) ||
      !CellFits(meanTable, level, contour, slot, samples, columns, 1)) {
    RaiseError(ZEP_ERR_SIZE_MISMATCH);
  }
  const auto at = [](const QVFloatArray6D& t, int32_t a, int32_t b, int32_t c, int32_t d,
                     int32_t e, int32_t f) {
    // The first index varies fastest: with extents 2 and 3 in front, a = 1, b = 2 and zeros after
    // them give 1 + 2 * 2 = 5.
    const int64_t index =
        a + int64_t{t.Extent(0)} *
                (b + int64_t{t.Extent(1)} *
                         (c + int64_t{t.Extent(2)} *
                                  (d + int64_t{t.Extent(3)} * (e + int64_t{t.Extent(4)} * f))));
    return t.Data()[index];
  };
  for (int32_t i = 0; i < samples; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      for (int32_t k = 0; k < rows; ++k) {
        // The strides stay 4 and 2 for smaller cells, and the unused slots keep their old values.
        // Sample 1, column 1, row 0 goes to 4 + 2 + 0 = 6.
        invCovOut.data[4 * i + 2 * j + k] = at(invCovTable, level, contour, slot, i, k, j);
      }
      meanOut.data[2 * i + j] = at(meanTable, level, contour, slot, i, j, 0);
    }
  }
}
