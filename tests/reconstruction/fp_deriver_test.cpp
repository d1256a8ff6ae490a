// The texture points of each photo: which points the lists copy, which they
// move and when, in the unit and pixel sets, for the front and both
// profiles.
#include "reconstruction/fp_deriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fund_fixture.h"
#include "job/photo_info.h"

namespace {

using recon_test::Id;

constexpr int kFrontListed = 91 + 69;

// Every point of "FUND" set in both analysed sets: unit (x, y) spread over
// the photo from the point's index, pixel = unit x 100, z = 0.5, w = 1;
// "FT" and "FB" on a tilted face axis, "S9" and "DN45" where the profile
// moves need them.
class DeriverTest : public ::testing::Test {
 protected:
  void SetUp() override { Fill(photo); }

  static void Fill(ZEPPhotoInfo& p) {
    recon_test::UseFund(p.analysisPointsUnit);
    recon_test::UseFund(p.analysisPoints);
    for (int32_t i = 0; i < p.analysisPointsUnit.getNumPoints(); ++i) {
      const float x = 0.1f + 0.8f * static_cast<float>((i * 37) % 101) / 100.0f;
      const float y = 0.1f + 0.8f * static_cast<float>((i * 53) % 97) / 96.0f;
      p.analysisPointsUnit.setPointAt(static_cast<uint32_t>(i), x, y, 0.5f, 1.0f);
      p.analysisPoints.setPointAt(static_cast<uint32_t>(i), 100 * x, 100 * y, 0.5f, 1.0f);
    }
    SetBoth(p, "FT", 0.55f, 0.2f);
    SetBoth(p, "FB", 0.45f, 0.8f);
    SetBoth(p, "S9", 0.7f, 0.5f);
    SetBoth(p, "DN45", 0.4f, 0.9f);
  }
  static void SetBoth(ZEPPhotoInfo& p, const char* name, float x, float y) {
    p.analysisPointsUnit.setPoint(Id(name), x, y, 0.5f, 1.0f);
    p.analysisPoints.setPoint(Id(name), 100 * x, 100 * y, 0.5f, 1.0f);
  }

  // Analysed and texture positions of a point (unit set); false when the
  // texture point is unset.
  static bool Texture(const ZEPPhotoInfo& p, const char* name, float* x, float* y) {
    float z, w;
    return p.texturePoints.getPoint(Id(name), x, y, &z, &w);
  }
  static void Analysed(const ZEPPhotoInfo& p, const char* name, float* x, float* y) {
    float z, w;
    p.analysisPointsUnit.getPoint(Id(name), x, y, &z, &w);
  }
  // True when the texture unit point is set and differs from the analysed.
  static bool Moved(const ZEPPhotoInfo& p, const char* name) {
    float ax, ay, tx, ty;
    Analysed(p, name, &ax, &ay);
    if (!Texture(p, name, &tx, &ty)) return false;
    return ax != tx || ay != ty;
  }
  // The pixel texture point equals the analysed pixel point.
  static bool PixelUnmoved(const ZEPPhotoInfo& p, const char* name) {
    float ax, ay, az, aw, tx, ty, tz, tw;
    p.analysisPoints.getPoint(Id(name), &ax, &ay, &az, &aw);
    return p.texturePointsPixels.getPoint(Id(name), &tx, &ty, &tz, &tw) && ax == tx && ay == ty &&
           az == tz && aw == tw;
  }

  ZEPPhotoInfo photo;
};

TEST_F(DeriverTest, FrontTruthTableOfAutomaticHeadVariantAndPhotoAxis) {
  for (int automatic = 0; automatic < 2; ++automatic) {
    for (int variant = 0; variant < 2; ++variant) {
      for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE("automatic " + std::to_string(automatic) + " variant " +
                     std::to_string(variant) + " axis " + std::to_string(axis));
        ZEPPhotoInfo front;
        Fill(front);
        ZEPFPDeriver deriver;
        deriver.SetAutomatic(automatic != 0);
        deriver.SetHeadVariant(variant != 0);
        deriver.SetUsePhotoAxis(axis != 0);
        deriver.DeriveFront(front);
        EXPECT_EQ(Moved(front, "FB"), automatic != 0 && variant == 0);
        for (const char* name : {"FT", "JW7", "JW15", "FR3", "EAR4", "RCHM", "LJMI", "LCHC"}) {
          EXPECT_EQ(Moved(front, name), axis != 0) << name;
        }
        for (const char* name : {"ER1", "M24", "JW6", "S11", "EYR1", "LOR6", "RBC"}) {
          EXPECT_FALSE(Moved(front, name)) << name;
        }
        // Every listed point, moved or not, arrives unmoved in pixels.
        for (const char* name : {"FT", "FB", "JW7", "EAR4", "ER1"}) {
          EXPECT_TRUE(PixelUnmoved(front, name)) << name;
        }
      }
    }
  }
}

