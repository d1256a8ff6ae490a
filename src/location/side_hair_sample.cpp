/*
 * Cuts the hair patch out of the normalised side image and measures its median colours. Both
 * builders get their control points from Region, which places a box between the ear, the forehead
 * points and slot 13, and then fit a warp from patch to image coordinates. Sampling the image once
 * per patch pixel leaves no holes in the patch. The medians are taken from a finished patch, so a
 * builder has to run before RegionColourHistograms.
 */
#include "location/side_hair_sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "colourmodel/colour_model_fitter.h"
#include "foundation/bitmap.h"
#include "foundation/error_model.h"
#include "foundation/float_vector.h"
#include "foundation/qv_matrix.h"
#include "shapemodel/shape_model_search.h"

namespace {

struct Point {
  float x;
  float y;
};

float Length(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

// from + trunc((toward - from) step / |toward - from|) per coordinate;
// a zero distance raises ZEP_ERR_SIDE_LAYOUT.
Point StepToward(Point from, Point toward, float step) {
  // From (100, 100) toward (40, 20) the distance is 100, so a step of 5 moves by (-3, -4) to (97,
  // 96). The negated test below also refuses a distance that is not a number.
  const float d = Length(toward.x - from.x, toward.y - from.y);
  if (!(d > 0.0f)) RaiseError(ZEP_ERR_SIDE_LAYOUT);
  return {from.x + std::trunc((toward.x - from.x) * step / d),
          from.y + std::trunc((toward.y - from.y) * step / d)};
}

// Selects the turned corner assignment in both builders. The comparison needs a valid, terminated
// string.
bool FlippedCorners(const char* hairId) {
  return std::strcmp(hairId, "HTUC") == 0 || std::strcmp(hairId, "HFDJ") == 0 ||
         std::strcmp(hairId, "HBUN") == 0;
}

// The corners of the hair region shared by both builders.
struct HairRegion {
  Point s3;      // S3 moved toward P0
  Point ft;      // FT moved toward P0
  Point low;     // (hi, bottom)
  Point corner;  // (lo, top) or the point toward slot 13
  int32_t lo;
  int32_t top;
};

// Computes the margins, moves S3 and FT toward P0 by them, and spans the box from the moved
// points. P0 lies 17 pixels left of the ear and 22 above the eye.
HairRegion Region(const HairPatchPoints& p, float factor, float constant) {
  const Point p0{static_cast<float>(p.earX - 17), static_cast<float>(p.eyeY - 22)};
  const Point s3{static_cast<float>(p.s3X), static_cast<float>(p.s3Y)};
  const Point ft{static_cast<float>(p.ftX), static_cast<float>(p.ftY)};
  // In the automatic case the margin grows with the head: factor 0.08, constant 5 and a distance
  // of 200 give 21 pixels, against 5 otherwise.
  const float w = p.automatic ? factor * Length(static_cast<float>(p.ftX - p.fbX),
                                                static_cast<float>(p.ftY - p.fbY)) + constant
                              : constant;
  const float a = p.automatic ? factor * Length(static_cast<float>(p.s3X - p.s9X),
                                                static_cast<float>(p.s3Y - p.s9Y)) + constant
                              : constant;
  HairRegion r;
  r.s3 = StepToward(s3, p0, a);
  r.ft = StepToward(ft, p0, w);
  const int32_t s3x = static_cast<int32_t>(r.s3.x);
  const int32_t s3y = static_cast<int32_t>(r.s3.y);
  const int32_t ftx = static_cast<int32_t>(r.ft.x);
  const int32_t fty = static_cast<int32_t>(r.ft.y);
  // If the moved S3 lies left of the moved FT, their middle is used, otherwise S3 itself: x values
  // 200 and 260 give 230, while 260 and 200 give 260.
  const int32_t f = s3x < ftx ? (ftx + s3x) / 2 : s3x;
  const int32_t g = (s3y + fty) / 2;
  const int32_t p0x = static_cast<int32_t>(p0.x);
  const int32_t p0y = static_cast<int32_t>(p0.y);
  // Minimum and maximum keep the box corners ordered whichever side of P0 the point (f, g) falls
  // on.
  r.lo = std::min(p0x, f);
  r.top = std::min(p0y, g);
  const int32_t hi = std::max(p0x, f);
  const int32_t bottom = std::max(p0y, g);
  r.low = {static_cast<float>(hi), static_cast<float>(bottom)};
  // Three quarters of the way from (lo, top) to slot 13. The corner becomes whichever of the two
  // lies farther from low, with m taken on a tie.
  const Point m{0.75f * p.slot13X + 0.25f * static_cast<float>(r.lo),
                0.75f * p.slot13Y + 0.25f * static_cast<float>(r.top)};
  const Point loTop{static_cast<float>(r.lo), static_cast<float>(r.top)};
  r.corner = Length(loTop.x - r.low.x, loTop.y - r.low.y) > Length(m.x - r.low.x, m.y - r.low.y)
                 ? loTop
                 : m;
  return r;
}

void ToVectors(const Point* points, int32_t n, QVFloatVector& xs, QVFloatVector& ys) {
  xs.Resize(n, true);
  ys.Resize(n, true);
  for (int32_t i = 0; i < n; ++i) {
    xs.data[i] = points[i].x;
    ys.data[i] = points[i].y;
  }
}

void PreparePatch(QV_Bitmap& patch) {
  patch.Resize(kHairPatchSize, kHairPatchSize);
  if (patch.data == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
}

}  // namespace

void BuildHairPatch(QV_Bitmap& patch, const QV_Bitmap& image, const HairPatchPoints& points) {
  const HairRegion r = Region(points, 0.08f, 5.0f);
  PreparePatch(patch);
  const Point imageCorners[] = {r.corner, r.ft, r.low, r.s3};
  // Entry i belongs to image corner i, so the orders must stay in step. The flipped list turns the
  // patch a quarter: r.corner lands at (255, 0) instead of (0, 0).
  static const Point kFlipped[] = {{255, 0}, {255, 255}, {0, 255}, {0, 0}};
  static const Point kPlain[] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
  QVFloatVector u, v, x, y;
  ToVectors(FlippedCorners(points.hairId) ? kFlipped : kPlain, 4, u, v);
  ToVectors(imageCorners, 4, x, y);
  QV_MATRIX a;
  ZEPColourModelFitter::FitBilinearWarp(u, v, x, y, a);
  for (int32_t i = 0; i < kHairPatchSize; ++i) {
    for (int32_t j = 0; j < kHairPatchSize; ++j) {
      const float fj = static_cast<float>(j);
      const float fi = static_cast<float>(i);
      // Rows 0 to 3 give x and rows 4 to 7 give y, as factors of column, row, their product and a
      // constant; patch pixel (0, 0) therefore maps to (a(3, 0), a(7, 0)).
      const float sx = a(0, 0) * fj + a(1, 0) * fi + a(2, 0) * fj * fi + a(3, 0);
      const float sy = a(4, 0) * fj + a(5, 0) * fi + a(6, 0) * fj * fi + a(7, 0);
      patch.SetPixel(j, i, image.SampleBilinear(sx, sy));
    }
  }
}

void BuildHairPatchRadial(QV_Bitmap& patch, const QV_Bitmap& image,
                          const HairPatchPoints& points) {
  const HairRegion r = Region(points, 0.06f, 8.0f);
  const Point h{points.slot14X, points.slot14Y};
  const float j = points.automatic ? 0.06f * Length(points.slot14X - static_cast<float>(points.fbX),
                                                    points.slot14Y - static_cast<float>(points.fbY)) +
                                         8.0f
                                   : 8.0f;
  const Point towardCorner{static_cast<float>(r.lo), static_cast<float>(r.top)};
  // Slot 14 is moved toward the box corner (lo, top), not toward r.corner, and raises an error if
  // it coincides with that corner.
  const Point p = StepToward(h, towardCorner, j);
  PreparePatch(patch);
  // Here r.corner is the fifth point and sits halfway along the patch edge between FT and S3.
  const Point imagePoints[] = {r.ft, p, r.low, r.s3, r.corner};
  static const Point kFlipped[] = {{255, 0}, {255, 255}, {0, 255}, {0, 0}, {128, 0}};
  static const Point kPlain[] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}, {0, 128}};
  QVFloatVector u, v, x, y;
  ToVectors(FlippedCorners(points.hairId) ? kFlipped : kPlain, 5, u, v);
  ToVectors(imagePoints, 5, x, y);
  QV_MATRIX coefficients;
  ZEPColourModelFitter::FitRadialWarp(u, v, x, y, coefficients);
  // One engine evaluates the warp at every pixel (the fitter's warp makes
  // one per call).
  ShapeSearchHolder warp;
  if (warp.engine == nullptr) RaiseError(ZEP_ERR_NO_MEMORY);
  QVFloatVector pu(1, true), pv(1, true), sx(1, true), sy(1, true);
  for (int32_t i = 0; i < kHairPatchSize; ++i) {
    for (int32_t c = 0; c < kHairPatchSize; ++c) {
      pu.data[0] = static_cast<float>(c);
      pv.data[0] = static_cast<float>(i);
      // u and v must be the control points of the fit, because the coefficients belong to
      // distances from them.
      warp.engine->ApplyRadialWarp(u, v, pu, pv, sx, sy, coefficients);
      patch.SetPixel(c, i, image.SampleBilinear(sx.data[0], sy.data[0]));
    }
  }
}

void RegionColourHistograms(const QV_Bitmap& patch, float* colourRecord) {
  if (patch.width <= 0 || patch.height <= 0 || patch.data == nullptr) return;
  int64_t counts[3][256] = {};
  const int64_t pixels = static_cast<int64_t>(patch.width) * patch.height;
  for (int64_t k = 0; k < pixels; ++k) {
    // Pixels are three bytes, blue first, with no padding between rows.
    const uint8_t* p = patch.data + k * 3;
    ++counts[0][p[2]];  // red
    ++counts[1][p[1]];
    ++counts[2][p[0]];
  }
  const int64_t half = pixels / 2;
  for (int32_t c = 0; c < 3; ++c) {
    int64_t cumulative = 0;
    int32_t median = 255;
    for (int32_t b = 0; b < 256; ++b) {
      cumulative += counts[c][b];
      // A full patch has 65536 pixels, so half is 32768: with 30000 pixels in bins 0 to 40 and
      // 5000 in bin 41, the median is 41.
      if (cumulative >= half) {
        median = b;
        break;
      }
    }
    colourRecord[9 + c] = static_cast<float>(median);
  }
}
