/*
 * Measures the turn and size of a point set against a target shape by one similarity alignment,
 * and compares two such measurements.
 */
#include "modeltrain/contour_fit_statistics.h"

#include <cmath>

#include "shapemodel/similarity_alignment.h"

namespace modeltrain {

bool StatisticsAgainst(const QVFloatVector& targetX, const QVFloatVector& targetY,
                       const std::vector<double>& x, const std::vector<double>& y,
                       FitStatistics* out) {
  const size_t n = x.size();
  // An empty set would divide by zero in the means below; returning here also comes before *out is
  // touched.
  if (n == 0 || y.size() != n || static_cast<size_t>(targetX.count) != n ||
      static_cast<size_t>(targetY.count) != n) {
    return false;
  }
  double meanX = 0, meanY = 0;
  for (size_t i = 0; i < n; ++i) {
    meanX += x[i];
    meanY += y[i];
  }
  meanX /= static_cast<double>(n);
  meanY /= static_cast<double>(n);
  const int32_t count = static_cast<int32_t>(n);
  QVFloatVector cx(count, false), cy(count, false), w(count, false);
  for (int32_t i = 0; i < count; ++i) {
    cx.data[i] = static_cast<float>(x[static_cast<size_t>(i)] - meanX);
    cy.data[i] = static_cast<float>(y[static_cast<size_t>(i)] - meanY);
    w.data[i] = 1.0f;
  }
  const SimilarityPose pose = AlignSimilarity(targetX, targetY, cx, cy, w);
  out->angle = pose.angle;
  out->scale = pose.scale;
  // Scales of 1.2 and 0.8 both give 0.2; only out->scale still tells larger from smaller.
  out->scaleError = std::fabs(1.0f - pose.scale);
  return true;
}

// A difference equal to the limit already fails, so a limit of 0 matches nothing.
bool StatisticsMatchTruth(const FitStatistics& fit, const FitStatistics& truth, float limit) {
  return std::fabs(fit.angle - truth.angle) < limit &&
         std::fabs(fit.scaleError - truth.scaleError) < limit;
}

}  // namespace modeltrain
