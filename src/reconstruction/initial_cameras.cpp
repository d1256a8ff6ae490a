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

// T: the template centred and divided by the "FT"-"FB" height. The
// template keeps its own axes: it is modelled upright and facing +z, and
// the photos are taken level, so its y axis is the photos' up direction and
// its z axis the front camera's. (Turning it so that "FB" to "S8" points
// along +y would assume that the chin-to-nasion line stands square to the
// front camera; a head whose line leans back pitches every camera by the
// lean and shears the reconstruction: 10 to 13 degrees on the synthetic
// heads, where it doubled the 3D error.)
Mat44 TemplateNormalisation(const ReferenceRows& f) {
  f.Require({kTop, kBottom, kWidthA, kWidthB, kDepthA, kDepthB});
  const double s = f.At(kTop, 1) - f.At(kBottom, 1);
  RequireHeight(s);
  const double centre[3] = {(f.At(kWidthA, 0) + f.At(kWidthB, 0)) / 2, (f.At(kTop, 1) + f.At(kBottom, 1)) / 2,
                            (f.At(kDepthA, 2) + f.At(kDepthB, 2)) / 2};
  Mat44 t;
  for (int i = 0; i < 3; ++i) {
    t.m[i][i] = 1 / s;
    t.m[i][3] = -centre[i] / s;
  }
  t.m[3][3] = 1;
  return t;
}

// The unit direction in which a view sees the template's a -> b, through
// the view's axis projection.
void TemplateDirection(const ReferenceRows& f, int a, int b, const double axis[3][4], double* t1,
                       double* t2) {
  f.Require({a, b});
  double d[2] = {};
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 3; ++k) d[i] += axis[i][k] * (f.At(b, k) - f.At(a, k));
  }
  UnitDirection(d[0], d[1], t1, t2);
}

// N^-1 of a view: its rotation turning the photo's a -> b into the
// direction (t1, t2) in which the level view sees the template's a -> b
// (undoing the camera's roll), its height and its centre, as the 3 x 3 map
// from the normalised image frame to pixels.
void ViewDenormalisation(const ReferenceRows& f, int a, int b, int u, int v, double t1, double t2,
                         double out[3][3]) {
  double d1 = 0, d2 = 0;
  UnitDirection(f.At(b, 0) - f.At(a, 0), f.At(b, 1) - f.At(a, 1), &d1, &d2);
  // The rotation taking (d1, d2) to (t1, t2): [c -r; r c].
  const double c = d1 * t1 + d2 * t2, r = d1 * t2 - d2 * t1;
  auto x = [&](int i) { return c * f.At(i, 0) - r * f.At(i, 1); };
  auto y = [&](int i) { return r * f.At(i, 0) + c * f.At(i, 1); };
  const double s = y(kBottom) - y(kTop);
  RequireHeight(s);
  const double c1 = (x(u) + x(v)) / 2, c2 = (y(kTop) + y(kBottom)) / 2;
  const double et[3][3] = {{c, r, 0}, {-r, c, 0}, {0, 0, 1}};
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
  const ReferenceRows model(templatePoints, references);
  const Mat44 t = TemplateNormalisation(model);
  TickProgress(1);
  double t1 = 0, t2 = 0;

  const ReferenceRows front(views[1].points, references);
  front.Require({kTop, kBottom, kDownB, kWidthA, kWidthB});
  double nInv[3][3];
  TemplateDirection(model, kDownB, kDownA, kFrontAxis, &t1, &t2);
  ViewDenormalisation(front, kDownB, kDownA, kWidthA, kWidthB, t1, t2, nInv);
  cameras[1].SetMatrix(ComposeCamera(nInv, kFrontAxis, t));
  TickProgress(1);

  const uint32_t viewSet = flags & head_rec_flags::kViewSet;
  if (viewSet == head_rec_flags::kBothProfiles) {
    const ReferenceRows right(views[0].points, references);
    right.Require({kTop, kBottom, kDownB, kChin, kDepthA, kDepthB});
    TemplateDirection(model, kDownB, kChin, kRightAxis, &t1, &t2);
    ViewDenormalisation(right, kDownB, kChin, kDepthA, kDepthB, t1, t2, nInv);
    cameras[0].SetMatrix(ComposeCamera(nInv, kRightAxis, t));
    TickProgress(1);
    const ReferenceRows left(views[2].points, references);
    left.Require({kTop, kBottom, kDownB, kChin, kDepthA, kDepthB});
    TemplateDirection(model, kDownB, kChin, kLeftAxis, &t1, &t2);
    ViewDenormalisation(left, kDownB, kChin, kDepthA, kDepthB, t1, t2, nInv);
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
