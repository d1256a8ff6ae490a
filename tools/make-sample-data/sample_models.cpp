#include "make-sample-data/sample_models.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "modeltrain/auto_models.h"
#include "modeltrain/front_models.h"
#include "modeltrain/side_jet_models.h"
#include "modeltrain/profile_locator_training.h"
#include "modeltrain/side_models.h"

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

// The model files in the order of kTrainedFiles, trained on renders persons.
bool TrainModelFiles(int renders, std::vector<std::vector<uint8_t>>& bytes, std::string& error) {
  modeltrain::FrontTrainingOptions options;
  options.renders = renders;
  modeltrain::FrontModelFiles files;
  if (!modeltrain::TrainFrontModels(options, &files, &error)) return false;
  modeltrain::SideTrainingOptions sideOptions;
  sideOptions.renders = SampleSideRenders(renders);
  modeltrain::SideModelFiles side;
  if (!modeltrain::TrainSideModels(sideOptions, &side, &error)) return false;
  modeltrain::SideJetModelFiles jets;
  if (!modeltrain::TrainSideJetModels(sideOptions, &jets, &error)) return false;
  modeltrain::AutoModelFiles autoFiles;
  if (!modeltrain::TrainAutoModels(options, files, &autoFiles, &error)) return false;
  modeltrain::ProfileLocatorFiles profile;
  if (!modeltrain::TrainProfileLocator(sideOptions, &profile, &error)) return false;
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
