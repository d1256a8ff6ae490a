// Placement frames, patch and working images, the placement check, radial
// warps and the choice of example outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/float_vector_test_util.h"
#include "shapemodel/shape_model_search.h"
#include "support/image_fixtures.h"

namespace {

using qvzep_test::CaughtCode;

using qvzep_test::MakeVector;

void SetReference(ZEPShapeModelSearch& e, float eyeRx, float eyeRy, float eyeLx, float eyeLy,
                  float chinX, float chinY, float widthRx, float widthRy, float widthLx,
                  float widthLy, bool withRightWidth = true) {
  e.referencePoints.setCollection(MakeTag("FUND"));
  e.referencePoints.setPoint(MakeTag("EYR3"), eyeRx, eyeRy, 0.0f, 1.0f);
  e.referencePoints.setPoint(MakeTag("EYL3"), eyeLx, eyeLy, 0.0f, 1.0f);
  e.referencePoints.setPoint(MakeTag("FB  "), chinX, chinY, 0.0f, 1.0f);
  if (withRightWidth) e.referencePoints.setPoint(MakeTag("FR3 "), widthRx, widthRy, 0.0f, 1.0f);
  e.referencePoints.setPoint(MakeTag("FL3 "), widthLx, widthLy, 0.0f, 1.0f);
}

TEST(PatchFrame, AnchorsLandAtCentreAndBelowIt) {
  struct Case {
    float ax, ay, bx, by;
  };
  // Whatever the direction of A -> B, A lands at the centre and B 126.72
  // pixels straight below it.
  const Case cases[] = {
      {100, 100, 100, 200}, {100, 100, 200, 100}, {300, 50, 250, 10},
      {10, 400, 10, 399},   {-20, -30, 500, 700},
  };
  ZEPShapeModelSearch e;
  for (const Case& c : cases) {
    QVFloatVector xs = MakeVector({c.ax, c.bx});
    QVFloatVector ys = MakeVector({c.ay, c.by});
    e.PhotoToPatch(xs, ys, c.ax, c.ay, c.bx, c.by);
    EXPECT_NEAR(xs.data[0], 175.5f, 1e-3f);
    EXPECT_NEAR(ys.data[0], 175.5f, 1e-3f);
    EXPECT_NEAR(xs.data[1], 175.5f, 1e-3f);
    EXPECT_NEAR(ys.data[1], 302.22f, 1e-3f);
  }
}

TEST(PatchFrame, FramesRoundTrip) {
  ZEPShapeModelSearch e;
  SetReference(e, 260, 300, 340, 296, 303, 420, 215, 330, 390, 326);
  const QVFloatVector px = MakeVector({0, 17.25f, 300, 511, 1023, 640.5f});
  const QVFloatVector py = MakeVector({0, 900, 301, 12, 767, 480.25f});
  const float ax = 301, ay = 298, bx = 310, by = 421;
  const float ex = 350, ey = 380, gx = 410, gy = 392;
  for (int32_t kind = 0; kind < 3; ++kind) {
    QVFloatVector x(px), y(py);
    if (kind == 0) {
      e.PhotoToPatch(x, y, ax, ay, bx, by);
      e.PatchToPhoto(x, y, ax, ay, bx, by);
    } else if (kind == 1) {
      e.PhotoToPatchByFeaturePoints(x, y);
      e.PatchToPhotoByFeaturePoints(x, y);
    } else {
      // Photo -> patch -> working (+200) -> detail -> photo.
      e.PhotoToPatch(x, y, ax, ay, bx, by);
      x += 200.0f;
      y += 200.0f;
      e.WorkingToDetailPatch(x, y, ex, ey, gx, gy);
      e.DetailPatchToPhoto(x, y, ax, ay, bx, by, ex, ey, gx, gy);
    }
    for (int32_t i = 0; i < px.count; ++i) {
      EXPECT_NEAR(x.data[i], px.data[i], 1e-3f) << "frame " << kind << " point " << i;
      EXPECT_NEAR(y.data[i], py.data[i], 1e-3f) << "frame " << kind << " point " << i;
    }
  }
}

TEST(PatchFrame, FeaturePointFrameAndDetailFrameGeometry) {
  ZEPShapeModelSearch e;
  // Tilted face: eyes, chin and width points.
  SetReference(e, 200, 210, 280, 190, 250, 330, 160, 250, 340, 240);
  QVFloatVector x = MakeVector({240, 250, 160, 340});
  QVFloatVector y = MakeVector({200, 330, 250, 240});
  e.PhotoToPatchByFeaturePoints(x, y);
  EXPECT_NEAR(x.data[0], 175.5f, 1e-3f);
  EXPECT_NEAR(y.data[0], 175.5f, 1e-3f);
  EXPECT_NEAR(x.data[1], 175.5f, 1e-3f);
  EXPECT_NEAR(y.data[1], 175.5f + 126.72f, 1e-3f);
  // The width between FR3 and FL3, measured across the frame, is 200.64
  // when the width line is square to the eye-chin line.
  ZEPShapeModelSearch square;
  SetReference(square, 200, 200, 300, 200, 250, 330, 150, 260, 350, 260);
  QVFloatVector wx = MakeVector({150, 350});
  QVFloatVector wy = MakeVector({260, 260});
  square.PhotoToPatchByFeaturePoints(wx, wy);
  EXPECT_NEAR(std::fabs(wx.data[1] - wx.data[0]), 200.64f, 1e-3f);
  // The detail frame of an unturned pair at the right distance is the
  // identity; H and G land 100 pixels apart on the centre row otherwise.
  QVFloatVector d = MakeVector({12, 425.5f, 700});
  QVFloatVector dy = MakeVector({40, 375.5f, 3});
  e.WorkingToDetailPatch(d, dy, 425.5f, 375.5f, 325.5f, 375.5f);
  EXPECT_NEAR(d.data[0], 12.0f, 1e-3f);
  EXPECT_NEAR(dy.data[2], 3.0f, 1e-3f);
  QVFloatVector hx = MakeVector({300, 380});
  QVFloatVector hy = MakeVector({400, 340});
  e.WorkingToDetailPatch(hx, hy, 380, 340, 300, 400);
  EXPECT_NEAR(hx.data[0], 325.5f, 1e-3f);
  EXPECT_NEAR(hy.data[0], 375.5f, 1e-3f);
  EXPECT_NEAR(hx.data[1], 425.5f, 1e-3f);
  EXPECT_NEAR(hy.data[1], 375.5f, 1e-3f);
}

TEST(PatchFrame, DegenerateAnchorsAndMissingPointsAreRefused) {
  ZEPShapeModelSearch e;
  QVFloatVector x = MakeVector({1, 2});
  QVFloatVector y = MakeVector({3, 4});
  QV_Bitmap photo(40, 40);
  QV_Bitmap patch;
  EXPECT_EQ(CaughtCode([&] { e.PhotoToPatch(x, y, 5, 5, 5, 5); }), ZEP_ERR_DEGENERATE);
  EXPECT_EQ(CaughtCode([&] { e.PatchToPhoto(x, y, 5, 5, 5, 5); }), ZEP_ERR_DEGENERATE);
  EXPECT_EQ(CaughtCode([&] { e.ExtractPatch(patch, photo, 5, 5, 5, 5); }), ZEP_ERR_DEGENERATE);
  EXPECT_EQ(CaughtCode([&] { e.SetImage(photo, 5, 5, 5, 5); }), ZEP_ERR_DEGENERATE);
  EXPECT_EQ(CaughtCode([&] { e.WorkingToDetailPatch(x, y, 9, 9, 9, 9); }), ZEP_ERR_DEGENERATE);
  EXPECT_EQ(CaughtCode([&] { e.DetailPatchToPhoto(x, y, 1, 1, 1, 50, 9, 9, 9, 9); }),
            ZEP_ERR_DEGENERATE);
  // The feature-point frame: nothing set, a missing "FR3 ", then eyes on
  // the chin and a zero face width.
  EXPECT_EQ(CaughtCode([&] { e.PhotoToPatchByFeaturePoints(x, y); }), ZEP_ERR_FRONT_ANALYSIS);
  SetReference(e, 200, 200, 300, 200, 250, 330, 150, 260, 350, 260, false);
  EXPECT_EQ(CaughtCode([&] { e.PhotoToPatchByFeaturePoints(x, y); }), ZEP_ERR_FRONT_ANALYSIS);
  EXPECT_EQ(CaughtCode([&] { e.PatchToPhotoByFeaturePoints(x, y); }), ZEP_ERR_FRONT_ANALYSIS);
  SetReference(e, 200, 200, 300, 200, 250, 200, 150, 260, 350, 260);
  EXPECT_EQ(CaughtCode([&] { e.PhotoToPatchByFeaturePoints(x, y); }), ZEP_ERR_DEGENERATE);
  SetReference(e, 200, 200, 300, 200, 250, 330, 150, 260, 150, 260);
  EXPECT_EQ(CaughtCode([&] { e.PatchToPhotoByFeaturePoints(x, y); }), ZEP_ERR_DEGENERATE);
  EXPECT_EQ(x.data[0], 1.0f);  // untouched by the refused calls
  QVFloatVector shortY = MakeVector({3});
  EXPECT_EQ(CaughtCode([&] { e.PhotoToPatch(x, shortY, 0, 0, 0, 10); }), ZEP_ERR_SIZE_MISMATCH);
}

// A photo whose every pixel encodes its own position.
QV_Bitmap PositionPhoto(int32_t w, int32_t h) {
  QV_Bitmap photo(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      photo.SetPixel(x, y, QVPixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77});
    }
  }
  return photo;
}

