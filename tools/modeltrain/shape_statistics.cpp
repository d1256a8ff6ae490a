/*
 * Builds a statistical shape model from example outlines: a mean shape and its main modes of
 * variation. TrainShapeSection aligns the examples to a common mean over several rounds, moves
 * that mean to the examples' average pose, aligns them once more and decomposes their covariance.
 * The helpers convert between flat vectors, x's before y's, and the separate coordinate vectors
 * that the alignment takes. KeepLeadingModes can shorten the finished section, which relies on the
 * modes being stored strongest first.
 */
#include "modeltrain/shape_statistics.h"

#include <cmath>

#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"
#include "shapemodel/similarity_alignment.h"

namespace modeltrain {

namespace {

// A fixed number of rounds, with no test for convergence.
constexpr int kProcrustesRounds = 8;

// The first half of the shape holds the x's and the second half the y's, so point i is split over
// entries i and n + i. FromVectors reverses this.
void ToVectors(const std::vector<float>& shape, QVFloatVector& x, QVFloatVector& y) {
  const int32_t n = static_cast<int32_t>(shape.size() / 2);
  x.Resize(n, false);
  y.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    x.data[i] = shape[static_cast<size_t>(i)];
    y.data[i] = shape[static_cast<size_t>(n + i)];
  }
}

std::vector<float> FromVectors(const QVFloatVector& x, const QVFloatVector& y) {
  std::vector<float> shape(static_cast<size_t>(2 * x.count));
  for (int32_t i = 0; i < x.count; ++i) {
    shape[static_cast<size_t>(i)] = x.data[i];
    shape[static_cast<size_t>(x.count + i)] = y.data[i];
  }
  return shape;
}

// The shape moved onto the target by the unit-weight similarity alignment;
// the pose when wanted.
std::vector<float> Aligned(const std::vector<float>& target, const std::vector<float>& shape,
                           SimilarityPose* pose = nullptr) {
  // The alignment moves mx and my in place, which is why they are returned as the result, while
  // the target stays as it is.
  QVFloatVector tx, ty, mx, my;
  ToVectors(target, tx, ty);
  ToVectors(shape, mx, my);
  QVFloatVector weights(tx.count, false);
  weights.Fill(1.0f);
  const SimilarityPose p = AlignSimilarity(tx, ty, mx, my, weights);
  if (pose != nullptr) *pose = p;
  return FromVectors(mx, my);
}

// Needs at least one shape and equal sizes, since the first one sets the length of the sums.
// TrainShapeSection checks both before calling.
std::vector<float> MeanOf(const std::vector<std::vector<float>>& shapes) {
  std::vector<double> sum(shapes[0].size(), 0.0);
  for (const std::vector<float>& s : shapes) {
    for (size_t i = 0; i < s.size(); ++i) sum[i] += s[i];
  }
  std::vector<float> mean(sum.size());
  for (size_t i = 0; i < sum.size(); ++i) mean[i] = static_cast<float>(sum[i] / shapes.size());
  return mean;
}

}  // namespace

