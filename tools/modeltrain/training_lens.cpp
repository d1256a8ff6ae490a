#include "modeltrain/training_lens.h"

#include "synthhead/synth_random.h"

namespace modeltrain {

namespace {

constexpr uint64_t kOrthographicEvery = 8;  // one training person in eight

}  // namespace

TrainingLens DrawTrainingLens(uint64_t seed) {
  TrainingLens lens;
  if (seed >= synth::kFirstEvaluationSeed) return lens;
  if (seed % kOrthographicEvery == kOrthographicEvery - 1) {
    lens.orthographic = true;
    return lens;
  }
  // The lens has a stream of the seed of its own, so that the person's
  // other draws stay as they were.
  synth::Random random(seed ^ 0x1E45D157A9CEull);
  lens.distance =
      1.0 / random.Range(1.0 / kFarthestTrainingDistance, 1.0 / kNearestTrainingDistance);
  return lens;
}

synth::Camera MakeTrainingCamera(int width, int height, double focal, uint64_t seed,
                                 LensChoice choice, const synth::ViewSpec& view) {
  const TrainingLens lens = choice == LensChoice::kDrawn ? DrawTrainingLens(seed) : TrainingLens();
  if (lens.orthographic) {
    return synth::MakeCamera(width, height, focal, kReferenceDistance, true, view);
  }
  return synth::MakeCamera(width, height, focal * lens.distance / kReferenceDistance, lens.distance,
                           false, view);
}

}  // namespace modeltrain
