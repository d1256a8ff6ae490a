/*
 * Doubles each shape once, then writes the same doubled values in two forms: the coordinate matrix
 * and, after it, the polylines resampled from them. The polylines of the first list are written
 * for all shapes before those of the second list begin.
 */
#include "modeltrain/side_example_set.h"

#include "modeltrain/model_file_writer.h"
#include "modeltrain/side_models.h"
#include "shapemodel/shape_model_search.h"

namespace modeltrain {

const std::vector<int>& SideExampleFirstPoints() {
  static const std::vector<int> points = {6, 7, 8, 9, 0, 10, 11, 87, 88, 89, 90, 12};
  return points;
}

const std::vector<int>& SideExampleSecondPoints() {
  static const std::vector<int> points = {6,  7,  8,  9,  0,  10, 11, 87, 88, 89, 90, 45,
                                          12, 13, 35, 14, 44, 15, 16, 17, 18, 46, 1};
  return points;
}

namespace {

// The polyline of the listed points of a (doubled) shape, resampled.
void PutPolyline(ModelFileWriter& out, const QVFloatVector& shape, const std::vector<int>& points) {
  ZEPShapeModelSearch resampler;
  // The resampler takes point numbers as floats in a vector, so the list is converted; its order
  // is the order in which the line is traced.
  QVFloatVector indices(static_cast<int32_t>(points.size()), false);
  for (size_t i = 0; i < points.size(); ++i) indices.data[i] = static_cast<float>(points[i]);
  QV_MATRIX polyline;
  resampler.ResampleSelectedPoints(shape, polyline, indices, kSideOutlineSamples);
  out.PutCount(static_cast<size_t>(polyline.Rows()));
  out.PutCount(2);
  for (int32_t column = 0; column < 2; ++column) {
    for (int32_t row = 0; row < polyline.Rows(); ++row) out.Put(polyline(row, column));
  }
}

}  // namespace

std::vector<uint8_t> SideExampleSetBytes(const std::vector<std::vector<float>>& shapes) {
  const size_t n = shapes.size();
  // Each shape must be as long as the first, as d values are read from it. An empty list writes
  // just two zero counts.
  const size_t d = n > 0 ? shapes[0].size() : 0;
  std::vector<QVFloatVector> doubled(n);
  for (size_t e = 0; e < n; ++e) {
    doubled[e].Resize(static_cast<int32_t>(d), false);
    for (size_t i = 0; i < d; ++i) doubled[e].data[i] = 2.0f * shapes[e][i];
  }
  ModelFileWriter out;
  out.PutCount(n);
  out.PutCount(d);
  // The example number runs fastest: with 3 examples, the first three values are coordinate 0 of
  // each.
  for (size_t j = 0; j < d; ++j) {
    for (size_t e = 0; e < n; ++e) out.Put(doubled[e].data[j]);
  }
  for (const QVFloatVector& shape : doubled) PutPolyline(out, shape, SideExampleFirstPoints());
  for (const QVFloatVector& shape : doubled) PutPolyline(out, shape, SideExampleSecondPoints());
  return out.Bytes();
}

}  // namespace modeltrain
