// QV3D_RBFFPMorph: a smooth warp of homogeneous point rows. Given centres C
// and their targets T (n x d each), the displacement of the centres is
// interpolated by radial functions plus an affine part, and any other point
// is moved by it. Image points (d = 3, rows x, y, 1) use the thin-plate
// kernel (r + e)^2 ln (r + e)^2, head points (d = 4, rows x, y, z, 1) the
// linear kernel r; distances are taken over the first d - 1 columns.
//
// Calling order: SetCentres (or SetCentresWeighted), BuildKernel,
// SolveTargets, then any number of Evaluate calls; further targets reuse the
// inverted system. Every refusal raises 44.
#pragma once

#include "arraylib/mw_array.h"
#include "foundation/morph.h"
#include "reconstruction/point_set.h"

class QV3D_RBFFPMorph : public QV_MORPH {
 public:
  QV3D_RBFFPMorph();
  ~QV3D_RBFFPMorph() override;

  // Head points as n x 3 matrices (further columns ignored), each given a
  // homogeneous column of ones.
  void Fit(const QV_MATRIX& source, const QV_MATRIX& target) override;
  void BuildSystem(const QV_MATRIX& points) override;
  void SetSourcePoints(const QV_MATRIX& points) override;
  void SolveCoefficients(const QV_MATRIX& target) override;
  void MapPoint(float x, float y, float z, float* outX, float* outY, float* outZ) const override;
  int GetDataSize() const override { return 0; }

  // Starts a new fit on the centres with unit equation weights.
  void SetCentres(const _mwArray& C);
  // As SetCentres with the equation of centre i weighted by w(i); w must
  // hold one weight per centre.
  void SetCentresWeighted(const _mwArray& C, const _mwArray& w);
  // Builds and inverts the system on the kernel sites X (the centres, or
  // their first m rows): X needs the centres' width and m <= n.
  void BuildKernel(const _mwArray& X);
  // Solves for the targets, one row per centre in the centres' order, of
  // the centres' width.
  void SolveTargets(const _mwArray& T);
  // out = the morphed rows of P (the centres' width), last column 1.
  void Evaluate(const _mwArray& P, _mwArray& out) const;

  QV3D_PSet targets;
  QV3D_PSet centres;
  QV3D_PSet kernelSites;
  _mwArray inverseSystem;  // (m + d) x (n + d)
  _mwArray coefficients;   // (m + d) x (d - 1)
  _mwArray rowWeights;     // (n + d) x (n + d), diagonal
};