TEST(PatchImage, ResamplesInTheFrameAndClampsAtTheBorder) {
  ZEPShapeModelSearch e;
  const QV_Bitmap photo = PositionPhoto(200, 220);
  // Anchors 126.72 pixels apart, straight down: the patch is a shifted copy.
  QV_Bitmap patch;
  e.ExtractPatch(patch, photo, 100, 80, 100, 80 + 126.72f);
  ASSERT_EQ(patch.width, 352);
  ASSERT_EQ(patch.height, 352);
  // Patch (175.5 + dx, 175.5 + dy) is photo (100 + dx, 80 + dy); pixel 176
  // samples x = 100.5, which blends columns 100 and 101.
  const uint8_t* p = patch.PixelAt(195, 205);  // photo x 119.5, y 109.5
  EXPECT_NEAR(p[0], 119.5, 1.0);
  EXPECT_NEAR(p[1], 109.5, 1.0);
  EXPECT_EQ(p[2], 77);
  // Left of the photo: clamped to column 0; below it: the last row.
  const uint8_t* corner = patch.PixelAt(0, 351);
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[1], 219);
  // The working image shows the same content 200 pixels further in.
  QV_Bitmap working(photo);
  e.ResampleWorkingImage(working, 100, 80, 100, 80 + 126.72f);
  ASSERT_EQ(working.width, 752);
  for (int32_t k : {0, 40, 300}) {
    const uint8_t* a = patch.PixelAt(k, k + 10);
    const uint8_t* b = working.PixelAt(k + 200, k + 210);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
  }
}

