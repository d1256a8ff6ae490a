// The reconstruction on ground-truth jobs of synthetic persons: the
// invariants of its steps and its accuracy on a few cases (the full table
// comes from tools/eval-head).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "reconstruction/head_rec_sos.h"
#include "reconstruction/index_rows.h"
#include "recon_run.h"
#include "support/job_reset.h"

namespace {

using recon_eval::CaseResult;
using recon_eval::PersonShape;
using recon_eval::TruthCase;

TruthCase PosedCase(PersonShape shape, double sigma, double sign, uint64_t seed,
                    bool deriveFront = false) {
  TruthCase c;
  c.shape = shape;
  c.frontYaw = 3 * sign;
  c.frontRoll = 5 * sign;
  c.profileYaw = -3 * sign;
  c.profileRoll = -5 * sign;
  c.noiseSigma = sigma;
  c.noiseSeed = seed;
  c.deriveFront = deriveFront;
  return c;
}

struct AccuracyCase {
  PersonShape shape;
  double sigma;
  double sign;
  uint64_t seed;
  double triangulatedLimit;  // per cent of the FT-FB height
  double allLimit;
  bool deriveFront;
};

class GroundTruthReconstruction : public ::testing::TestWithParam<AccuracyCase> {
 protected:
  void TearDown() override { qvzep_test::ResetJobState(); }
};

// The front projection of every triangulated point is its front view point,
// and the profiles' "S9" lies on the projection of the reconstructed "S9"
// before the final morph; the triangulated points stay within the targets
// (1.5 % of the "FT"-"FB" height without noise, 3 % at 2 pixels) with a
// margin, on a person shaped like the template and on the deformed one.
// With the front points derived from the contours the synthetic head's
// "S10", "S11", "S12" and mouth corners are seen where its contours put
// them, which raises the floor to about 3 %.
TEST_P(GroundTruthReconstruction, KeepsItsInvariantsAndItsAccuracy) {
  const AccuracyCase& a = GetParam();
  const CaseResult r =
      recon_eval::RunCase(PosedCase(a.shape, a.sigma, a.sign, a.seed, a.deriveFront));
  ASSERT_FALSE(r.failed) << "code " << r.errorCode;
  EXPECT_GE(r.triangulated, 9);
  EXPECT_GT(r.reconstructed, 150);
  EXPECT_LE(r.frontReprojection, 1e-3);
  EXPECT_LE(r.s9Offset, 1e-3);
  EXPECT_LE(100 * r.triangulatedRms, a.triangulatedLimit);
  EXPECT_LE(100 * r.allRms, a.allLimit);
  EXPECT_LT(r.front.scalePercent, 3.0);
  EXPECT_LT(r.right.angleDegrees, 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Persons, GroundTruthReconstruction,
    ::testing::Values(AccuracyCase{PersonShape::kTemplate, 0, 1, 1000200, 1.0, 1.9, false},
                      AccuracyCase{PersonShape::kTemplate, 2, -1, 1000210, 1.6, 2.2, false},
                      AccuracyCase{PersonShape::kDeformed, 0, 1, 1000220, 1.1, 2.9, false},
                      AccuracyCase{PersonShape::kDeformed, 2, -1, 1000230, 1.1, 3.2, false},
                      AccuracyCase{PersonShape::kTemplate, 0, 1, 1000260, 3.3, 2.6, true}));

// On a person shaped like the template and seen square (no yaw, no roll),
// the initial cameras are the true ones: every template point that a view
// holds projects onto its view point, in the front and in the profile. The
// synthetic template leans its line from "FB" up to "S8" forward and stands
// "CHPT" in front of it: level cameras still see it
// exactly, because the cameras take the template's own upright.
TEST(GroundTruthInitialCameras, ProjectTheTemplateOntoEveryViewPoint) {
  recon_eval::TruthCase c;
  recon_eval::TruthJob job = recon_eval::BuildTruthJob(c);
  QV3D_HeadRecSoS rec;
  rec.PrepareViews(*job.templateLeaf, *job.photoSet, false);
  rec.InitialiseCameras(IndexRow({1, 2, 26, 32, 13, 20, 2, 18, 40, 44, 85}));
  for (const int k : {0, 1}) {
    const QV3D_HeadFP& view = rec.views[k].points;
    ASSERT_GT(IndexCount(view.pointIndices), 60) << "view " << k;
    double largest = 0;
    for (int i = 0; i < IndexCount(view.pointIndices); ++i) {
      const int row = IndexAt(view.pointIndices, i) - 1;
      double projected[2] = {0, 0};
      for (int r = 0; r < 2; ++r) {
        for (int j = 0; j < 4; ++j) {
          projected[r] += static_cast<double>(rec.cameras[k].ElementAt(r, j)) *
                          rec.templatePoints.ElementAt(row, j);
        }
      }
      largest = std::fmax(largest, std::hypot(projected[0] - view.ElementAt(row, 0),
                                              projected[1] - view.ElementAt(row, 1)));
    }
    EXPECT_LT(largest, 0.01) << "view " << k;
  }
  qvzep_test::ResetJobState();
}

TEST(GroundTruthFrontOnly, PlacesTheFrontPointsWithTheTemplatesDepth) {
  TruthCase c = PosedCase(PersonShape::kTemplate, 1, 1, 1000240);
  c.withProfile = false;
  const CaseResult r = recon_eval::RunCase(c);
  ASSERT_FALSE(r.failed) << "code " << r.errorCode;
  EXPECT_EQ(r.triangulated, 0);
  EXPECT_GT(r.reconstructed, 90);
  EXPECT_LE(100 * r.planeRms, 2.2);
  qvzep_test::ResetJobState();
}

// The front analysis hands over points of the face outline under the ear
// names ("EAR1" above the ear lobe, "EAR6" at the temple). The ears of a
// job with profiles come from the profiles, where they are seen: the
// front's outline points would carry them up and in onto the cheek.
TEST(GroundTruthEars, StayWhereTheProfileSeesThem) {
  // Ear RMS limits in per cent of the "FT"-"FB" height; carried onto the
  // outline points the ears missed by 16 %.
  const struct {
    bool outlineEars;
    double limit;
  } cases[] = {{false, 3.0}, {true, 8.0}};
  for (const auto& e : cases) {
    TruthCase c = PosedCase(PersonShape::kDeformed, 1, 1, 1000270, true);
    c.outlineEars = e.outlineEars;
    const CaseResult r = recon_eval::RunCase(c);
    ASSERT_FALSE(r.failed) << "code " << r.errorCode;
    ASSERT_GT(r.groupCount[recon_eval::kEars], 12);
    EXPECT_LE(100 * r.groupRms[recon_eval::kEars], e.limit)
        << "outline ears " << e.outlineEars;
  }
  qvzep_test::ResetJobState();
}

// Identical inputs give identical results.
TEST(GroundTruthReconstructionRuns, AreDeterministic) {
  const TruthCase c = PosedCase(PersonShape::kDeformed, 1, 1, 1000250);
  const CaseResult first = recon_eval::RunCase(c);
  const CaseResult second = recon_eval::RunCase(c);
  ASSERT_FALSE(first.failed);
  EXPECT_EQ(first.allRms, second.allRms);
  EXPECT_EQ(first.triangulatedRms, second.triangulatedRms);
  EXPECT_EQ(first.front.angleDegrees, second.front.angleDegrees);
  qvzep_test::ResetJobState();
}

}  // namespace

namespace {

// Photos are perspective pictures: the sides of the head lie further from
// the front camera than the face that sets its scale ("FT", "FB"), and a
// scaled orthographic reconstruction draws them too narrow. The depth step
// (a flag of the sequence, off by default) widens what lies behind the face; on
// pictures from pinhole cameras at 60 cm it takes back at least a third of
// the lost width (about 0.4: 6.8 % narrow becomes 4.1 %) without drawing
// the head wider than the truth, and leaves the points closer to it.
TEST(GroundTruthPerspective, DepthStepWidensTheSidesThatThePhotoShrinks) {
  const struct {
    PersonShape shape;
    bool withProfile;
  } cases[] = {{PersonShape::kTemplate, true}, {PersonShape::kDeformed, true},
               {PersonShape::kDeformed, false}};
  for (const auto& k : cases) {
    TruthCase c = PosedCase(k.shape, 1, 1, 1000280);
    c.withProfile = k.withProfile;
    c.perspective = true;
    const CaseResult plain = recon_eval::RunCase(c);
    c.depthStep = true;
    const CaseResult stepped = recon_eval::RunCase(c);
    ASSERT_FALSE(plain.failed || stepped.failed);
    const std::string what = std::string(k.shape == PersonShape::kTemplate ? "template" : "deformed") +
                             (k.withProfile ? ", front and profile" : ", front only");
    EXPECT_LT(plain.widthStretch, -0.02) << what;
    EXPECT_GE(stepped.widthStretch - plain.widthStretch, -plain.widthStretch / 3) << what;
    EXPECT_LT(stepped.widthStretch, 0.0) << what;
    EXPECT_LT(stepped.allRms, plain.allRms) << what;
    EXPECT_LT(stepped.planeRms, plain.planeRms) << what;
  }
  qvzep_test::ResetJobState();
}

}  // namespace
