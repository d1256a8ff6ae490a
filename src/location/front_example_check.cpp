/*
 * Joins the head and feature points into one full face shape, lets the engine compare and correct
 * it against a scaled example set, and splits the result back into the caller's vectors.
 */
#include "location/front_example_check.h"

#include <memory>

#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"
#include "location/front_photo_helpers.h"
#include "shapemodel/example_set.h"
#include "shapemodel/shape_model_search.h"

namespace {

constexpr int32_t kOutlineSamples = 100;
constexpr float kExampleScale = 0.5f;
constexpr float kResidualLimit = 650.0f;

struct MatrixArrayDeleter {
  void operator()(QV_MATRIX* m) const { delete[] m; }
};
using MatrixArray = std::unique_ptr<QV_MATRIX, MatrixArrayDeleter>;

}  // namespace

void SearchWithModelFile(QVFloatVector& featureX, QVFloatVector& featureY, QVFloatVector& headX,
                         QVFloatVector& headY, const QV_Bitmap&, const char* path) {
  QVFloatVector x(kFullFacePoints, true), y(kFullFacePoints, true);
  JoinFaceShapes(featureX, featureY, headX, headY, x, y);
  ShapeSearchHolder holder;
  if (holder.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  QV_MATRIX examples;
  QV_MATRIX* firstRaw = nullptr;
  QV_MATRIX* secondRaw = nullptr;
  ReadExampleSet(path, examples, &firstRaw, &secondRaw);
  // The raw arrays get an owner before the first check, so an exception below still releases them.
  const MatrixArray first(firstRaw);
  const MatrixArray second(secondRaw);
  const int32_t n = examples.Rows();
  if (n < 1 || second == nullptr) RaiseError(ZEP_ERR_MODEL_HEADER);
  // The engine is told to use kOutlineSamples rows, so each example's outline must have that many,
  // with two columns, before scaling starts.
  for (int32_t e = 0; e < n; ++e) {
    if (second.get()[e].Rows() < kOutlineSamples || second.get()[e].Cols() < 2) {
      RaiseError(ZEP_ERR_MODEL_HEADER);
    }
  }
  ScaleExampleSet(examples, first.get(), second.get(), kExampleScale);
  holder.engine->ChooseExampleShape(second.get(), x, y, examples, kResidualLimit, kOutlineSamples);
  // With an internal error set, the caller's four vectors keep their old points.
  if (InternalErrorCode == 0) SplitFaceShapes(featureX, featureY, headX, headY, x, y);
}