TEST_F(DeriverTest, FrontLeavesUnlistedPointsAndCurvesUnset) {
  ZEPFPDeriver deriver;
  deriver.SetUsePhotoAxis(true);
  deriver.DeriveFront(photo);
  for (const char* name : {"FR1", "ROR2", "S1", "S5", "S10", "DN1", "RE1"}) {
    float x, y, z, w;
    EXPECT_FALSE(photo.texturePoints.getPoint(Id(name), &x, &y, &z, &w)) << name;
    EXPECT_FALSE(photo.texturePointsPixels.getPoint(Id(name), &x, &y, &z, &w)) << name;
  }
  for (int32_t c = 0; c < photo.texturePoints.getNumCurves(); ++c) {
    EXPECT_FALSE(photo.texturePoints.isCurveSet(static_cast<uint32_t>(c)));
  }
  // 91 curve points and 69 named points.
  EXPECT_EQ(photo.texturePoints.countSetPoints(), kFrontListed);
  EXPECT_EQ(photo.texturePointsPixels.countSetPoints(), kFrontListed);
}

TEST_F(DeriverTest, AxisMovesFollowTheFaceAxis) {
  ZEPFPDeriver deriver;
  deriver.SetUsePhotoAxis(true);
  deriver.DeriveFront(photo);
  const double ox = 0.45, oy = 0.8;
  const double len = std::hypot(0.1, -0.6);
  const double ax = 0.1 / len, ay = -0.6 / len;
  // "FT" lands on the axis at 0.96 of its foot's distance from "FB".
  float tx, ty, px, py;
  ASSERT_TRUE(Texture(photo, "FT", &tx, &ty));
  const double t = (0.55 - ox) * ax + (0.2 - oy) * ay;
  EXPECT_NEAR(tx, ox + ax * t * 0.96, 1e-6);
  EXPECT_NEAR(ty, oy + ay * t * 0.96, 1e-6);
  // "JW7" moves a quarter of the way to its foot on the axis.
  Analysed(photo, "JW7", &px, &py);
  ASSERT_TRUE(Texture(photo, "JW7", &tx, &ty));
  const double dx = px - ox, dy = py - oy, s = dx * ax + dy * ay;
  EXPECT_NEAR(tx, px + 0.25 * (ax * s - dx), 1e-6);
  EXPECT_NEAR(ty, py + 0.25 * (ay * s - dy), 1e-6);
}

TEST_F(DeriverTest, RaisedFBMovesUpByAFractionOfTheFaceHeight) {
  ZEPFPDeriver deriver;
  deriver.SetAutomatic(true);
  deriver.DeriveFront(photo);
  float x, y;
  ASSERT_TRUE(Texture(photo, "FB", &x, &y));
  EXPECT_FLOAT_EQ(x, 0.45f);
  EXPECT_NEAR(y, 0.8 - 0.05 * std::hypot(0.1, 0.6), 1e-6);
}

TEST_F(DeriverTest, ProfilesArePlainCopiesWhenNotAutomatic) {
  for (int variant = 0; variant < 2; ++variant) {
    ZEPPhotoInfo right, left;
    Fill(right);
    Fill(left);
    left.viewKind = kViewLeftProfile;
    ZEPFPDeriver deriver;
    deriver.SetHeadVariant(variant != 0);
    deriver.SetUsePhotoAxis(true);
    deriver.DeriveRight(right);
    deriver.DeriveLeft(left);
    for (const char* name : {"FT", "S3", "S5", "S6", "DN46", "DN47", "ADAM", "RE1", "FHR"}) {
      EXPECT_FALSE(Moved(right, name)) << name;
      float x, y;
      EXPECT_TRUE(Texture(right, name, &x, &y)) << name;
    }
    float x, y;
    EXPECT_TRUE(Texture(left, "LE35", &x, &y));
    EXPECT_TRUE(Texture(left, "FHL", &x, &y));
    EXPECT_FALSE(Texture(left, "FHR", &x, &y));
    EXPECT_FALSE(Texture(right, "LE1", &x, &y));
  }
}

