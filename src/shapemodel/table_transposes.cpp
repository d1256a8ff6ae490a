// Reorders of the example tables from file order into the order the
// matchers read.
#include "foundation/error_model.h"
#include "shapemodel/shape_model_search.h"

namespace {

// new element at position `to` (indices permuted: new index k = old index
// order[k]) for the first five extents; the old fifth extent is cut to
// keepLevels when that is not negative.
void Permute(QVFloatArray6D& table, const int (&order)[5], int32_t keepLevels) {
  int32_t old[5];
  for (int k = 0; k < 5; ++k) old[k] = table.Extent(k);
  if (table.Extent(5) != 1) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  int32_t cut[5] = {old[0], old[1], old[2], old[3], old[4]};
  if (keepLevels >= 0) {
    if (keepLevels > old[0]) RaiseError(ZEP_ERR_SIZE_MISMATCH);
    cut[0] = keepLevels;
  }
  int32_t extents[5];
  for (int k = 0; k < 5; ++k) extents[k] = cut[order[k]];
  QVFloatArray6D out;
  out.Resize(extents[0], extents[1], extents[2], extents[3], extents[4], 1);
  const float* from = table.Data();
  float* to = out.Data();
  int64_t index[5];
  for (index[4] = 0; index[4] < cut[4]; ++index[4])
    for (index[3] = 0; index[3] < cut[3]; ++index[3])
      for (index[2] = 0; index[2] < cut[2]; ++index[2])
        for (index[1] = 0; index[1] < cut[1]; ++index[1])
          for (index[0] = 0; index[0] < cut[0]; ++index[0]) {
            const int64_t source =
                index[0] + old[0] * (index[1] + old[1] * (index[2] + old[2] * (index[3] + old[3] * index[4])));
            int64_t target = 0;
            for (int k = 4; k >= 0; --k) target = target * extents[k] + index[order[k]];
            to[target] = from[source];
          }
  table.Resize(extents[0], extents[1], extents[2], extents[3], extents[4], 1);
  float* data = table.Data();
  const int64_t total = table.Total();
  for (int64_t i = 0; i < total; ++i) data[i] = to[i];
}

// (level, contour, point, sample, example) -> (sample, example, point, contour, level).
constexpr int kAppearanceOrder[5] = {3, 4, 2, 1, 0};
// (level, example, contour, point, component) -> (component, example, point, contour, level).
constexpr int kJetOrder[5] = {4, 1, 3, 2, 0};

}  // namespace

void ZEPShapeModelSearch::TransposeAppearanceTable() { Permute(profileExamples, kAppearanceOrder, -1); }

void ZEPShapeModelSearch::TransposeAppearanceTableAlt() {
  Permute(profileExamplesB, kAppearanceOrder, -1);
}

void ZEPShapeModelSearch::TransposeJetTables() {
  Permute(jetTableA, kJetOrder, -1);
  Permute(jetTableB, kJetOrder, -1);
}

void ZEPShapeModelSearch::TransposeJetTablesSized(int32_t levels) {
  if (levels < 0) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  Permute(jetTableA, kJetOrder, levels);
  Permute(jetTableB, kJetOrder, levels);
}
