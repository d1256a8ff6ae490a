#include "make-sample-data/sample_models.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <thread>
#include <vector>

#include "modeltrain/auto_models.h"
#include "modeltrain/front_models.h"
#include "modeltrain/side_jet_models.h"
#include "modeltrain/profile_locator_training.h"
#include "modeltrain/side_models.h"
#include "modeltrain/training_picture.h"
#include "modeltrain/training_threads.h"

namespace {

// The model files in the order the set holds them.
struct TrainedFile {
  const char* code;
  const char* name;
};
constexpr TrainedFile kTrainedFiles[] = {
    {modeltrain::kMainModelGuidedCode, modeltrain::kMainModelGuidedFile},
    {modeltrain::kFrontExampleSetCode, modeltrain::kFrontExampleSetFile},
    {modeltrain::kMainModelAutoCode, modeltrain::kMainModelAutoFile},
    {modeltrain::kFaceAppearanceCode, modeltrain::kFaceAppearanceFile},
    {modeltrain::kChinAppearanceCode, modeltrain::kChinAppearanceFile},
    {modeltrain::kSideModelGuidedCode, modeltrain::kSideModelGuidedFile},
    {modeltrain::kSideModelAutoCode, modeltrain::kSideModelAutoFile},
    {modeltrain::kSideExampleSetCode, modeltrain::kSideExampleSetFile},
    {modeltrain::kJetModelACode, modeltrain::kJetModelAFile},
    {modeltrain::kJetModelBCode, modeltrain::kJetModelBFile},
    {modeltrain::kProfileLocatorCode, modeltrain::kProfileLocatorFile},
    {modeltrain::kProfilePeakMapCode, modeltrain::kProfilePeakMapFile},
};
constexpr size_t kTrainedFileCount = sizeof(kTrainedFiles) / sizeof(kTrainedFiles[0]);

// No model file of the set comes near this; a larger one is not one of them.
constexpr std::streamoff kLargestModelFile = std::streamoff(256) << 20;

// A family of model files, trained on a thread of its own: whether it was
// trained, its error message, and an exception it threw (rethrown on the
// calling thread once every family has ended).
struct FamilyRun {
  bool trained = false;
  std::string error;
  std::exception_ptr thrown;
};

template <typename Train>
void RunFamily(FamilyRun& run, const Train& train) {
  try {
    run.trained = train(&run.error);
  } catch (...) {
    run.thrown = std::current_exception();
  }
}

// Threads that render the front pictures ahead of the front trainers.
constexpr int kRenderAheadThreads = 4;

// Renders the front pictures of the persons the front models are trained
// on, side by side, as many as the picture cache keeps: the trainers then
// find them there. The guided models see each person through the lens
// drawn for it, the automatic ones through the 60 cm reference. A picture
// is the same whoever renders it first; one that fails here is rendered by
// the trainer, which meets the failure itself.
void RenderFrontPicturesAhead(const modeltrain::FrontTrainingOptions& options) {
  constexpr modeltrain::LensChoice kLenses[] = {modeltrain::LensChoice::kDrawn,
                                                modeltrain::LensChoice::kReference};
  constexpr int kLensCount = static_cast<int>(sizeof(kLenses) / sizeof(kLenses[0]));
  const int persons = std::min(
      options.renders, static_cast<int>(modeltrain::kCachedTrainingPictures) / kLensCount);
  const int count = persons * kLensCount;
  std::atomic<int> next{0};
  const auto render = [&] {
    for (int k = next++; k < count; k = next++) {
      try {
        const modeltrain::TrainingPicture picture(
            options.firstSeed + static_cast<uint64_t>(k % persons), kLenses[k / persons],
            options.spread);
      } catch (...) {
      }
    }
  };
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kRenderAheadThreads; ++thread) threads.emplace_back(render);
  for (std::thread& thread : threads) thread.join();
}

