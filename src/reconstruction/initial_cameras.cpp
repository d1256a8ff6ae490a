// Initial cameras: closed-form scaled-orthographic cameras from reference
// points of the template and of the views.
#include <cmath>

#include "foundation/error_model.h"
#include "foundation/job_state.h"
#include "reconstruction/head_rec.h"
#include "reconstruction/index_rows.h"

namespace {

// Positions of the references in the list.
enum Ref { kTop, kBottom, kWidthA, kWidthB, kDepthA, kDepthB, kDownA, kDownB, kEyeR, kEyeL, kChin };
constexpr int kReferenceCount = 11;

struct Mat34 {
  double m[3][4] = {};
};
struct Mat44 {
  double m[4][4] = {};
};

// The reference rows of a table, checked for the references a camera uses.
class ReferenceRows {
 public:
  ReferenceRows(const QV3D_HeadFP& table, const _mwArray& references) : table_(table) {
    for (int i = 0; i < kReferenceCount; ++i) rows_[i] = IndexAt(references, i);
  }
  // Coordinate c of reference i; a row outside the table reads zero.
  double At(int i, int c) const {
    const int r = rows_[i] - 1;
    if (r < 0 || r >= table_.rows || c >= table_.cols) return 0.0;
    return table_.ElementAt(r, c);
  }
  // Every used reference must be a point of the table (non-zero w).
  void Require(std::initializer_list<int> used) const {
    for (const int i : used) {
      if (table_.cols < 3 || At(i, table_.cols - 1) == 0.0) RaiseError(ZEP_ERR_FP_MISMATCH);
    }
  }

 private:
  const QV3D_HeadFP& table_;
  int rows_[kReferenceCount] = {};
};

// (a, b) / |(a, b)|; a direction shorter than 1e-12 raises 44.
void UnitDirection(double a, double b, double* d1, double* d2) {
  const double length = std::sqrt(a * a + b * b);
  if (!(length >= 1e-12)) RaiseError(ZEP_ERR_FP_MISMATCH);
  *d1 = a / length;
  *d2 = b / length;
}

void RequireHeight(double s) {
  if (s == 0.0) RaiseError(ZEP_ERR_ARRAY_DIMENSION);
}

// T: the template turned so that "FB" to "S8" points along +y, centred
// and divided by the "FT"-"FB" height.
Mat44 TemplateNormalisation(const ReferenceRows& f) {
  f.Require({kTop, kBottom, kWidthA, kWidthB, kDepthA, kDepthB, kDownA, kDownB});
  double d1 = 0, d2 = 0;
  UnitDirection(f.At(kDownB, 1) - f.At(kDownA, 1), f.At(kDownB, 2) - f.At(kDownA, 2), &d1, &d2);
  const double e[4][4] = {{1, 0, 0, 0}, {0, d1, d2, 0}, {0, -d2, d1, 0}, {0, 0, 0, 1}};
  auto rotated = [&](int i, int axis) {
    double sum = 0;
    for (int c = 0; c < 4; ++c) sum += e[axis][c] * f.At(i, c);
    return sum;
  };
  const double s = rotated(kTop, 1) - rotated(kBottom, 1);
  RequireHeight(s);
  const double centre[3] = {(rotated(kWidthA, 0) + rotated(kWidthB, 0)) / 2,
                            (rotated(kTop, 1) + rotated(kBottom, 1)) / 2,
                            (rotated(kDepthA, 2) + rotated(kDepthB, 2)) / 2};
  const double shift[4][4] = {{1, 0, 0, -centre[0]},
                              {0, 1, 0, -centre[1]},
                              {0, 0, 1, -centre[2]},
                              {0, 0, 0, s}};
  Mat44 t;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += shift[i][k] * e[k][j];
      t.m[i][j] = sum / s;
    }
  }
  return t;
}

