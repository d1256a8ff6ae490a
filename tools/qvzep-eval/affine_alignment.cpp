/*
 * Fits a 3D affine map to point pairs by linear least squares. AlignAffine centres both lists,
 * solves the normal equations for the 3x3 part and derives the translation from the means;
 * AffineMap::Apply then carries single points through the result.
 */
#include "affine_alignment.h"

#include <Eigen/Dense>

namespace qvzep_eval {

synth::Vec3 AffineMap::Apply(synth::Vec3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

bool AlignAffine(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to,
                 AffineMap* map) {
  *map = AffineMap();
  const size_t n = from.size();
  if (n < 4 || to.size() != n) return false;
  // Centred coordinates keep the normal equations well conditioned.
  Eigen::Vector3d mf = Eigen::Vector3d::Zero(), mt = Eigen::Vector3d::Zero();
  for (size_t i = 0; i < n; ++i) {
    mf += Eigen::Vector3d(from[i].x, from[i].y, from[i].z);
    mt += Eigen::Vector3d(to[i].x, to[i].y, to[i].z);
  }
  mf /= static_cast<double>(n);
  mt /= static_cast<double>(n);
  Eigen::MatrixXd a(n, 3), b(n, 3);
  for (size_t i = 0; i < n; ++i) {
    a.row(static_cast<Eigen::Index>(i)) = Eigen::Vector3d(from[i].x, from[i].y, from[i].z) - mf;
    b.row(static_cast<Eigen::Index>(i)) = Eigen::Vector3d(to[i].x, to[i].y, to[i].z) - mt;
  }
  const Eigen::Matrix3d normal = a.transpose() * a;
  Eigen::FullPivLU<Eigen::Matrix3d> lu(normal);
  // The normal matrix holds squared spreads, so a relative pivot limit of 1e-12 treats points as
  // coplanar when their thickness is roughly a millionth of their extent.
  lu.setThreshold(1e-12);
  if (lu.rank() < 3) return false;
  // to - mt = linear (from - mf): linear^T = normal^-1 a^T b.
  const Eigen::Matrix3d linear = lu.solve(a.transpose() * b).transpose();
  // Makes the mean of `from` land on the mean of `to`.
  const Eigen::Vector3d shift = mt - linear * mf;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) map->m[r][c] = linear(r, c);
    map->m[r][3] = shift(r);
  }
  return true;
}

}  // namespace qvzep_eval