TEST(PatchImage, SetImageBuildsThePyramidOnTheWorkingImageOrThePhoto) {
  ZEPShapeModelSearch e;
  e.startLevel = 2;
  const QV_Bitmap photo = PositionPhoto(120, 90);
  e.SetImage(photo, 0, 0, 0, -5);
  ASSERT_EQ(e.activePyramid, &e.ownPyramid);
  EXPECT_EQ(e.ownPyramid.GetLevelWidth(0), 120);
  EXPECT_EQ(e.ownPyramid.GetLevelCount(), 3);
  e.SetImage(photo, 60, 30, 60, 80);
  EXPECT_EQ(e.ownPyramid.GetLevelWidth(0), 752);
  EXPECT_EQ(e.ownPyramid.GetLevelHeight(2), 188);
  // The detail image of the identity detail pair is the working image.
  QV_Bitmap working(photo), detail(photo);
  e.ResampleWorkingImage(working, 60, 30, 60, 80);
  e.ResampleDetailImage(detail, 60, 30, 60, 80, 425.5f, 375.5f, 325.5f, 375.5f);
  int32_t differing = 0;
  for (int32_t y = 0; y < 752; y += 7) {
    for (int32_t x = 0; x < 752; x += 7) {
      const uint8_t* a = working.PixelAt(x, y);
      const uint8_t* b = detail.PixelAt(x, y);
      if (std::abs(a[0] - b[0]) > 1 || std::abs(a[1] - b[1]) > 1) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  e.SetImageDetail(photo, 60, 30, 60, 80, 400, 380, 350, 370);
  EXPECT_EQ(e.ownPyramid.GetLevelWidth(0), 752);
}

TEST(RadialWarp, ReproducesItsTargetsAtItsSources) {
  ZEPShapeModelSearch e;
  const QVFloatVector sx = MakeVector({10, 200, 130, 40, 300, 250});
  const QVFloatVector sy = MakeVector({20, 30, 210, 160, 280, 90});
  const QVFloatVector tx = MakeVector({14, 190, 140, 35, 310, 262});
  const QVFloatVector ty = MakeVector({25, 41, 200, 170, 270, 95});
  QV_MATRIX coefficients;
  e.FitRadialWarp(sx, sy, tx, ty, coefficients);
  ASSERT_EQ(coefficients.Rows(), 9);
  ASSERT_EQ(coefficients.Cols(), 2);
  QVFloatVector x(1, false), y(1, false), ox(1, false), oy(1, false);
  for (int32_t i = 0; i < sx.count; ++i) {
    x.data[0] = sx.data[i];
    y.data[0] = sy.data[i];
    e.ApplyRadialWarp(sx, sy, x, y, ox, oy, coefficients);
    EXPECT_NEAR(ox.data[0], tx.data[i], 0.05f) << i;
    EXPECT_NEAR(oy.data[0], ty.data[i], 0.05f) << i;
  }
  // Three points with unmoved targets: the identity everywhere.
  const QVFloatVector s3x = MakeVector({0, 100, 20});
  const QVFloatVector s3y = MakeVector({0, 10, 90});
  e.FitRadialWarp(s3x, s3y, s3x, s3y, coefficients);
  x.data[0] = 57;
  y.data[0] = 33;
  e.ApplyRadialWarp(s3x, s3y, x, y, ox, oy, coefficients);
  EXPECT_NEAR(ox.data[0], 57.0f, 0.05f);
  EXPECT_NEAR(oy.data[0], 33.0f, 0.05f);
  EXPECT_EQ(CaughtCode([&] { e.FitRadialWarp(sx, sy, s3x, s3y, coefficients); }),
            ZEP_ERR_SIZE_MISMATCH);
}

// A shape of n points around (175.5, 220) in the patch frame.
void FacePoints(int32_t n, QVFloatVector& x, QVFloatVector& y) {
  x.Resize(n, false);
  y.Resize(n, false);
  for (int32_t i = 0; i < n; ++i) {
    const double t = 2.0 * 3.14159265358979 * i / n + 0.1 * std::sin(3.0 * i);
    x.data[i] = static_cast<float>(175.5 + 70.0 * std::cos(t));
    y.data[i] = static_cast<float>(220.0 + 90.0 * std::sin(t));
  }
}

// An engine whose feature-point frame equals the patch frame of anchors
// (300, 200), (300, 300), with a mean shape of `meanPoints` points.
void PlacementEngine(ZEPShapeModelSearch& e, int32_t meanPoints) {
  const float width = 100.0f * 0.57f / 0.36f;
  SetReference(e, 290, 200, 310, 200, 300, 300, 300 - width / 2, 250, 300 + width / 2, 250);
  FacePoints(meanPoints, e.meanX, e.meanY);
}

TEST(PlaceModel, ReplacesACallerPointOfAZeroAreaTriangle) {
  ZEPShapeModelSearch e;
  PlacementEngine(e, 100);
  // The head set: the model's first 89 points.
  QVFloatVector x(89, false), y(89, false);
  const auto headSet = [&] {
    for (int32_t i = 0; i < 89; ++i) {
      x.data[i] = e.meanX.data[i];
      y.data[i] = e.meanY.data[i];
    }
  };
  // Point i pushed one pixel farther from the line p0-p(base).
  const auto pushOut = [&](int32_t base, int32_t i) {
    const float lx = x.data[base] - x.data[0], ly = y.data[base] - y.data[0];
    const float len = std::hypot(lx, ly);
    float nx = -ly / len, ny = lx / len;
    if ((x.data[i] - x.data[0]) * nx + (y.data[i] - y.data[0]) * ny < 0) {
      nx = -nx;
      ny = -ny;
    }
    x.data[i] += nx;
    y.data[i] += ny;
  };
  headSet();
  pushOut(8, 9);
  // Caller's point 5 on the line p0-p4: Heron's formula would give NaN
  // here; the triangle has area 0 and the placed mean's point replaces it.
  x.data[5] = x.data[0] + 0.5f * (x.data[4] - x.data[0]);
  y.data[5] = y.data[0] + 0.5f * (y.data[4] - y.data[0]);
  const float x9 = x.data[9];
  EXPECT_TRUE(e.PlaceModel(x, y, 300, 200, 300, 300));
  EXPECT_NEAR(x.data[5], e.meanX.data[5], 1e-2f);
  EXPECT_NEAR(y.data[5], e.meanY.data[5], 1e-2f);
  EXPECT_EQ(x.data[9], x9);
  // Points as far out as the mean's stay, and the call reports it.
  headSet();
  pushOut(4, 5);
  pushOut(8, 9);
  QVFloatVector before(x);
  EXPECT_FALSE(e.PlaceModel(x, y, 300, 200, 300, 300));
  for (int32_t i = 0; i < 89; ++i) EXPECT_EQ(x.data[i], before.data[i]);
}

TEST(PlaceModel, RefusesShortSets) {
  ZEPShapeModelSearch e;
  PlacementEngine(e, 80);
  QVFloatVector x, y;
  FacePoints(75, x, y);
  EXPECT_EQ(CaughtCode([&] { e.PlaceModel(x, y, 300, 200, 300, 300); }), ZEP_ERR_SIZE_MISMATCH);
  FacePoints(81, x, y);  // more points than the model has
  EXPECT_EQ(CaughtCode([&] { e.PlaceModel(x, y, 300, 200, 300, 300); }), ZEP_ERR_SIZE_MISMATCH);
}

// Outline sample i of a shape's closed outline, as ChooseExampleShape
// resamples it, turned and moved.
void ExampleOutline(const ZEPShapeModelSearch& e, const QVFloatVector& x, const QVFloatVector& y,
                    int32_t n, float angle, float shift, float bulge, QV_MATRIX& out) {
  const int32_t points = x.count;
  QVFloatVector shape(2 * points, false);
  for (int32_t i = 0; i < points; ++i) {
    shape.data[i] = x.data[i];
    shape.data[points + i] = y.data[i];
  }
  const QVFloatVector indices = MakeVector({3, 4, 5, 0, 9, 8, 7, 75, 1, 74, 3});
  e.ResampleSelectedPoints(shape, out, indices, n);
  const float c = std::cos(angle), s = std::sin(angle);
  for (int32_t i = 0; i < n; ++i) {
    const float u = out(i, 0) + (i > 5 && i < 20 ? bulge : 0.0f);
    const float v = out(i, 1);
    out(i, 0) = c * u - s * v + shift;
    out(i, 1) = s * u + c * v - shift;
  }
}

TEST(ChooseExampleShape, EmptySetLeavesTheShapeAlone) {
  ZEPShapeModelSearch e;
  QVFloatVector x, y;
  FacePoints(96, x, y);
  const QVFloatVector bx(x), by(y);
  QV_MATRIX none;
  EXPECT_EQ(e.ChooseExampleShape(nullptr, x, y, none, 650.0f, 100), 1e20f);
  for (int32_t i = 0; i < 96; ++i) {
    EXPECT_EQ(x.data[i], bx.data[i]);
    EXPECT_EQ(y.data[i], by.data[i]);
  }
  // Refused inputs: too few samples, too few points, short outlines.
  QV_MATRIX examples;
  examples.Resize(1, 3, true);
  QV_MATRIX outlines[1];
  outlines[0].Resize(99, 2, true);
  EXPECT_EQ(CaughtCode([&] { e.ChooseExampleShape(outlines, x, y, examples, 650.0f, 93); }),
            ZEP_ERR_SIZE_MISMATCH);
  EXPECT_EQ(CaughtCode([&] { e.ChooseExampleShape(outlines, x, y, examples, 650.0f, 100); }),
            ZEP_ERR_SIZE_MISMATCH);
  QVFloatVector sx, sy;
  FacePoints(77, sx, sy);
  outlines[0].Resize(100, 2, true);
  EXPECT_EQ(CaughtCode([&] { e.ChooseExampleShape(outlines, sx, sy, examples, 650.0f, 100); }),
            ZEP_ERR_SIZE_MISMATCH);
}

TEST(ChooseExampleShape, PicksTheNearestOutlineAndMovesOnlyOnAPoorFit) {
  ZEPShapeModelSearch e;
  QVFloatVector x, y;
  FacePoints(96, x, y);
  const QVFloatVector bx(x), by(y);
  QV_MATRIX examples;
  examples.Resize(3, 4, true);
  QV_MATRIX outlines[3];
  ExampleOutline(e, x, y, 100, 0.3f, 40.0f, 30.0f, outlines[0]);  // a bulging side
  ExampleOutline(e, x, y, 100, -0.2f, 10.0f, 0.0f, outlines[1]);  // the shape, moved
  ExampleOutline(e, x, y, 100, 0.1f, 5.0f, 12.0f, outlines[2]);
  // Example 1 fits exactly: residual near 0, below the threshold, no move.
  const float best = e.ChooseExampleShape(outlines, x, y, examples, 650.0f, 100);
  EXPECT_LT(best, 1.0f);
  for (int32_t i = 0; i < 96; ++i) EXPECT_EQ(x.data[i], bx.data[i]);
  // Without it the nearest is example 2, and with threshold 0 its fit
  // moves the corners and the groups that follow them, nothing else.
  examples.Resize(1, 4, true);
  QV_MATRIX only[1];
  ExampleOutline(e, x, y, 100, 0.1f, 5.0f, 12.0f, only[0]);
  const float residual = e.ChooseExampleShape(only, x, y, examples, 0.0f, 100);
  EXPECT_GT(residual, 1.0f);
  const std::vector<int32_t> moved = {4, 5, 8, 9, 21, 22, 23, 24, 27, 28, 29, 30};
  bool anyMoved = false;
  for (int32_t i = 0; i < 96; ++i) {
    const bool mayMove = std::find(moved.begin(), moved.end(), i) != moved.end();
    const float d = std::hypot(x.data[i] - bx.data[i], y.data[i] - by.data[i]);
    if (!mayMove) {
      EXPECT_LT(d, 1e-2f) << i;
    }
    if (mayMove && d > 0.1f) anyMoved = true;
  }
  EXPECT_TRUE(anyMoved);
}

TEST(ScaleExampleSet, HalvesEveryValue) {
  QV_MATRIX examples;
  examples.Resize(2, 2, false);
  examples(0, 0) = 2;
  examples(1, 1) = 8;
  QV_MATRIX first[2], second[2];
  for (int32_t i = 0; i < 2; ++i) {
    first[i].Resize(1, 2, false);
    first[i](0, 1) = 4.0f + i;
    second[i].Resize(3, 1, false);
    second[i](2, 0) = -6.0f;
  }
  ScaleExampleSet(examples, first, second, 0.5f);
  EXPECT_EQ(examples(0, 0), 1.0f);
  EXPECT_EQ(examples(1, 1), 4.0f);
  EXPECT_EQ(first[1](0, 1), 2.5f);
  EXPECT_EQ(second[0](2, 0), -3.0f);
}

}  // namespace
