// The photo record: defaults, coordinate conversions, projection, mirroring,
// texture-point adjustment, texture warps and the luminance reweighting.
#include "job/photo_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scenegraph/tag.h"
#include "support/image_fixtures.h"

namespace {

// The members start at zero so that Get has defined values to return even when getPoint fails
// without writing its outputs.
struct Point4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// Reads one point by id into a value. Callers pass found where the presence of the point is itself
// under test; the others rely on the coordinates they compare afterwards.
Point4 Get(const QVSG_FPCOORDS& set, uint32_t id, bool* found = nullptr) {
  Point4 p;
  const bool ok = set.getPoint(id, &p.x, &p.y, &p.z, &p.w);
  if (found != nullptr) *found = ok;
  return p;
}

// Gives a set its collection type, which is 0 in a new record. The tests do this before the first
// setPoint on a set they fill by hand, while sets that receive a result are handed over as
// constructed.
void Fund(QVSG_FPCOORDS& set) { set.setCollection(MakeTag("FUND")); }

TEST(PhotoInfo, ConstructorDefaults) {
  ZEPPhotoInfo info;
  EXPECT_EQ(info.present, 0);
  EXPECT_EQ(info.warpEnabled, 0);
  EXPECT_EQ(info.earAdjusted, 0);
  EXPECT_EQ(info.photo.width, 0);
  // A type of 0 means that no collection has been chosen yet. The mirror test uses the same value
  // to show that texturePoints was not copied.
  EXPECT_EQ(info.fundPoints.getCollectionType(), 0u);
  EXPECT_EQ(info.scaleMatrix.Rows(), 3);
  EXPECT_EQ(info.scaleMatrix.Cols(), 4);
  EXPECT_EQ(info.poseMatrix.Rows(), 4);
  EXPECT_EQ(info.poseMatrix.Cols(), 4);
  EXPECT_EQ(info.cameraMatrix.Rows(), 3);
  EXPECT_EQ(info.cameraMatrix.Cols(), 4);
  // Goes through the raw array, 3 rows times 4 columns, so the check does not depend on the
  // storage order of the matrix.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(info.cameraMatrix.Data()[i], 0.0f);
  EXPECT_NE(info.textureWarp, nullptr);
  // Unlike the photo, which starts with width 0, the hair sample starts as a single pixel.
  EXPECT_EQ(info.hairSample.width, 1);
  EXPECT_EQ(info.hairSample.height, 1);
  EXPECT_EQ(info.colourBytes[0], 255);
  EXPECT_EQ(info.colourBytes[1], 255);
  EXPECT_EQ(info.colourBytes[2], 255);
}

TEST(PhotoInfo, MirrorOfARightProfile) {
  ZEPPhotoInfo source;
  source.viewKind = kViewRightProfile;
  source.present = 1;
  source.photo = qvzep_test::MakeNoiseBitmap(640, 4, 3);
  source.mask.Resize(640, 4);
  // The modulus 251 does not divide the width 640, so the rows start at different values and
  // reading the wrong row would show up as well as reading the wrong column.
  for (size_t i = 0; i < source.mask.ByteCount(); ++i) source.mask.data[i] = uint8_t(i % 251);
  source.hairSample = qvzep_test::MakeNoiseBitmap(5, 2, 4);
  source.colourValues[9] = 42.0f;
  // Like present, the camera cell and the texture points, this is moved away from its default so
  // that the final checks can tell a copied field from an untouched one.
  source.colourBytes[0] = 7;
  source.cameraMatrix(0, 0) = 3.0f;
  for (QVSG_FPCOORDS* set : {&source.guidePoints, &source.fundPoints, &source.analysisPointsUnit,
                             &source.analysisPoints, &source.texturePoints}) {
    Fund(*set);
  }
  // The unusual z and w of 3 and 4 show that mirroring changes x and leaves the other coordinates
  // alone.
  source.fundPoints.setPoint(MakeTag("EAR1"), 10, 20, 3, 4);
  // FT is its own mirror id, so it covers the case where a point moves but keeps its name.
  source.fundPoints.setPoint(MakeTag("FT  "), 300, 5, 0, 1);
  source.analysisPoints.setPoint(MakeTag("EAR1"), 10, 20, 0, 1);
  source.guidePoints.setPoint(MakeTag("EAR1"), 0.25f, 0.5f, 0, 1);
  source.analysisPointsUnit.setPoint(MakeTag("EYR3"), 0.25f, 0.5f, 0, 1);
  source.texturePoints.setPoint(MakeTag("FT  "), 0.5f, 0.5f, 0, 1);

  ZEPPhotoInfo mirror;
  mirror.MirrorFrom(source);
  EXPECT_EQ(mirror.viewKind, kViewLeftProfile);
  // Pixel sets about the new photo's width, unit sets about 1; each point
  // under its mirror id.
  bool found;
  Point4 p = Get(mirror.fundPoints, MakeTag("EAL1"), &found);
  ASSERT_TRUE(found);
  // Pixel columns run from 0 to 639, so x becomes 639 - x: 639 - 10 = 629 here and 639 - 300 = 339
  // for FT below. Unit sets use 1 - x, which turns 0.25 into 0.75.
  EXPECT_EQ(p.x, 629.0f);
  EXPECT_EQ(p.y, 20.0f);
  EXPECT_EQ(p.z, 3.0f);
  EXPECT_EQ(p.w, 4.0f);
  Get(mirror.fundPoints, MakeTag("EAR1"), &found);
  // The ear point is renamed, not duplicated: once it is stored under EAL1, nothing may be left
  // under its old id.
  EXPECT_FALSE(found);
  EXPECT_EQ(Get(mirror.fundPoints, MakeTag("FT  ")).x, 339.0f);
  EXPECT_EQ(Get(mirror.analysisPoints, MakeTag("EAL1")).x, 629.0f);
  EXPECT_EQ(Get(mirror.guidePoints, MakeTag("EAL1")).x, 0.75f);
  EXPECT_EQ(Get(mirror.analysisPointsUnit, MakeTag("EYL3")).x, 0.75f);
  // The curves of a left profile: FCTR is "FT EAL6 EAL1".
  const QVSG_SPLINE* outline = mirror.fundPoints.getCurve(MakeTag("FCTR"));
  ASSERT_NE(outline, nullptr);
  // The list names three points, but the source had no EAR6, so the mirror has no EAL6 and the
  // curve is made of FT and EAL1 alone.
  EXPECT_EQ(outline->getCount(), 2);
  // Images with their columns reversed.
  ASSERT_EQ(mirror.photo.width, 640);
  // Samples seven columns, 0 to 582. Column 97, for example, must equal source column 639 - 97 =
  // 542, in the photo and in the mask.
  for (int32_t x = 0; x < 640; x += 97) {
    EXPECT_EQ(std::memcmp(mirror.photo.PixelAt(x, 2), source.photo.PixelAt(639 - x, 2), 3), 0);
    EXPECT_EQ(mirror.mask.Row(1)[x], source.mask.Row(1)[639 - x]);
  }
  ASSERT_EQ(mirror.hairSample.width, 5);
  EXPECT_EQ(std::memcmp(mirror.hairSample.PixelAt(0, 1), source.hairSample.PixelAt(4, 1), 3), 0);
  EXPECT_EQ(mirror.colourValues[9], 42.0f);
  // Nothing else is copied.
  EXPECT_EQ(mirror.texturePoints.getCollectionType(), 0u);
  EXPECT_EQ(mirror.cameraMatrix(0, 0), 0.0f);
  EXPECT_EQ(mirror.colourBytes[0], 255);
  EXPECT_EQ(mirror.present, 0);

  // A left profile mirrors into a right one, a front stays a front.
  ZEPPhotoInfo back;
  // Mirroring twice has to restore the id and the position: 639 - 629 = 10, again under EAR1.
  back.MirrorFrom(mirror);
  EXPECT_EQ(back.viewKind, kViewRightProfile);
  EXPECT_EQ(Get(back.fundPoints, MakeTag("EAR1")).x, 10.0f);
  // This record has neither photo nor points, so MirrorFrom also has to cope with an empty bitmap
  // here.
  ZEPPhotoInfo front;
  front.viewKind = kViewFront;
  ZEPPhotoInfo frontMirror;
  frontMirror.MirrorFrom(front);
  EXPECT_EQ(frontMirror.viewKind, kViewFront);
}

TEST(PhotoInfo, PixelAndUnitSets) {
  ZEPPhotoInfo info;
  // The scale is the size less one, so that the last pixel maps to 1. With 101 by 51 pixels, (50,
  // 25) becomes (50 / 100, 25 / 50) = (0.5, 0.5).
  info.photo.Resize(101, 51);
  QVSG_FPCOORDS pixels;
  Fund(pixels);
  pixels.setPoint(MakeTag("FT  "), 50, 25, 7, 8);
  pixels.setPoint(MakeTag("FB  "), 100, 0, 0, 1);
  QVSG_FPCOORDS unit;
  info.PixelFPsToUnit(unit, pixels);
  // The count shows that converting the collection does not turn its unset points into set ones.
  EXPECT_EQ(unit.countSetPoints(), 2);
  const Point4 ft = Get(unit, MakeTag("FT  "));
  EXPECT_FLOAT_EQ(ft.x, 0.5f);
  EXPECT_FLOAT_EQ(ft.y, 0.5f);
  EXPECT_EQ(ft.z, 7.0f);
  EXPECT_EQ(ft.w, 8.0f);
  QVSG_FPCOORDS back;
  info.UnitFPsToPixel(back, unit);
  EXPECT_FLOAT_EQ(Get(back, MakeTag("FB  ")).x, 100.0f);
  EXPECT_FLOAT_EQ(Get(back, MakeTag("FT  ")).y, 25.0f);
  // In place, each point converted once.
  info.PixelFPsToUnit(pixels, pixels);
  // 100 / 100 gives 1. If the point were converted a second time while source and target are the
  // same set, the result would be 0.01.
  EXPECT_FLOAT_EQ(Get(pixels, MakeTag("FB  ")).x, 1.0f);
}

// ProjectFPs stores the first two camera rows as they come out, in pixels, with z at 0 and the
// third row in w. ProjectPoint goes on to divide by the photo size less one, and passes the result
// through the warp once that is enabled.
TEST(PhotoInfo, ProjectionThroughTheCamera) {
  ZEPPhotoInfo info;
  info.photo.Resize(201, 101);
  // r0 = 2x + 1, r1 = 3y + 2, r2 = 2.
  info.cameraMatrix(0, 0) = 2;
  info.cameraMatrix(0, 3) = 1;
  info.cameraMatrix(1, 1) = 3;
  info.cameraMatrix(1, 3) = 2;
  info.cameraMatrix(2, 3) = 2;
  QVSG_FPCOORDS head;
  Fund(head);
  head.setPoint(MakeTag("FT  "), 4, 5, 6, 1);
  QVSG_FPCOORDS projected;
  info.ProjectFPs(projected, head);
  const Point4 p = Get(projected, MakeTag("FT  "));
  // For the point (4, 5, 6) the rows give 2 * 4 + 1 = 9, 3 * 5 + 2 = 17 and the constant 2.
  EXPECT_EQ(p.x, 9.0f);  // not divided by w
  EXPECT_EQ(p.y, 17.0f);
  EXPECT_EQ(p.z, 0.0f);
  EXPECT_EQ(p.w, 2.0f);

  // w starts at 5 so that the later check for 0 proves that ProjectPoint writes it.
  float u, v, w = 5;
  info.ProjectPoint(4, 5, 6, &u, &v, &w);
  EXPECT_EQ(u, 9.0f / 200.0f);
  EXPECT_EQ(v, 17.0f / 100.0f);
  EXPECT_EQ(w, 0.0f);
  // Once enabled, the warp maps the unit position.
  QV_MATRIX source(4, 3), target(4, 3);
  // The corners of the unit square, all moved by 0.1 in x. Since the whole square shifts alike, a
  // point inside it, such as (0.045, 0.17), is expected to shift by the same 0.1.
  const float pts[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    source(i, 0) = pts[i][0];
    source(i, 1) = pts[i][1];
    source(i, 2) = 0;
    target(i, 0) = pts[i][0] + 0.1f;
    target(i, 1) = pts[i][1];
    target(i, 2) = 0;
  }
  // Source and target are paired by row: row i of the source is to land on row i of the target.
  info.textureWarp->Fit(source, target);
  info.warpEnabled = 1;
  info.ProjectPoint(4, 5, 6, &u, &v, &w);
  EXPECT_NEAR(u, 9.0f / 200.0f + 0.1f, 1e-4);
  EXPECT_NEAR(v, 17.0f / 100.0f, 1e-4);
  EXPECT_EQ(w, 0.0f);
}

TEST(PhotoInfo, FrontTexturePointsMoveTowardTheFaceCentre) {
  ZEPPhotoInfo info;
  info.viewKind = kViewFront;
  QVSG_FPCOORDS& set = info.texturePoints;
  Fund(set);
  set.setPoint(MakeTag("FT  "), 0.5f, 0.1f, 1, 2);
  set.setPoint(MakeTag("FB  "), 0.5f, 0.9f, 1, 2);
  set.setPoint(MakeTag("FR5 "), 0.2f, 0.2f, 1, 2);
  set.setPoint(MakeTag("FL5 "), 0.8f, 0.2f, 1, 2);
  set.setPoint(MakeTag("S9  "), 0.5f, 0.6f, 1, 2);
  info.PrepareForTexturing();
  // PrepareForTexturing also switches the warp on; a new record starts with the flag at 0.
  EXPECT_EQ(info.warpEnabled, 1);
  // The weights add up to 0.99, not 1, so cx is 0.495 although both points lie at 0.5. cy is 0.066
  // + 0.297 = 0.363, which takes FT from y = 0.1 to 0.1 + 0.263 * 0.05 = 0.11315.
  const double cx = 0.66 * 0.5 + 0.33 * 0.5;  // FT as read before the moves
  const double cy = 0.66 * 0.1f + 0.33 * 0.9f;
  const struct {
    uint32_t id;
    float x, y;
  } moved[] = {{MakeTag("FT  "), 0.5f, 0.1f}, {MakeTag("FR5 "), 0.2f, 0.2f},
               {MakeTag("FL5 "), 0.8f, 0.2f}};
  for (const auto& m : moved) {
    const Point4 p = Get(set, m.id);
    EXPECT_NEAR(p.x, m.x + (cx - m.x) * 0.05, 1e-6);
    EXPECT_NEAR(p.y, m.y + (cy - m.y) * 0.05, 1e-6);
    EXPECT_EQ(p.z, 1.0f);
    EXPECT_EQ(p.w, 2.0f);
  }
  // FB helps to define the centre but is not itself moved, hence the exact comparison.
  EXPECT_EQ(Get(set, MakeTag("FB  ")).y, 0.9f);
  EXPECT_EQ(Get(set, MakeTag("S9  ")).y, 0.6f);
  EXPECT_EQ(info.earAdjusted, 0);
}

// A right profile whose ear contour RE1 .. RE21 is a circle of radius 0.1
// round RE26 at (0.3, 0.5).
void RightProfileWithEar(ZEPPhotoInfo& info) {
  info.viewKind = kViewRightProfile;
  QVSG_FPCOORDS& set = info.texturePoints;
  Fund(set);
  for (int n = 1; n <= 21; ++n) {
    // The first contour point has angle 0, so RE1 lies at (0.4, 0.5), straight to the right of
    // RE26. The push test relies on that position.
    const double a = 2 * M_PI * (n - 1) / 21;
    // Ids are four characters padded with blanks, plus the terminator. n = 7 gives "RE7 " and n =
    // 14 gives "RE14".
    char id[5] = {'R', 'E', ' ', ' ', '\0'};
    if (n < 10) {
      id[2] = char('0' + n);
    } else {
      id[2] = char('0' + n / 10);
      id[3] = char('0' + n % 10);
    }
    set.setPoint(MakeTag(id), float(0.3 + 0.1 * std::cos(a)), float(0.5 + 0.1 * std::sin(a)), 0, 1);
  }
  set.setPoint(MakeTag("RE26"), 0.3f, 0.5f, 0, 1);
  // FT and FB are exactly 1 apart, so a margin stated as a fraction of their distance can be read
  // directly as a texture distance.
  set.setPoint(MakeTag("FT  "), 0.7f, 0.0f, 0, 1);
  set.setPoint(MakeTag("FB  "), 0.7f, 1.0f, 0, 1);
}

TEST(PhotoInfo, ProfilePointInTheEarIsPushedOutside) {
  ZEPPhotoInfo info;
  RightProfileWithEar(info);
  QVSG_FPCOORDS& set = info.texturePoints;
  set.setPoint(MakeTag("S1  "), 0.31f, 0.5f, 5, 6);  // next to the ear's reference point
  set.setPoint(MakeTag("S2  "), 0.9f, 0.5f, 5, 6);   // far from the ear
  // Entries 0 and 1 repeat the positions of S1 and S2. The third is flagged as unset, so its zeros
  // must not be taken for a real position.
  const float saved[3][2] = {{0.31f, 0.5f}, {0.9f, 0.5f}, {0, 0}};
  const bool savedSet[3] = {true, true, false};
  info.PushPointsOffEar(set, saved, savedSet);
  EXPECT_EQ(info.earAdjusted, 1);
  // The contour point nearest to it is RE1 at (0.4, 0.5); the margin is
  // 0.05 of |FT - FB| = 0.05, along the ray from RE26.
  const Point4 s1 = Get(set, MakeTag("S1  "));
  EXPECT_NEAR(s1.x, 0.4 + 0.05, 1e-6);
  EXPECT_NEAR(s1.y, 0.5, 1e-6);
  EXPECT_EQ(s1.z, 5.0f);
  EXPECT_EQ(s1.w, 6.0f);
  // S2 is 0.5 away from the nearest contour point, ten times the margin, and keeps its exact
  // position.
  EXPECT_EQ(Get(set, MakeTag("S2  ")).x, 0.9f);

  // Outside the margin nothing moves and the flag stays clear.
  ZEPPhotoInfo clear;
  RightProfileWithEar(clear);
  clear.texturePoints.setPoint(MakeTag("S1  "), 0.46f, 0.5f, 0, 1);
  // 0.46 is 0.06 away from RE1 at 0.4, just beyond the margin of 0.05, so this is the near miss to
  // the case above.
  const float outside[3][2] = {{0.46f, 0.5f}, {0, 0}, {0, 0}};
  const bool onlyFirst[3] = {true, false, false};
  clear.PushPointsOffEar(clear.texturePoints, outside, onlyFirst);
  EXPECT_EQ(clear.earAdjusted, 0);
  EXPECT_EQ(Get(clear.texturePoints, MakeTag("S1  ")).x, 0.46f);
}

TEST(PhotoInfo, ProfileTexturePointsMoveInOrder) {
  ZEPPhotoInfo info;
  RightProfileWithEar(info);
  QVSG_FPCOORDS& set = info.texturePoints;
  // The array reference accepts exactly four characters and the terminator, so an id with the
  // wrong padding does not compile.
  const auto put = [&](const char(&id)[5], float x, float y) { set.setPoint(MakeTag(id), x, y, 0, 1); };
  put("S1  ", 0.9f, 0.05f);
  put("S3  ", 0.8f, 0.2f);
  put("S4  ", 0.85f, 0.3f);
  put("DN37", 0.95f, 0.8f);
  put("DN45", 0.8f, 0.95f);
  put("DCHN", 0.85f, 0.9f);
  put("DN36", 0.97f, 0.75f);
  put("EAR1", 0.35f, 0.6f);
  // Replaces the FB that RightProfileWithEar put at (0.7, 1.0); step 5 below is computed from this
  // one.
  put("FB  ", 0.9f, 0.85f);
  // The steps depend on their order: some read positions saved before any move, others read points
  // that an earlier step has already moved. The expected values below repeat that mix, so
  // reordering the steps changes the results.
  info.AdjustTextureFPs(set);
  // Step 2: S4 0.3 of the way to the middle of DN37 and S4, then S3 0.1.
  const float c2x = (0.95f + 0.85f) / 2, c2y = (0.8f + 0.3f) / 2;
  // The middle is (0.9, 0.55), so S4 goes to x = 0.85 + 0.05 * 0.3 = 0.865. S3 uses the same
  // middle, formed from the unmoved S4, and ends at (0.81, 0.235).
  EXPECT_NEAR(Get(set, MakeTag("S4  ")).x, 0.85f + (c2x - 0.85f) * 0.3f, 1e-6);
  const float s3x = 0.8f + (c2x - 0.8f) * 0.1f;
  const float s3y = 0.2f + (c2y - 0.2f) * 0.1f;
  EXPECT_NEAR(Get(set, MakeTag("S3  ")).x, s3x, 1e-6);
  EXPECT_NEAR(Get(set, MakeTag("S3  ")).y, s3y, 1e-6);
  // Step 4: DCHN toward the middle of the saved S3 (not the moved one) and DCHN.
  const float c4x = (0.8f + 0.85f) / 2, c4y = (0.2f + 0.9f) / 2;
  const float dchnX = 0.85f + (c4x - 0.85f) * 0.2f;
  // With the middle at (0.825, 0.55), DCHN ends at (0.845, 0.83). Had the moved S3 been used, the
  // middle would have been (0.83, 0.5675).
  EXPECT_NEAR(Get(set, MakeTag("DCHN")).x, dchnX, 1e-6);
  EXPECT_NEAR(Get(set, MakeTag("DCHN")).y, 0.9f + (c4y - 0.9f) * 0.2f, 1e-6);
  // Step 5 moves DN36 toward the middle of FB and EAR1 (FB first read).
  const float c5x = (0.9f + 0.35f) / 2, c5y = (0.85f + 0.6f) / 2;
  const float dn36x = 0.97f + (c5x - 0.97f) * 0.1f, dn36y = 0.75f + (c5y - 0.75f) * 0.1f;
  EXPECT_NEAR(Get(set, MakeTag("DN36")).x, dn36x, 1e-6);
  // Step 6: S1 toward the middle of the moved DN36 and DCHN as read in step 4.
  const float c6x = (dn36x + 0.85f) / 2, c6y = (dn36y + 0.9f) / 2;
  // The middle is ((0.9355 + 0.85) / 2, (0.7475 + 0.9) / 2) = (0.89275, 0.82375), which brings S1
  // to about (0.89855, 0.20475).
  EXPECT_NEAR(Get(set, MakeTag("S1  ")).x, 0.9f + (c6x - 0.9f) * 0.2f, 1e-6);
  EXPECT_NEAR(Get(set, MakeTag("S1  ")).y, 0.05f + (c6y - 0.05f) * 0.2f, 1e-6);
  EXPECT_EQ(info.earAdjusted, 0);  // all far from the ear
}

TEST(PhotoInfo, CopyMirroredProfilePoints) {
  ZEPPhotoInfo info;
  Fund(info.texturePoints);
  info.texturePoints.setPoint(MakeTag("S1  "), 0.1f, 0.2f, 3, 4);
  QVSG_FPCOORDS other;
  Fund(other);
  other.setPoint(MakeTag("S1  "), 0.25f, 0.6f, 9, 9);
  other.setPoint(MakeTag("S2  "), 0.75f, 0.7f, 9, 9);
  info.CopyMirroredProfile(other);
  const Point4 s1 = Get(info.texturePoints, MakeTag("S1  "));
  // The point keeps its id and y, and x becomes 1 - 0.25 = 0.75.
  EXPECT_EQ(s1.x, 0.75f);
  EXPECT_EQ(s1.y, 0.6f);
  EXPECT_EQ(s1.z, 3.0f);  // own z and w
  EXPECT_EQ(s1.w, 4.0f);
  // S2 was not set in the receiving record, so the copy also adds points and does not merely
  // update existing ones.
  EXPECT_EQ(Get(info.texturePoints, MakeTag("S2  ")).x, 0.25f);
  bool found;
  Get(info.texturePoints, MakeTag("S3  "), &found);
  EXPECT_FALSE(found);  // missing from the other set
}

TEST(PhotoInfo, MovePointTowardLeavesUnsetPointsUnset) {
  ZEPPhotoInfo info;
  QVSG_FPCOORDS set;
  Fund(set);
  // Moving an unset point must not create one, or a point that was never placed would appear in
  // the set.
  info.MovePointToward(set, 1, 1, MakeTag("FT  "), 0.5f);
  EXPECT_EQ(set.countSetPoints(), 0);
  set.setPoint(MakeTag("FT  "), 0, 2, 3, 4);
  info.MovePointToward(set, 1, 1, MakeTag("FT  "), 0.5f);
  const Point4 p = Get(set, MakeTag("FT  "));
  // Half of the way from (0, 2) to (1, 1) is (0.5, 1.5); z stays as it was.
  EXPECT_EQ(p.x, 0.5f);
  EXPECT_EQ(p.y, 1.5f);
  EXPECT_EQ(p.z, 3.0f);
}

// Texture and projection sets sharing K ids, with the left ear points.
void WarpSets(ZEPPhotoInfo& info) {
  Fund(info.texturePoints);
  Fund(info.reconProjection);
  const struct {
    uint32_t id;
    float x, y;
  } points[] = {{MakeTag("FT  "), 0.5f, 0.1f}, {MakeTag("FB  "), 0.5f, 0.9f},
                {MakeTag("EAL3"), 0.3f, 0.4f}, {MakeTag("EAL4"), 0.32f, 0.5f},
                {MakeTag("EAL5"), 0.3f, 0.6f}};
  for (const auto& p : points) {
    // The texture points lie 0.01 to the right of the projected ones, so a fitted warp should move
    // x by 0.01 and leave y alone.
    info.texturePoints.setPoint(p.id, p.x + 0.01f, p.y, 0, 1);
    info.reconProjection.setPoint(p.id, p.x, p.y, 0, 1);
  }
  info.texturePoints.setPoint(MakeTag("S9  "), 0.7f, 0.5f, 0, 1);  // not projected: no pair
}

TEST(PhotoInfo, SideWarpOfALeftProfileAddsTwoPairsBehindTheEar) {
  ZEPPhotoInfo info;
  info.viewKind = kViewLeftProfile;
  // Unit positions are scaled by 101 - 1 = 100 in both directions, which is why S9 at 0.7 is
  // expected at pixel 70 below.
  info.photo.Resize(101, 101);
  WarpSets(info);
  info.FitSideWarp();
  const QV_MATRIX& centres = info.textureWarp->Centres();
  // Five ids occur in both sets and come first; rows 5 and 6 are the added ear pairs. Their
  // heights, 0.55 and 0.45, lie halfway from EAL4 to EAL5 and from EAL4 to EAL3.
  ASSERT_EQ(centres.Rows(), 5 + 2);
  EXPECT_NEAR(centres(5, 0), 0.32 + 0.02, 1e-6);
  EXPECT_NEAR(centres(5, 1), 0.55, 1e-6);
  EXPECT_NEAR(centres(6, 0), 0.32 + 0.02, 1e-6);
  EXPECT_NEAR(centres(6, 1), 0.45, 1e-6);
  // Each source pair maps onto its target, the ear pairs included.
  float x, y, z;
  info.textureWarp->MapPoint(centres(5, 0), centres(5, 1), 0, &x, &y, &z);
  // The target of the added pair starts from the texture position of EAL4, 0.32 + 0.01, so this
  // pair follows the same shift as the others.
  EXPECT_NEAR(x, 0.33 + 0.02, 1e-4);
  info.textureWarp->MapPoint(0.5f, 0.1f, 0, &x, &y, &z);
  EXPECT_NEAR(x, 0.51, 1e-4);
  // The texture points in pixels came along.
  EXPECT_FLOAT_EQ(Get(info.texturePointsPixels, MakeTag("S9  ")).x, 70.0f);

  ZEPPhotoInfo front;
  front.viewKind = kViewFront;
  WarpSets(front);
  front.FitFrontWarp();
  // The same points give five pairs in a front view, without the additions behind the ear.
  EXPECT_EQ(front.textureWarp->Centres().Rows(), 5);
}

TEST(PhotoInfo, LuminanceBandsChangeOnlyTheLuminance) {
  ZEPPhotoInfo info;
  info.photo = qvzep_test::MakePhotoBitmap(96, 80, 5);
  // The photo is changed in place, so the comparison needs its pixels from before the call.
  const QV_Bitmap before(info.photo);
  info.ReweightLuminanceBands(1.0f);
  double lumChange = 0;
  double maxChromaChange = 0;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 96; ++x) {
      const uint8_t* a = before.PixelAt(x, y);
      const uint8_t* b = info.photo.PixelAt(x, y);
      const auto yuv = [](const uint8_t* p, double* out) {
        // Pixels are stored as blue, green, red, so p[2] takes the red weight. out[0] is the
        // luminance, and the other two are the chrominance that has to survive.
        out[0] = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
        out[1] = -0.147 * p[2] - 0.289 * p[1] + 0.436 * p[0];
        out[2] = 0.615 * p[2] - 0.515 * p[1] - 0.1 * p[0];
      };
      double ya[3], yb[3];
      yuv(a, ya);
      yuv(b, yb);
      lumChange += std::fabs(ya[0] - yb[0]);
      // Clamping to 0 .. 255 may shift a saturated pixel's chrominance.
      const bool clamped = b[0] == 0 || b[0] == 255 || b[1] == 0 || b[1] == 255 || b[2] == 0 ||
                           b[2] == 255;
      // Clamped pixels are left out of the chrominance check but still count in the mean luminance
      // change above.
      if (!clamped) {
        maxChromaChange = std::max(maxChromaChange, std::fabs(ya[1] - yb[1]));
        maxChromaChange = std::max(maxChromaChange, std::fabs(ya[2] - yb[2]));
      }
    }
  }
  EXPECT_GT(lumChange / (96 * 80), 0.5);  // the fine bands were strengthened
  EXPECT_LT(maxChromaChange, 2.0);        // rounding and truncation only

  // A photo smaller than the coarsest band still works.
  ZEPPhotoInfo small;
  small.photo = qvzep_test::MakePhotoBitmap(9, 7, 2);
  small.ReweightLuminanceBands(0.5f);
  EXPECT_EQ(small.photo.width, 9);
}

