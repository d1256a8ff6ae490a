// QV_RADIALBASIS: interpolating radial-basis morph with the kernel exp(-r/32)
// plus an affine part. For each axis a:
//
//   f_a(p) = p_a + sum_j K(p, c_j) weights(j, a)
//                + affine(a, 0) x + affine(a, 1) y + affine(a, 2) z + affine(a, 3)
//
// where the weights of each axis sum to 0 and are orthogonal to the centres'
// x, y and z coordinates. Fit calls the progress checkpoint (TickProgress(1))
// at its start, at the start and end of BuildSystem (the end follows the
// inversion) and at the start and end of SolveCoefficients; an interrupt of
// the job ends the fit there with CoreException 49.
#pragma once

#include "foundation/morph.h"
#include "foundation/qv_matrix.h"

using RadialBasisKernelFn = float (*)(float x1, float y1, float z1, float x2, float y2,
                                      float z2);

// exp(-0.03125 r) for the distance r between the two points; 1 for points
// whose squared distance is at most 1e-6.
float RadialBasisKernel(float x1, float y1, float z1, float x2, float y2, float z2);

class QV_RADIALBASIS : public QV_MORPH {
 public:
  QV_RADIALBASIS();
  ~QV_RADIALBASIS() override;

  // TickProgress(1), then BuildSystem(source), SetSourcePoints(source),
  // SolveCoefficients(target) through the virtual slots.
  void Fit(const QV_MATRIX& source, const QV_MATRIX& target) override;
  // The (n + 4)-square interpolation system over the n points and its
  // pseudo-inverse (QV_MATRIX::Invert).
  void BuildSystem(const QV_MATRIX& points) override;
  // centres = a copy of the points.
  void SetSourcePoints(const QV_MATRIX& points) override;
  // Weights and affine part for the target points. BuildSystem must have run
  // over the points that SetSourcePoints stored, and the target must have as
  // many rows.
  void SolveCoefficients(const QV_MATRIX& target) override;
  // A morph that was never fitted maps every point onto itself.
  void MapPoint(float x, float y, float z, float* outX, float* outY,
                float* outZ) const override;
  // Sum of QV_MATRIX::ByteSize of the five matrices.
  int GetDataSize() const override;

  const QV_MATRIX& Centres() const { return centres_; }
  const QV_MATRIX& System() const { return system_; }
  const QV_MATRIX& Inverse() const { return inverse_; }
  const QV_MATRIX& Weights() const { return weights_; }
  const QV_MATRIX& Affine() const { return affine_; }

 private:
  QV_MATRIX centres_;  // n x 3
  QV_MATRIX system_;   // (n + 4) x (n + 4)
  QV_MATRIX inverse_;  // (n + 4) x (n + 4)
  QV_MATRIX weights_;  // n x 3: kernel weight of each centre for x, y, z
  QV_MATRIX affine_;   // 3 x 4: row a = coefficients of x, y, z and 1 for axis a
  RadialBasisKernelFn kernel_;
};
