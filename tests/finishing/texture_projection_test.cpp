// Texture projections and the head's wedge rule: cylinder u and v, the
// bend over the top, and which wedges keep their coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "finishing/texture_projection.h"
#include "finishing/uv_sower.h"
#include "scenegraph/mesh_elements.h"

namespace {

// P and Q repeat the bend's two polynomials in the test itself, so the expected v above 0.8 does
// not come from the code under test.
float P(float u) {
  return 5.711f * u * u * u - 2.8555f * u * u * u * u - 3.1241f * u * u + 0.2686f * u + 0.1153f;
}
float Q(float h) { return 1.7945f * h * h * h - 1.3466f * h * h + 0.5625f * h - 0.0037f; }

// The axis lies at z = 1.
void SetAxisBox(QV_CYLPROJECTION& c) { c.source.set(-1.0f, 1.0f, 0.0f, 1.0f, -4.0f, 6.0f); }

TEST(CylinderProjection, AnglesMapToTheDenseFrontAndTheSparseBack) {
  QV_CYLPROJECTION c;
  SetAxisBox(c);
  // z = 5 is in front of the axis and z = -3 behind it. The two rows behind differ only in the
  // sign of zero: 0.0f and -0.0f compare equal, yet project() must send them to opposite ends of
  // u.
  struct Case {
    float x, z;
    float u;
  } cases[] = {
      {0.0f, 5.0f, 0.5f},   // in front of the axis
      {0.0f, -3.0f, 1.0f},  // exactly behind: a = 1
      {-0.0f, -3.0f, 0.0f}, // behind from the other side: a = 0
      // A quarter turn: a = 0.75, b = 0.5, u = 1 - (0.25 + 0.5) / 4.
      {4.0f, 1.0f, 1.0f - 0.1875f},
      {-4.0f, 1.0f, 0.1875f},
  };
  for (const Case& k : cases) {
    const float p[4] = {k.x, 0.5f, k.z, 1.0f};
    float u, v;
    c.project(p, &u, &v);
    EXPECT_NEAR(u, k.u, 1e-6f) << k.x << ", " << k.z;
    EXPECT_FLOAT_EQ(v, 0.5f);
  }
}

TEST(CylinderProjection, HeightsAbove08BendOverTheTopAndClamp) {
  QV_CYLPROJECTION c;
  SetAxisBox(c);
  float u, v;
  const float top[4] = {0.0f, 1.0f, 5.0f, 1.0f};
  c.project(top, &u, &v);
  // P(0.5) is about 0.004 and Q(1) about 1.0067, so the sum is about 1.0037 and the clamp brings
  // the expected v to 1.
  const float expected = 0.8f + (3.0f * P(0.5f) + Q(1.0f)) / 5.0f;
  EXPECT_NEAR(v, std::fmin(std::fmax(expected, 0.0f), 1.0f), 1e-6f);
  const float low[4] = {0.0f, 0.8f, 5.0f, 1.0f};
  c.project(low, &u, &v);
  EXPECT_FLOAT_EQ(v, 0.8f);
  const float below[4] = {0.0f, -0.5f, 5.0f, 1.0f};
  c.project(below, &u, &v);
  EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST(HeadProjection, HeightsNormaliseAndTheTargetFlipsV) {
  QVSG_BBOX box;
  box.set(-5.0f, 5.0f, 10.0f, 30.0f, -5.0f, 5.0f);
  QV_CYLPROJECTION c;
  ASSERT_TRUE(QVUVSOW::MakeHeadProjection(QVSG_MATRIX4X4(), box, c));
  float u, v;
  c.map(0.0f, 10.0f, 5.0f, 1.0f, &u, &v);
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 1.0f);  // the bottom of the box: v' = 1 - 0.75 * 0
  c.map(0.0f, 20.0f, 5.0f, 1.0f, &u, &v);
  EXPECT_FLOAT_EQ(v, 1.0f - 0.75f * 0.5f);
  // Without extent in y the heights have no range to be divided by, so the call must report
  // failure.
  QVSG_BBOX flat;
  flat.set(-5.0f, 5.0f, 10.0f, 10.0f, -5.0f, 5.0f);
  EXPECT_FALSE(QVUVSOW::MakeHeadProjection(QVSG_MATRIX4X4(), flat, c));
}

TEST(HeadWedges, WedgesAboveTheCylinderMapKeepTheirCoordinates) {
  QVSG_BBOX box;
  box.set(-5.0f, 5.0f, 0.0f, 20.0f, -5.0f, 5.0f);
  QV_CYLPROJECTION c;
  ASSERT_TRUE(QVUVSOW::MakeHeadProjection(QVSG_MATRIX4X4(), box, c));
  QVUVSOW_WEDGEFN function(c);
  QVSG_VERTEX vertex;
  vertex.x = 0.0f;
  vertex.y = 10.0f;
  vertex.z = 5.0f;
  QVSG_WEDGE in, out;
  // The old v decides: 0.2363 keeps the wedge's coordinates, 0.2364 gets the projected u = 0.5 and
  // v = 0.625.
  in.uv[0] = {0.3f, 0.2363f};
  function.apply(&out, vertex, in);
  EXPECT_FLOAT_EQ(out.uv[0].u, 0.3f);
  EXPECT_FLOAT_EQ(out.uv[0].v, 0.2363f);
  in.uv[0] = {0.3f, 0.2364f};
  function.apply(&out, vertex, in);
  EXPECT_FLOAT_EQ(out.uv[0].u, 0.5f);
  EXPECT_FLOAT_EQ(out.uv[0].v, 1.0f - 0.75f * 0.5f);
}

TEST(HeadWedges, AWedgeAtTheBackStaysOnTheSideOfItsOldCoordinates) {
  QVSG_BBOX box;
  box.set(-5.0f, 5.0f, 0.0f, 20.0f, -5.0f, 5.0f);
  QV_CYLPROJECTION c;
  ASSERT_TRUE(QVUVSOW::MakeHeadProjection(QVSG_MATRIX4X4(), box, c));
  QVUVSOW_WEDGEFN function(c);
  QVSG_VERTEX behind;
  behind.x = 0.01f;  // just right of the back: u near 1
  behind.y = 10.0f;
  behind.z = -5.0f;
  QVSG_WEDGE in, out;
  // v = 0.5 is past the limit, so the wedge is projected. The plain u would be near 1; the old u
  // of 0.05 must pull it to the low side, or a triangle at the seam would stretch across the
  // texture.
  in.uv[0] = {0.05f, 0.5f};
  function.apply(&out, behind, in);
  EXPECT_LT(out.uv[0].u, 0.2f);
  in.uv[0] = {0.95f, 0.5f};
  function.apply(&out, behind, in);
  EXPECT_GT(out.uv[0].u, 0.8f);
}

TEST(EyeProjection, EveryAxisScalesToTheBoxAndAFlatAxisMapsToZero) {
  QVSG_BBOX box;
  // x runs from 2 to 4, so 3 maps to 0.5. y has no extent, and v must come out as 0 instead of 0 /
  // 0.
  box.set(2.0f, 4.0f, 1.0f, 1.0f, 0.0f, 1.0f);
  QV_PLANARPROJECTION p;
  QVUVSOW::MakeEyeProjection(QVSG_MATRIX4X4(), box, p);
  float u, v;
  p.map(3.0f, 1.0f, 0.5f, 1.0f, &u, &v);
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.0f);
}

}  // namespace
