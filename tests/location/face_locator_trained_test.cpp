// The face locator's data as train-models writes them into the sample data
// set's automatic main model, and the locator on held-out renders with
// them (the feature jets of model parts 6 and 7 measured on training
// persons at the locator's window points).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "location/face_model_data.h"
#include "location/face_templates.h"
#include "location/front_render.h"
#include "modeltrain/auto_models.h"
#include "modeltrain/face_locator_training.h"
#include "modeltrain/locator_evaluation.h"
#include "shapemodel/shape_model_search.h"

namespace {

std::string SampleAutoModel() {
  return qvzep_test::SampleDataDirectory() + modeltrain::kMainModelAutoFile;
}

TEST(FaceLocatorData, SampleModelHoldsTrainedMatrices) {
  if (qvzep_test::SampleDataDirectory().empty()) GTEST_SKIP() << "no sample data set";
  ClearErrorState();
  SetDataDirectory(qvzep_test::SampleDataDirectory().c_str());
  ShapeSearchHolder holder;
  ASSERT_NE(holder.engine, nullptr);
  holder.engine->LoadLandmarkModel(SampleAutoModel().c_str(), false);
  ASSERT_EQ(InternalErrorCode, 0);
  FaceModelData data;
  TakeFaceMatrices(*holder.engine, &data);
  CheckFaceTemplateMatrices(data);
  // Every pixel's histogram holds the same total (or nothing), and the
  // face's pixels are informative: the eye line's orientation histograms
  // are not flat.
  for (const QV_MATRIX* m : {data.orientation, data.rank, data.magnitude}) {
    ASSERT_EQ(m->Rows(), 16);
    ASSERT_EQ(m->Cols(), kFaceWindowPixels);
    int32_t filled = 0;
    for (int32_t p = 0; p < kFaceWindowPixels; ++p) {
      float sum = 0.0f;
      for (int32_t l = 0; l < 16; ++l) {
        ASSERT_GE((*m)(l, p), 0.0f);
        sum += (*m)(l, p);
      }
      if (sum == 0.0f) continue;
      ++filled;
      ASSERT_NEAR(sum, modeltrain::kLocatorHistogramTotal, 0.01f) << p;
    }
    EXPECT_GT(filled, kFaceWindowPixels * 9 / 10);
  }
  const int32_t eyeCorner = 31 * kFaceWindowWidth + 16;
  float largest = 0.0f;
  for (int32_t l = 0; l < 16; ++l) largest = std::max(largest, (*data.orientation)(l, eyeCorner));
  EXPECT_GT(largest, 1.5f * modeltrain::kLocatorHistogramTotal / 16.0f);
  // One jet of each training person at each window point; magnitudes are
  // not negative and not all zero.
  for (const QV_MATRIX* m : data.windowJets) {
    ASSERT_EQ(m->Cols(), 16);
    ASSERT_GE(m->Rows(), 3);
    float total = 0.0f;
    for (int32_t e = 0; e < m->Rows(); ++e) {
      for (int32_t k = 0; k < 8; ++k) {
        ASSERT_GE((*m)(e, k), 0.0f);
        total += (*m)(e, k);
      }
    }
    EXPECT_GT(total, 0.0f);
  }
  ClearErrorState();
}

TEST(FaceLocatorData, LocatesHeldOutFacesOfManyKinds) {
  if (qvzep_test::SampleDataDirectory().empty()) GTEST_SKIP() << "no sample data set";
  modeltrain::LocatorPictureOptions options;
  options.width = 240;
  options.height = 180;
  options.smallestFace = 0.25;
  options.largestFace = 0.45;
  options.lightHeads = true;
  std::string error;
  modeltrain::FaceLocatorTraining jets;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    modeltrain::LocatorPicture picture;
    ASSERT_TRUE(picture.Render(seed, options, &error)) << error;
    ASSERT_TRUE(jets.Add(picture, picture.photo, &error)) << error;
  }
  std::vector<modeltrain::LocatorResult> results;
  modeltrain::LocatorDataSource source;
  source.training = &jets;
  ASSERT_TRUE(modeltrain::EvaluateLocator(qvzep_test::SampleDataDirectory(), 1000000, 16, options,
                                          source, &results, &error))
      << error;
  int32_t hits = 0;
  for (const modeltrain::LocatorResult& r : results) {
    EXPECT_EQ(r.errorCode, 0) << r.seed;
    hits += r.Hit();
  }
  // Held-out faces are found in about four of five such pictures (the
  // figure over 300 pictures comes from eval-locator); untrained or
  // misaligned data find almost none.
  EXPECT_GE(hits, 11) << "located " << hits << " of " << results.size();
}

}  // namespace