TEST_F(DeriverTest, AutomaticProfileMovesAndTheDN45SideByViewKind) {
  struct Case {
    uint8_t viewKind;
    bool right;
    double sign;
  };
  for (const Case c : {Case{kViewRightProfile, true, -1.0}, Case{kViewLeftProfile, false, 1.0},
                       Case{kViewFront, true, -1.0}}) {
    SCOPED_TRACE(static_cast<int>(c.viewKind));
    ZEPPhotoInfo p;
    Fill(p);
    p.viewKind = c.viewKind;
    ZEPFPDeriver deriver;
    deriver.SetAutomatic(true);
    if (c.right) {
      deriver.DeriveRight(p);
    } else {
      deriver.DeriveLeft(p);
    }
    for (const char* name : {"DN46", "DN47", "ADAM"}) {
      float ax, ay, tx, ty;
      Analysed(p, name, &ax, &ay);
      ASSERT_TRUE(Texture(p, name, &tx, &ty));
      EXPECT_NEAR(tx, 0.4 + c.sign * std::hypot(ax - 0.4, ay - 0.9), 1e-6) << name;
      EXPECT_FLOAT_EQ(ty, 0.9f) << name;
      EXPECT_TRUE(PixelUnmoved(p, name)) << name;
    }
    float tx, ty;
    ASSERT_TRUE(Texture(p, "FT", &tx, &ty));
    EXPECT_NEAR(tx, 0.55 + 0.05 * (0.45 - 0.55), 1e-6);
    EXPECT_NEAR(ty, 0.2 + 0.05 * (0.8 - 0.2), 1e-6);
    float ax, ay;
    Analysed(p, "S3", &ax, &ay);
    ASSERT_TRUE(Texture(p, "S3", &tx, &ty));
    EXPECT_NEAR(tx, ax + 0.08 * (0.7 - ax), 1e-6);
    EXPECT_NEAR(ty, ay + 0.08 * (0.5 - ay), 1e-6);
    EXPECT_TRUE(Moved(p, "S5"));
    EXPECT_FALSE(Moved(p, "S4"));
  }
}

TEST_F(DeriverTest, PointSetOnlyInPixelsArrivesOnlyInPixels) {
  photo.analysisPointsUnit.setCollection(MakeTag("LAND"));  // no FUND unit points at all
  photo.analysisPointsUnit.setCollection(MakeTag("FUND"));
  ZEPFPDeriver deriver;
  deriver.SetUsePhotoAxis(true);
  deriver.DeriveFront(photo);
  EXPECT_EQ(photo.texturePoints.countSetPoints(), 0);
  EXPECT_EQ(photo.texturePointsPixels.countSetPoints(), kFrontListed);
}

// Moves whose reference point is missing, and an axis of no length, copy the
// point unmoved instead of dividing by zero or reading an unset point.
TEST_F(DeriverTest, MissingReferencesAndAZeroAxisFallBackToCopies) {
  ZEPPhotoInfo front;
  Fill(front);
  SetBoth(front, "FT", 0.45f, 0.8f);  // FT = FB
  ZEPFPDeriver deriver;
  deriver.SetUsePhotoAxis(true);
  deriver.DeriveFront(front);
  for (const char* name : {"FT", "JW7", "EAR4", "LCHC"}) {
    EXPECT_FALSE(Moved(front, name)) << name;
    float x, y;
    EXPECT_TRUE(Texture(front, name, &x, &y) && std::isfinite(x) && std::isfinite(y)) << name;
  }

  ZEPPhotoInfo profile;
  Fill(profile);
  float z, w;
  // DN45, S9 and FB unset in the unit set.
  QVSG_FPCOORDS without;
  without.copy(profile.analysisPointsUnit);
  QVSG_FPCOORDS dropped;
  recon_test::UseFund(dropped);
  for (const char* name : {"DN45", "S9", "FB"}) dropped.setPoint(Id(name), 0, 0, 0, 1);
  profile.analysisPointsUnit.subtract(without, dropped);
  ZEPFPDeriver automatic;
  automatic.SetAutomatic(true);
  automatic.DeriveRight(profile);
  for (const char* name : {"DN46", "ADAM", "S3", "FT", "S5"}) {
    EXPECT_FALSE(Moved(profile, name)) << name;
    float x, y;
    EXPECT_TRUE(profile.texturePoints.getPoint(Id(name), &x, &y, &z, &w)) << name;
  }
  ZEPPhotoInfo noTop;
  Fill(noTop);
  QVSG_FPCOORDS ft;
  recon_test::UseFund(ft);
  ft.setPoint(Id("FT"), 0, 0, 0, 1);
  without.copy(noTop.analysisPointsUnit);
  noTop.analysisPointsUnit.subtract(without, ft);
  ZEPFPDeriver raised;
  raised.SetAutomatic(true);
  raised.DeriveFront(noTop);
  EXPECT_FALSE(Moved(noTop, "FB"));
}

TEST_F(DeriverTest, RepeatedDerivationOverwritesOnlyListedPoints) {
  recon_test::UseFund(photo.texturePoints);
  photo.texturePoints.setPoint(Id("FR1"), 9, 9, 9, 1);
  ZEPFPDeriver deriver;
  deriver.DeriveFront(photo);
  float x, y, z, w;
  ASSERT_TRUE(photo.texturePoints.getPoint(Id("FR1"), &x, &y, &z, &w));
  EXPECT_EQ(x, 9.0f);
  EXPECT_TRUE(photo.texturePoints.getPoint(Id("ER1"), &x, &y, &z, &w));
}

}  // namespace
