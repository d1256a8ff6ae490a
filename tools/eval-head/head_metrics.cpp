/*
 * Scores a 3D head reconstruction against the truth: point names are sorted into face groups, and
 * point and camera errors are measured after differences of position, rotation and scale are
 * removed. AlignSimilarity fits the transform from one point list to the other, Similarity::Apply
 * carries it out, and Rms and CompareCamera take it as an argument, so the fit comes first and
 * must run from the estimated to the true frame. PlaneRms stands apart and makes its own fit in x
 * and y. Points are paired by index throughout.
 */
#include "head_metrics.h"

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <set>

namespace recon_eval {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

Eigen::Vector3d V(synth::Vec3 p) { return {p.x, p.y, p.z}; }

}  // namespace

// The names are indexed by group number, so their order must match the group constants. The -1
// that GroupOf gives for an unknown name prints as "?".
const char* GroupName(int group) {
  static const char* const names[kGroupCount] = {"midline", "jaw", "eyes", "nose", "mouth", "ears"};
  return group >= 0 && group < kGroupCount ? names[group] : "?";
}

// The order of the tests matters: exact names are tried before the broad prefixes at the end. "S6"
// and "DN3" are caught as nose and "DN21" as mouth, while "S5" or "DN13" falls through to the
// midline.
int GroupOf(const std::string& n) {
  static const std::set<std::string> nose = {"S6",  "S6.5", "S607", "S7",  "S8",  "S8.5",
                                             "DN1", "DN2",  "DN3",  "DN4", "DN5", "DN6",
                                             "DN7", "DN8",  "DN9",  "DN10", "DN11", "DN12"};
  static const std::set<std::string> mouth = {"S9",   "S9.5", "S10",  "S11",  "DN21",
                                              "DN22", "DN23", "DN24", "DN25", "ML", "MR"};
  static const std::set<std::string> midline = {"FT", "FB", "S1", "S2",  "S3",  "S4", "S5",
                                                "S12", "S13", "CHPT", "DCHN", "ADAM"};
  if (StartsWith(n, "EA")) return kEars;
  if (StartsWith(n, "EY") || StartsWith(n, "ER") || StartsWith(n, "EL")) return kEyes;
  // Names starting with "NE" are kept out of the nose and match no later test, so they end as -1.
  if (nose.count(n) > 0 || (StartsWith(n, "N") && !StartsWith(n, "NE"))) return kNose;
  if (mouth.count(n) > 0 || (n.size() >= 2 && n[0] == 'M' && n[1] >= '0' && n[1] <= '9')) {
    return kMouth;
  }
  if (StartsWith(n, "JW") || StartsWith(n, "FR") || StartsWith(n, "FL") || n == "RJMI" ||
      n == "LJMI") {
    return kJaw;
  }
  if (midline.count(n) > 0 || StartsWith(n, "S") || StartsWith(n, "DN")) return kMidline;
  return -1;
}

synth::Vec3 Similarity::Apply(synth::Vec3 p) const {
  const double in[3] = {p.x, p.y, p.z};
  double out[3];
  for (int i = 0; i < 3; ++i) {
    out[i] = scale * (rotation[i][0] * in[0] + rotation[i][1] * in[1] + rotation[i][2] * in[2]);
  }
  return synth::Vec3{out[0], out[1], out[2]} + translation;
}

// Closed-form least-squares fit of to = scale * R * from + t. Fewer than three pairs or unequal
// lengths return a default-constructed Similarity.
Similarity AlignSimilarity(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to) {
  Similarity s;
  const size_t n = from.size();
  if (n < 3 || to.size() != n) return s;
  Eigen::Vector3d mf = Eigen::Vector3d::Zero(), mt = Eigen::Vector3d::Zero();
  for (size_t i = 0; i < n; ++i) {
    mf += V(from[i]);
    mt += V(to[i]);
  }
  mf /= static_cast<double>(n);
  mt /= static_cast<double>(n);
  Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
  double varFrom = 0;
  for (size_t i = 0; i < n; ++i) {
    const Eigen::Vector3d a = V(from[i]) - mf, b = V(to[i]) - mt;
    cov += b * a.transpose();
    varFrom += a.squaredNorm();
  }
  cov /= static_cast<double>(n);
  varFrom /= static_cast<double>(n);
  Eigen::JacobiSVD<Eigen::Matrix3d> svd(cov, Eigen::ComputeFullU | Eigen::ComputeFullV);
  Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
  // A negative determinant means the best orthogonal fit is a mirror image. Flipping the last
  // axis, which has the smallest singular value, gives a proper rotation at the least cost in fit.
  if ((svd.matrixU() * svd.matrixV().transpose()).determinant() < 0) d(2, 2) = -1;
  const Eigen::Matrix3d r = svd.matrixU() * d * svd.matrixV().transpose();
  // If to is from doubled in size, the singular values sum to twice varFrom and c is 2.
  const double c = (svd.singularValues().asDiagonal() * d).trace() / varFrom;
  const Eigen::Vector3d t = mt - c * r * mf;
  s.scale = c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) s.rotation[i][j] = r(i, j);
  }
  s.translation = {t.x(), t.y(), t.z()};
  return s;
}