// The model files in the order of kTrainedFiles, trained on renders persons.
// The families share nothing but the picture cache, which is safe for
// threads, so where training may use threads they are trained side by side,
// each into its own files; the automatic front models follow the guided
// ones on their thread, being made from them. The first failure in a fixed
// order of the families is told, whatever the threads' timing.
bool TrainModelFiles(int renders, std::vector<std::vector<uint8_t>>& bytes, std::string& error) {
  modeltrain::FrontTrainingOptions options;
  options.renders = renders;
  modeltrain::SideTrainingOptions sideOptions;
  sideOptions.renders = SampleSideRenders(renders);
  modeltrain::FrontModelFiles files;
  modeltrain::AutoModelFiles autoFiles;
  modeltrain::SideModelFiles side;
  modeltrain::SideJetModelFiles jets;
  modeltrain::ProfileLocatorFiles profile;
  FamilyRun frontRun, autoRun, sideRun, jetRun, profileRun;
  const bool sideBySide = modeltrain::TrainingThreadsAllowed();
  std::vector<std::thread> threads;
  const auto start = [&](auto family) {
    if (sideBySide) threads.emplace_back(family);
    else family();
  };
  start([&] {
    if (sideBySide) RenderFrontPicturesAhead(options);
    RunFamily(frontRun, [&](std::string* failure) {
      return modeltrain::TrainFrontModels(options, &files, failure);
    });
    if (!frontRun.trained) return;
    RunFamily(autoRun, [&](std::string* failure) {
      return modeltrain::TrainAutoModels(options, files, &autoFiles, failure);
    });
  });
  start([&] {
    RunFamily(sideRun, [&](std::string* failure) {
      return modeltrain::TrainSideModels(sideOptions, &side, failure);
    });
  });
  start([&] {
    RunFamily(jetRun, [&](std::string* failure) {
      return modeltrain::TrainSideJetModels(sideOptions, &jets, failure);
    });
  });
  start([&] {
    RunFamily(profileRun, [&](std::string* failure) {
      return modeltrain::TrainProfileLocator(sideOptions, &profile, failure);
    });
  });
  for (std::thread& thread : threads) thread.join();
  // The order the families would be trained in one after the other: the
  // first that failed is the one such a run would have stopped at.
  for (const FamilyRun* run : {&frontRun, &sideRun, &jetRun, &autoRun, &profileRun}) {
    if (run->thrown) std::rethrow_exception(run->thrown);
    if (!run->trained) {
      error = run->error;
      return false;
    }
  }
  bytes = {std::move(files.mainModel),      std::move(files.exampleSet),
           std::move(autoFiles.mainModel),  std::move(autoFiles.faceAppearance),
           std::move(autoFiles.chinAppearance), std::move(side.guidedModel),
           std::move(side.autoModel),       std::move(side.exampleSet),
           std::move(jets.modelA),          std::move(jets.modelB),
           std::move(profile.histograms),   std::move(profile.peakMap)};
  return true;
}

// The model files in the order of kTrainedFiles, read from the directory of
// a set made earlier (where they are stored plain).
bool ReadModelFiles(const std::string& directory, std::vector<std::vector<uint8_t>>& bytes,
                    std::string& error) {
  bytes.clear();
  for (const TrainedFile& file : kTrainedFiles) {
    const std::string path = directory + "/" + file.name;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0 || size > kLargestModelFile) {
      error = "cannot read the model file " + path;
      return false;
    }
    std::vector<uint8_t> content(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(content.data()), size)) {
      error = "cannot read the model file " + path;
      return false;
    }
    bytes.push_back(std::move(content));
  }
  return true;
}

}  // namespace

bool AddSampleModels(SampleDataSet& set, int renders, const std::string& trainedFrom,
                     std::string& error) {
  std::vector<std::vector<uint8_t>> bytes;
  const bool made = trainedFrom.empty() ? TrainModelFiles(renders, bytes, error)
                                        : ReadModelFiles(trainedFrom, bytes, error);
  if (!made) return false;
  if (bytes.size() != kTrainedFileCount) {
    error = "the model files are incomplete";
    return false;
  }
  for (size_t i = 0; i < kTrainedFileCount; ++i) {
    if (!AddSampleFile(set, kTrainedFiles[i].code, kTrainedFiles[i].name, std::move(bytes[i]),
                       SampleStorage::Plain, false, error)) {
      return false;
    }
  }
  return true;
}

int SampleSideRenders(int renders) { return std::max(3, renders / 2); }