// N^-1 of a view: its rotation turning a -> b into +y, its height and its
// centre, as the 3 x 3 map from the normalised image frame to pixels.
void ViewDenormalisation(const ReferenceRows& f, int a, int b, int u, int v, double out[3][3]) {
  double d1 = 0, d2 = 0;
  UnitDirection(f.At(b, 0) - f.At(a, 0), f.At(b, 1) - f.At(a, 1), &d1, &d2);
  auto x = [&](int i) { return d2 * f.At(i, 0) - d1 * f.At(i, 1); };
  auto y = [&](int i) { return d1 * f.At(i, 0) + d2 * f.At(i, 1); };
  const double s = y(kBottom) - y(kTop);
  RequireHeight(s);
  const double c1 = (x(u) + x(v)) / 2, c2 = (y(kTop) + y(kBottom)) / 2;
  // E' [s 0 c1; 0 s c2; 0 0 1] with E' = [d2 d1 0; -d1 d2 0; 0 0 1].
  const double et[3][3] = {{d2, d1, 0}, {-d1, d2, 0}, {0, 0, 1}};
  const double k[3][3] = {{s, 0, c1}, {0, s, c2}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out[i][j] = 0;
      for (int l = 0; l < 3; ++l) out[i][j] += et[i][l] * k[l][j];
    }
  }
}

// P = Ninv * M * T, M the view's axis projection (3 x 4).
_mwArray ComposeCamera(const double nInv[3][3], const double axis[3][4], const Mat44& t) {
  double mt[3][4] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) mt[i][j] += axis[i][k] * t.m[k][j];
    }
  }
  _mwArray p(3, 4);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += nInv[i][k] * mt[k][j];
      p.SetFloatElement(i, j, static_cast<float>(sum));
    }
  }
  return p;
}

const double kFrontAxis[3][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
const double kRightAxis[3][4] = {{0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
const double kLeftAxis[3][4] = {{0, 0, -1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};

// The front-only side camera: the normalised origin at h, half a pixel per
// template height.
_mwArray SyntheticSideCamera(double h1, double h2, const double axis[3][4], const Mat44& t) {
  const double nInv[3][3] = {{0.5, 0, h1}, {0, 0.5, h2}, {0, 0, 1}};
  return ComposeCamera(nInv, axis, t);
}

}  // namespace

void QV3D_HeadRec::InitialiseCameras(_mwArray references) {
  TickProgress(1);
  if (IndexCount(references) != kReferenceCount) RaiseError(ZEP_ERR_FP_MISMATCH);
  const Mat44 t = TemplateNormalisation(ReferenceRows(templatePoints, references));
  TickProgress(1);

  const ReferenceRows front(views[1].points, references);
  front.Require({kTop, kBottom, kDownB, kWidthA, kWidthB});
  double nInv[3][3];
  ViewDenormalisation(front, kDownB, kDownA, kWidthA, kWidthB, nInv);
  cameras[1].SetMatrix(ComposeCamera(nInv, kFrontAxis, t));
  TickProgress(1);

  const uint32_t viewSet = flags & head_rec_flags::kViewSet;
  if (viewSet == head_rec_flags::kBothProfiles) {
    const ReferenceRows right(views[0].points, references);
    right.Require({kTop, kBottom, kDownB, kChin, kDepthA, kDepthB});
    ViewDenormalisation(right, kDownB, kChin, kDepthA, kDepthB, nInv);
    cameras[0].SetMatrix(ComposeCamera(nInv, kRightAxis, t));
    TickProgress(1);
    const ReferenceRows left(views[2].points, references);
    left.Require({kTop, kBottom, kDownB, kChin, kDepthA, kDepthB});
    ViewDenormalisation(left, kDownB, kChin, kDepthA, kDepthB, nInv);
    cameras[2].SetMatrix(ComposeCamera(nInv, kLeftAxis, t));
  } else if (viewSet == head_rec_flags::kFrontOnly) {
    const ReferenceRows right(views[0].points, references);
    right.Require({kWidthA, kWidthB});
    cameras[0].SetMatrix(SyntheticSideCamera((9 * right.At(kWidthA, 0) + right.At(kWidthB, 0)) / 10,
                                             (9 * right.At(kWidthA, 1) + right.At(kWidthB, 1)) / 10,
                                             kRightAxis, t));
    TickProgress(1);
    const ReferenceRows left(views[2].points, references);
    left.Require({kWidthA, kWidthB});
    cameras[2].SetMatrix(SyntheticSideCamera((left.At(kWidthA, 0) + 9 * left.At(kWidthB, 0)) / 10,
                                             (left.At(kWidthA, 1) + 9 * left.At(kWidthB, 1)) / 10,
                                             kLeftAxis, t));
  }
  TickProgress(1);
}
