/*
 * Measures how far shapes lie from a model trained without them and scales the model's eigenvalues
 * to reach them. WidenToHeldOutShapes takes the largest norm from LeaveOneOutNorms, which trains a
 * section for each left-out shape and measures that shape with ParameterNorm.
 */
#include "modeltrain/held_out_spread.h"

#include <algorithm>
#include <cmath>

#include "shapemodel/model_sections.h"

namespace modeltrain {

int UsedModeCount(const std::vector<float>& eigenvalues, float varianceFraction) {
  return ::UsedModeCount(eigenvalues.data(), static_cast<int32_t>(eigenvalues.size()),
                         varianceFraction);
}

double ParameterNorm(const ShapeSectionData& section, const std::vector<float>& shape, int modes) {
  const size_t coords = section.mean.size();
  const size_t n = coords / 2;
  const std::vector<float>& mean = section.mean;
  // Least-squares similarity of the centred shape onto the centred mean.
  double sx = 0, sy = 0, mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) {
    sx += shape[i];
    sy += shape[n + i];
    mx += mean[i];
    my += mean[n + i];
  }
  sx /= n;
  sy /= n;
  mx /= n;
  my /= n;
  // a / q and b / q are the scale times the cosine and sine of the best rotation. A mean that is
  // the shape doubled without a turn gives 2 and 0.
  double a = 0, b = 0, q = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = shape[i] - sx, y = shape[n + i] - sy;
    const double u = mean[i] - mx, v = mean[n + i] - my;
    a += x * u + y * v;
    b += x * v - y * u;
    q += x * x + y * y;
  }
  // A shape whose points all coincide has no scale to fit and counts as norm 0.
  if (!(q > 0)) return 0;
  a /= q;
  b /= q;
  std::vector<double> d(coords);
  for (size_t i = 0; i < n; ++i) {
    const double x = shape[i] - sx, y = shape[n + i] - sy;
    d[i] = a * x - b * y + mx - mean[i];
    d[n + i] = b * x + a * y + my - mean[n + i];
  }
  const int used = std::min(modes, section.Modes());
  double sum = 0;
  for (int k = 0; k < used; ++k) {
    double p = 0;
    for (size_t i = 0; i < coords; ++i) {
      // Each eigenvector is a run of coords values, x's then y's like the difference d.
      p += section.eigenvectors[static_cast<size_t>(k) * coords + i] * d[i];
    }
    sum += p * p / section.eigenvalues[static_cast<size_t>(k)];
  }
  return std::sqrt(sum);
}

bool LeaveOneOutNorms(const std::vector<std::vector<float>>& shapes, float varianceFraction,
                      std::vector<double>* norms, std::string* error) {
  norms->clear();
  for (size_t left = 0; left < shapes.size(); ++left) {
    std::vector<std::vector<float>> others;
    for (size_t e = 0; e < shapes.size(); ++e) {
      if (e != left) others.push_back(shapes[e]);
    }
    ShapeSectionData section;
    if (!TrainShapeSection(others, &section, error)) return false;
    // The mode count comes from the section trained without this shape, so it can differ between
    // rounds.
    norms->push_back(ParameterNorm(section, shapes[left],
                                   UsedModeCount(section.eigenvalues, varianceFraction)));
  }
  return true;
}

double WidenToHeldOutShapes(const std::vector<std::vector<float>>& shapes, float varianceFraction,
                            float limit, ShapeSectionData* section, std::string* error) {
  std::vector<double> norms;
  if (!LeaveOneOutNorms(shapes, varianceFraction, &norms, error)) return 0;
  double largest = 0;
  for (double v : norms) largest = std::max(largest, v);
  // The norm falls with the root of the eigenvalues, hence the square: a norm of 4.5 against a
  // limit of 3 gives 2.25, which brings it to 3.
  const double factor = largest > limit ? (largest / limit) * (largest / limit) : 1.0;
  for (float& e : section->eigenvalues) e = static_cast<float>(e * factor);
  return factor;
}

}  // namespace modeltrain