double Rms(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to,
           const Similarity& s) {
  if (from.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < from.size(); ++i) {
    const synth::Vec3 e = s.Apply(from[i]) - to[i];
    sum += synth::Dot(e, e);
  }
  return std::sqrt(sum / static_cast<double>(from.size()));
}

// Ignores z. One complex factor k holds both scale (its modulus) and rotation (its argument), so a
// mirror image is not fitted away. From (0,0), (1,0) to (0,0), (0,2) gives k = 2i and a residual
// of 0.
double PlaneRms(const std::vector<synth::Vec3>& from, const std::vector<synth::Vec3>& to) {
  const size_t n = from.size();
  if (n < 2) return 0;
  // to = a * from + t in complex numbers x + i y.
  std::complex<double> mf, mt;
  for (size_t i = 0; i < n; ++i) {
    mf += std::complex<double>(from[i].x, from[i].y);
    mt += std::complex<double>(to[i].x, to[i].y);
  }
  mf /= static_cast<double>(n);
  mt /= static_cast<double>(n);
  std::complex<double> num, den;
  for (size_t i = 0; i < n; ++i) {
    const std::complex<double> a = std::complex<double>(from[i].x, from[i].y) - mf;
    const std::complex<double> b = std::complex<double>(to[i].x, to[i].y) - mt;
    num += std::conj(a) * b;
    den += std::conj(a) * a;
  }
  const std::complex<double> k = num / den;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::complex<double> a = std::complex<double>(from[i].x, from[i].y) - mf;
    const std::complex<double> b = std::complex<double>(to[i].x, to[i].y) - mt;
    // std::norm is already the squared modulus, so it is summed without squaring.
    sum += std::norm(k * a - b);
  }
  return std::sqrt(sum / static_cast<double>(n));
}

CameraError CompareCamera(const double estimated[3][4], const double truth[3][4],
                          const Similarity& s) {
  // The estimated camera in world terms: A_w = A_est R' / scale.
  Eigen::Matrix<double, 2, 3> aEst, aTrue;
  Eigen::Matrix3d r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r(i, j) = s.rotation[i][j];
  }
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      aEst(i, j) = estimated[i][j];
      aTrue(i, j) = truth[i][j];
    }
  }
  // s maps estimated points to the world, so the camera needs its inverse: rotate back, then
  // divide by the scale. Translation does not affect the three errors and is left out.
  const Eigen::Matrix<double, 2, 3> aWorld = aEst * r.transpose() / s.scale;
  CameraError e;
  const Eigen::Vector3d dw = aWorld.row(0).transpose().cross(aWorld.row(1).transpose()).normalized();
  const Eigen::Vector3d dt = aTrue.row(0).transpose().cross(aTrue.row(1).transpose()).normalized();
  // The absolute value treats opposite viewing directions as equal, so the angle stays within 0 to
  // 90 degrees. The cap at 1 keeps rounding from pushing acos out of its domain.
  e.angleDegrees = std::acos(std::fmin(1.0, std::fabs(dw.dot(dt)))) * 180.0 / M_PI;
  e.scalePercent = 100.0 * (aWorld.row(0).norm() / aTrue.row(0).norm() - 1.0);
  const Eigen::Vector2d up(aWorld(0, 1), aWorld(1, 1)), upTrue(aTrue(0, 1), aTrue(1, 1));
  // Signed angle from the estimated to the true image of the y axis: (1,0) against (0,1) gives
  // +90.
  e.rollDegrees = std::atan2(up.x() * upTrue.y() - up.y() * upTrue.x(), up.dot(upTrue)) * 180.0 / M_PI;
  return e;
}

}  // namespace recon_eval
