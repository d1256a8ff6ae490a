// Face location on a 2-megapixel front photo (1224 x 1632), with face data
// trained on small synthetic renders; and the feature maps of the photo.
#include <benchmark/benchmark.h>

#include "location/feature_maps.h"
#include "location/trained_face_data.h"

namespace {

const qvzep_test::FrontRender& LargePhoto() {
  static const qvzep_test::FrontRender render = qvzep_test::RenderFront(
      1000100, 2600.0, synth::Background::kClutter, 1224, 1632);
  return render;
}

void BM_LocateFace2Megapixels(benchmark::State& state) {
  const qvzep_test::TrainedFaceData& trained = qvzep_test::Trained();
  QV_Bitmap photo(LargePhoto().photo);
  for (auto _ : state) {
    ZEPFaceLocator locator;
    QVFloatVector box;
    locator.LocateFaceWithModel(box, photo, trained.data);
    benchmark::DoNotOptimize(box.data[0]);
  }
}
BENCHMARK(BM_LocateFace2Megapixels)->Unit(benchmark::kMillisecond);

void BM_FeatureMaps2Megapixels(benchmark::State& state) {
  QVGreyBitmapFloat grey;
  grey.SetFromMeanGrey(LargePhoto().photo);
  QV_Bitmap orientation, rank, magnitude;
  for (auto _ : state) {
    OrientationMap(grey, orientation);
    RankTransformMap(grey, rank);
    GradientMagnitudeMap(grey, magnitude);
    benchmark::DoNotOptimize(rank.data[0]);
  }
}
BENCHMARK(BM_FeatureMaps2Megapixels)->Unit(benchmark::kMillisecond);

}  // namespace
