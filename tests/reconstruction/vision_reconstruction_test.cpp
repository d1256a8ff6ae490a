// A job whose analyses deliver ground truth reaches the reconstruction
// through the vision controller and passes it.
#include <gtest/gtest.h>

#include <cmath>

#include "api/pipeline_stages.h"
#include "api/vision_controller.h"
#include "foundation/error_model.h"
#include "job/job_resources.h"
#include "recon_truth.h"
#include "support/job_reset.h"

namespace {

using recon_eval::TruthJob;

// Analyses that write the truth job's records into the photo records; the
// feature-point deriver is left out.
class GroundTruthStages : public ZEPPipelineStages {
 public:
  // Registers the object as the pipeline's stages for as long as it lives, so it has to stay in
  // scope across both controller calls. The truth job is held by reference and must outlive it.
  explicit GroundTruthStages(const TruthJob& truth) : truth_(truth) { SetPipelineStages(this); }
  ~GroundTruthStages() override { SetPipelineStages(nullptr); }

  void DoAnalysisMetaData(ZEPImageAnalysisFront&, const ZEPAnalysisArguments& a) override {
    Write(*(*truth_.photoSet)[ZEPPhotoSet::kFront], a);
  }
  void DoAnalysisReadAsNeed(ZEPImageAnalysisSide&, const ZEPAnalysisArguments& a) override {
    // A side analysis for another view writes nothing, so the right-profile truth cannot land in a
    // different record.
    if (a.viewKind == kViewRightProfile) Write(*(*truth_.photoSet)[ZEPPhotoSet::kRightProfile], a);
  }
  void DeriveFront(ZEPFPDeriver&, ZEPPhotoInfo&) override {}
  void DeriveRight(ZEPFPDeriver&, ZEPPhotoInfo&) override {}
  void DeriveLeft(ZEPFPDeriver&, ZEPPhotoInfo&) override {}

 private:
  static void Write(const ZEPPhotoInfo& source, const ZEPAnalysisArguments& a) {
    // Both sets receive the same source points, so the two agree whichever one a later step reads.
    a.analysisSet->copy(source.analysisPoints);
    a.fundSet->copy(source.analysisPoints);
    a.otherMask->Fill(128);
    // Only entries 6 to 11 are written here; entries 0 to 5 keep whatever the caller put there.
    for (int k = 6; k < 9; ++k) a.colourValues[k] = 180.0f;
    for (int k = 9; k < 12; ++k) a.colourValues[k] = 60.0f;
    a.hairSample->Resize(256, 256);
    a.hairSample->Fill(70);
  }
  const TruthJob& truth_;
};

ZEPPhotoInfo* EmptyRecord(uint8_t viewKind) {
  ZEPPhotoInfo* record = new ZEPPhotoInfo();
  record->viewKind = viewKind;
  record->present = 1;
  // The images are sized but not painted, because the stages above take their points from the
  // truth job and not from pixels.
  record->photo.Resize(600, 800);
  record->mask.Resize(600, 800);
  return record;
}

TEST(VisionReconstruction, GroundTruthJobPassesTheReconstruction) {
  // Reset on entry and again on exit, so that neither an earlier test's job state nor this one's
  // carries over.
  qvzep_test::ResetJobState();
  recon_eval::TruthCase c;
  c.frontRoll = 4;
  c.profileYaw = 2;
  c.noiseSigma = 1;
  c.noiseSeed = 1000300;
  const TruthJob truth = recon_eval::BuildTruthJob(c);
  GroundTruthStages stages(truth);

  ZEPPhotoSet photoSet;
  photoSet.Replace(ZEPPhotoSet::kFront, EmptyRecord(kViewFront));
  photoSet.Replace(ZEPPhotoSet::kRightProfile, EmptyRecord(kViewRightProfile));
  JobResources* resources = MakeJobResources();
  ASSERT_NE(resources, nullptr);
  resources->guidePointsGiven = 1;
  resources->headVariant = 0;
  QVSG_FPCOORDS output;
  output.copy(*truth.templateLeaf);

  ZEPVisionController vision;
  // The order matters: the analysis fills the records of the photo set that the reconstruction
  // then works from.
  EXPECT_EQ(vision.AnalysePhotos(*resources, photoSet, nullptr), 0);
  ASSERT_NE(photoSet[ZEPPhotoSet::kLeftProfile], nullptr);  // the right profile's mirror
  EXPECT_EQ(vision.Reconstruct(*truth.templateLeaf, output, *resources, photoSet, nullptr), 0);
  EXPECT_EQ(InternalErrorCode, 0);

  int set = 0;
  for (int32_t i = 0; i < output.getNumPoints(); ++i) set += output.isPointSet(static_cast<uint32_t>(i));
  EXPECT_GT(set, 150);
  for (const int slot : {ZEPPhotoSet::kFront, ZEPPhotoSet::kRightProfile, ZEPPhotoSet::kLeftProfile}) {
    const ZEPPhotoInfo& photo = *photoSet[slot];
    EXPECT_NE(photo.cameraMatrix(0, 3), 0.0f) << "slot " << slot;
    EXPECT_EQ(photo.cameraMatrix(2, 3), 1.0f) << "slot " << slot;
    // P = S Q in the exported camera.
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) {
        float product = 0;
        for (int k = 0; k < 3; ++k) product += photo.scaleMatrix(i, k) * photo.poseMatrix(k, j);
        // The tolerance grows with the entry, since float rounding does too: a product of 0 may be
        // off by 0.001, a product of 1000 by about 1.
        EXPECT_NEAR(product, photo.cameraMatrix(i, j), 1e-3f * (1 + std::fabs(product)));
      }
    }
  }
  // The reconstructed head projects near the front's analysed "FT".
  const ZEPPhotoInfo& front = *photoSet[ZEPPhotoSet::kFront];
  // Both reads put their last two values into the same z and w, because only the pixel position in
  // x and y is compared.
  float x = 0, y = 0, z = 0, w = 0, px = 0, py = 0;
  front.reconProjectionPixels.getPointAt(0, &px, &py, &z, &w);
  (*truth.photoSet)[ZEPPhotoSet::kFront]->analysisPoints.getPointAt(0, &x, &y, &z, &w);
  EXPECT_NEAR(px, x, 3.0f);
  EXPECT_NEAR(py, y, 3.0f);
  ReleaseJobResources(resources);
  qvzep_test::ResetJobState();
}

}  // namespace