TEST(PhotoSet, OwnsItsRecords) {
  ZEPPhotoSet set;
  ZEPPhotoInfo* a = new ZEPPhotoInfo();
  ZEPPhotoInfo* b = new ZEPPhotoInfo();
  set.Replace(0, a);
  set.Replace(2, b);
  EXPECT_EQ(set[0], a);
  EXPECT_EQ(set[1], nullptr);
  EXPECT_EQ(set[10], nullptr);
  EXPECT_EQ(set[-1], nullptr);
  set.SwapSlots(0, 1);
  EXPECT_EQ(set[1], a);
  EXPECT_EQ(set[0], nullptr);
  // Take empties the slot and hands the record to the caller. The test gives it back through the
  // next Replace, so it is deleted once, with the set.
  ZEPPhotoInfo* taken = set.Take(1);
  EXPECT_EQ(taken, a);
  EXPECT_EQ(set[1], nullptr);
  set.Replace(2, taken);  // b is deleted
  EXPECT_EQ(set[2], a);
  // Replacing a record by itself has to be a no-op: deleting the old occupant first would leave
  // the slot pointing at freed memory.
  set.Replace(2, a);  // the same record stays
  EXPECT_EQ(set[2], a);
  set.Replace(12, new ZEPPhotoInfo());  // no such slot: deleted
}

}  // namespace