bool TrainShapeSection(const std::vector<std::vector<float>>& shapes, ShapeSectionData* out,
                       std::string* error) {
  if (shapes.size() < 3) {
    *error = "a shape section needs at least 3 examples";
    return false;
  }
  const size_t coords = shapes[0].size();
  for (const std::vector<float>& s : shapes) {
    if (s.size() != coords || coords < 4 || coords % 2 != 0) {
      *error = "example shapes of unequal or odd sizes";
      return false;
    }
  }
  // Generalised Procrustes: every example onto the running mean, the mean
  // kept in the pose of the first example (the first reference).
  const std::vector<float> reference = shapes[0];
  std::vector<float> mean = reference;
  std::vector<std::vector<float>> aligned(shapes.size());
  for (int round = 0; round < kProcrustesRounds; ++round) {
    for (size_t e = 0; e < shapes.size(); ++e) aligned[e] = Aligned(mean, shapes[e]);
    // Averaging aligned shapes can change size and position a little. Bringing the mean back onto
    // the fixed reference keeps such changes from adding up over the rounds.
    mean = Aligned(reference, MeanOf(aligned));
  }
  // The mean at the examples' average pose, its centroid at the origin
  // first, so that each pose's translation is that example's centroid.
  const size_t n = coords / 2;
  double cx = 0, cy = 0;
  for (size_t i = 0; i < n; ++i) {
    cx += mean[i];
    cy += mean[n + i];
  }
  for (size_t i = 0; i < n; ++i) {
    mean[i] = static_cast<float>(mean[i] - cx / n);
    mean[n + i] = static_cast<float>(mean[n + i] - cy / n);
  }
  double scale = 0, angle = 0, tx = 0, ty = 0;
  for (const std::vector<float>& s : shapes) {
    SimilarityPose pose;
    // Here the roles are swapped: the mean is moved onto the example, and only the pose is used.
    // The poses are averaged term by term, angles included, so the examples' angles should lie
    // close together and not on both sides of a full turn.
    Aligned(s, mean, &pose);
    scale += pose.scale;
    angle += pose.angle;
    tx += pose.tx;
    ty += pose.ty;
  }
  const double count = static_cast<double>(shapes.size());
  scale /= count;
  angle /= count;
  tx /= count;
  ty /= count;
  std::vector<float> placed(coords);
  // Rotation and scale in one step: with scale 2 and a quarter turn, c = 0 and s = 2, so the
  // centred point (1, 0) lands on (tx, 2 + ty).
  const double c = scale * std::cos(angle), s = scale * std::sin(angle);
  for (size_t i = 0; i < n; ++i) {
    placed[i] = static_cast<float>(c * mean[i] - s * mean[n + i] + tx);
    placed[n + i] = static_cast<float>(s * mean[i] + c * mean[n + i] + ty);
  }
  for (size_t e = 0; e < shapes.size(); ++e) aligned[e] = Aligned(placed, shapes[e]);
  // The stored mean is that of the newly aligned examples and not the placed shape itself, so that
  // the deviations below sum to zero up to rounding.
  out->mean = MeanOf(aligned);

  // Covariance over n - 1 and its decomposition.
  const int dims = static_cast<int>(coords);
  QV_MATRIX covariance(dims, dims);
  covariance.Zero();
  std::vector<double> centred(coords);
  std::vector<double> sums(coords * coords, 0.0);
  for (const std::vector<float>& a : aligned) {
    for (size_t i = 0; i < coords; ++i) centred[i] = static_cast<double>(a[i]) - out->mean[i];
    for (size_t i = 0; i < coords; ++i) {
      // Only the lower triangle is summed, in double. The loop below mirrors it, so the matrix is
      // exactly symmetric.
      for (size_t j = 0; j <= i; ++j) sums[i * coords + j] += centred[i] * centred[j];
    }
  }
  for (int i = 0; i < dims; ++i) {
    for (int j = 0; j <= i; ++j) {
      const float v = static_cast<float>(sums[static_cast<size_t>(i) * coords + j] / (count - 1.0));
      covariance(i, j) = v;
      covariance(j, i) = v;
    }
  }
  QV_MATRIX u, w, v;
  // For a symmetric matrix without negative eigenvalues the singular values are the eigenvalues,
  // and the columns of u are the eigenvectors.
  if (covariance.SVD(u, w, v) != 1) {
    *error = "the decomposition of the covariance failed";
    return false;
  }
  // Taken as the largest because the singular values are expected in descending order. The break
  // in the loop below rests on the same order.
  const float largest = w(0, 0);
  out->eigenvalues.clear();
  out->eigenvectors.clear();
  if (!(largest > 0.0f)) {
    *error = "the example shapes do not vary";
    return false;
  }
  for (int k = 0; k < dims; ++k) {
    const float lambda = w(k, k);
    // With a largest eigenvalue of 50 the modes end at the first one not above 0.00005. Centring
    // leaves at most one mode fewer than there are examples, so the rest is rounding noise.
    if (!(lambda > 1e-6f * largest)) break;
    // Unit column, its largest component positive (a fixed sign).
    double norm = 0;
    int biggest = 0;
    for (int i = 0; i < dims; ++i) {
      norm += static_cast<double>(u(i, k)) * u(i, k);
      if (std::fabs(u(i, k)) > std::fabs(u(biggest, k))) biggest = i;
    }
    // An eigenvector is only defined up to its sign. The column (0.6, -0.8) has its largest
    // component negative and is stored as (-0.6, 0.8), so the sign does not hang on the
    // decomposition.
    const double factor = (u(biggest, k) < 0 ? -1.0 : 1.0) / std::sqrt(norm);
    out->eigenvalues.push_back(lambda);
    for (int i = 0; i < dims; ++i) {
      out->eigenvectors.push_back(static_cast<float>(u(i, k) * factor));
    }
  }
  return true;
}

void KeepLeadingModes(int count, ShapeSectionData* section) {
  if (count < 0 || count >= section->Modes()) return;
  section->eigenvalues.resize(static_cast<size_t>(count));
  // The modes lie one after another, so cutting the tail removes whole modes: 2 modes of 10
  // coordinates keep the first 20 values.
  section->eigenvectors.resize(static_cast<size_t>(count) * section->mean.size());
}

}  // namespace modeltrain
