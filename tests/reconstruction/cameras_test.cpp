// The reconstruction cameras: derived members, accepted and refused
// matrices.
#include "reconstruction/cameras.h"

#include <gtest/gtest.h>

#include <cmath>

#include "arraylib/mw_operators.h"
#include "foundation/job_state.h"
#include "recon_checks.h"
#include "support/array_builders.h"

namespace {

using qvzep_test::Mat;
using recon_test::Near;
using recon_test::RaisesMismatch;

// C = +-(0, 0, 1, 0): the camera looks along z.
::testing::AssertionResult LooksAlongZ(const _mwArray& c) {
  // The shape comes first because the sign test below reads the third element.
  if (c.rows != 4 || c.cols != 1) return ::testing::AssertionFailure() << "centre not 4 x 1";
  // A homogeneous centre is fixed only up to its factor, so both signs pass: (0, 0, -1, 0) is
  // multiplied by -1 before it is compared.
  const float sign = c.ElementAt(2) < 0 ? -1.0f : 1.0f;
  return Near(c * sign, 4, 1, {0, 0, 1, 0});
}

TEST(ProjectiveCamera, StartsAsIdentityWithCentreAtOrigin) {
  QV3D_ProjCam camera;
  EXPECT_TRUE(Near(camera, 3, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  const _mwArray c = camera.GetCentre();
  // Stops the test before the fourth element of a shorter array is read.
  ASSERT_EQ(c.rows, 4);
  // The homogeneous origin is (0, 0, 0, 1) or its negative, hence the absolute value.
  EXPECT_NEAR(std::fabs(c.ElementAt(3)), 1.0f, 1e-6f);
}

TEST(ScaledOrthographicCamera, DefaultMembers) {
  QV3D_SoCam camera;
  // Scale and pose both carry a minus sign in their first two rows. The signs cancel in the
  // product, which gives the default matrix with rows (1, 0, 0, 0), (0, 1, 0, 0) and (0, 0, 0, 1).
  EXPECT_TRUE(Near(camera.GetScaleMatrix(), 3, 3, {-1, 0, 0, 0, -1, 0, 0, 0, 1}));
  EXPECT_TRUE(Near(camera.GetPoseMatrix(), 3, 4, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(LooksAlongZ(camera.GetCentre()));
}

TEST(ScaledOrthographicCamera, FactorsAScaledMatrix) {
  QV3D_SoCam camera;
  const _mwArray P = Mat({{2, 0, 0, 5}, {0, 2, 0, 7}, {0, 0, 0, 1}});
  camera.SetMatrix(P);
  EXPECT_TRUE(Near(camera, 3, 4, {2, 0, 0, 5, 0, 2, 0, 7, 0, 0, 0, 1}));
  // The first row's left part (2, 0, 0) has length 2, which enters the scale matrix negated.
  EXPECT_TRUE(Near(camera.GetScaleMatrix(), 3, 3, {-2, 0, 0, 0, -2, 0, 0, 0, 1}));
  // The first two rows are divided by the scale -2, translations included: 5 becomes -2.5 and 7
  // becomes -3.5.
  EXPECT_TRUE(Near(camera.GetPoseMatrix(), 3, 4, {-1, 0, 0, -2.5f, 0, -1, 0, -3.5f, 0, 0, 0, 1}));
  EXPECT_TRUE(LooksAlongZ(camera.GetCentre()));
  // Multiplying the two factors has to give back P, so a sign changed in one of them must change
  // in the other too.
  EXPECT_TRUE(Near(camera.GetScaleMatrix() * camera.GetPoseMatrix(), 3, 4,
                   {2, 0, 0, 5, 0, 2, 0, 7, 0, 0, 0, 1}));
}

TEST(ScaledOrthographicCamera, RotatedCameraKeepsUnitPoseRows) {
  // Scale 3, a rotation about y by 30 degrees: the centre is the rotated
  // viewing direction.
  const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  QV3D_SoCam camera;
  camera.SetMatrix(Mat({{3 * c, 0, 3 * s, 1}, {0, 3, 0, 2}, {0, 0, 0, 1}}));
  // The first row's left part has length 3 because the squares of c and s add up to 1. Dividing by
  // -3 turns the translations 1 and 2 into -1/3 and -2/3.
  EXPECT_TRUE(Near(camera.GetPoseMatrix(), 3, 4,
                   {-c, 0, -s, -1.0f / 3, 0, -1, 0, -2.0f / 3, 0, 0, 0, 1}));
  const _mwArray centre = camera.GetCentre();
  const float sign = centre.ElementAt(2) < 0 ? -1.0f : 1.0f;
  // The centre is the null vector of P: its first row gives 3c * (-s) + 3s * c = 0, the other two
  // rows give 0 directly.
  EXPECT_TRUE(Near(centre * sign, 4, 1, {-s, 0, c, 0}));
}

TEST(ScaledOrthographicCamera, RefusedMatricesLeaveTheCameraUnchanged) {
  // Wrong shapes, and a rank-2 P whose null space is a plane (no single
  // centre).
  const _mwArray refused[] = {
      Mat({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
      Mat({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
      Mat({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}}),
  };
  for (const _mwArray& M : refused) {
    QV3D_SoCam camera;
    // A matrix other than the default, so that a refusal that reset the camera would show up below
    // as well.
    camera.SetMatrix(Mat({{2, 0, 0, 5}, {0, 2, 0, 7}, {0, 0, 0, 1}}));
    EXPECT_TRUE(RaisesMismatch([&] { camera.SetMatrix(M); })) << M.rows << " x " << M.cols;
    EXPECT_TRUE(Near(camera, 3, 4, {2, 0, 0, 5, 0, 2, 0, 7, 0, 0, 0, 1}));
    EXPECT_TRUE(Near(camera.GetScaleMatrix(), 3, 3, {-2, 0, 0, 0, -2, 0, 0, 0, 1}));
    EXPECT_TRUE(LooksAlongZ(camera.GetCentre()));
  }
}

TEST(ScaledOrthographicCamera, ZeroFirstRowGivesZeroScale) {
  QV3D_SoCam camera;
  // The rows are independent, so there is a single centre and the matrix is accepted although its
  // first row has no length.
  camera.SetMatrix(Mat({{0, 0, 0, 1}, {0, 2, 1, 0}, {1, 0, 0, 0}}));
  EXPECT_TRUE(Near(camera.GetScaleMatrix(), 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // With scale 0 the first two rows become zeros instead of the result of a division by zero, even
  // the second row, which is not zero in P. The third row is kept unscaled.
  EXPECT_TRUE(Near(camera.GetPoseMatrix(), 3, 4, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(ScaledOrthographicCamera, WritesThroughTheArrayNeedUpdateDerived) {
  QV3D_SoCam camera;
  camera.Assign(Mat({{2, 0, 0, 5}, {0, 2, 0, 7}, {0, 0, 0, 1}}));
  // Assign changed only the array, so the scale is still that of the default matrix.
  EXPECT_TRUE(Near(camera.GetScaleMatrix(), 3, 3, {-1, 0, 0, 0, -1, 0, 0, 0, 1}));
  camera.UpdateDerived();
  EXPECT_TRUE(Near(camera.GetScaleMatrix(), 3, 3, {-2, 0, 0, 0, -2, 0, 0, 0, 1}));
  // The first two rows are parallel, so the rank is 2 and no single centre exists.
  camera.Assign(Mat({{1, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 1}}));
  EXPECT_TRUE(RaisesMismatch([&] { camera.UpdateDerived(); }));
  // The scale still belongs to the last update that succeeded.
  EXPECT_TRUE(Near(camera.GetScaleMatrix(), 3, 3, {-2, 0, 0, 0, -2, 0, 0, 0, 1}));
}

TEST(ScaledOrthographicCamera, InterruptTakesEffectBeforeAnyChange) {
  QV3D_SoCam camera;
  qvzep_test::ResetJobState();
  // Raised by hand before the call, so the very first check inside SetMatrix can see it.
  InterruptFlag.store(1);
  try {
    camera.SetMatrix(Mat({{2, 0, 0, 5}, {0, 2, 0, 7}, {0, 0, 0, 1}}));
    ADD_FAILURE() << "nothing raised";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_INTERRUPTED);
  }
  // Resets again before the comparisons, so that the raised flag stays confined to the one call.
  qvzep_test::ResetJobState();
  EXPECT_TRUE(Near(camera, 3, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(Near(camera.GetScaleMatrix(), 3, 3, {-1, 0, 0, 0, -1, 0, 0, 0, 1}));
}

TEST(ScaledOrthographicCamera, AccessorsReturnCopies) {
  QV3D_SoCam camera;
  _mwArray q = camera.GetPoseMatrix();
  // Writes a value the pose does not hold; if the accessor gave access to the member itself, the
  // check below would read 42 instead of -1.
  q.SetFloatElement(0, 0, 42.0f);
  _mwArray c = camera.GetCentre();
  c.SetFloatElement(0, 0, 42.0f);
  EXPECT_EQ(camera.GetPoseMatrix().ElementAt(0, 0), -1.0f);
  EXPECT_NE(camera.GetCentre().ElementAt(0, 0), 42.0f);
}

}  // namespace
