#include "make-sample-data/sample_models.h"

#include "modeltrain/auto_models.h"
#include "modeltrain/front_models.h"

bool AddSampleModels(SampleDataSet& set, int renders, std::string& error) {
  modeltrain::FrontTrainingOptions options;
  options.renders = renders;
  modeltrain::FrontModelFiles files;
  if (!modeltrain::TrainFrontModels(options, &files, &error)) return false;
  // The models of the automatic front analysis.
  modeltrain::AutoModelFiles autoFiles;
  if (!modeltrain::TrainAutoModels(options, files, &autoFiles, &error) ||
      !AddSampleFile(set, modeltrain::kMainModelAutoCode, modeltrain::kMainModelAutoFile,
                     std::move(autoFiles.mainModel), SampleStorage::Plain, false, error) ||
      !AddSampleFile(set, modeltrain::kFaceAppearanceCode, modeltrain::kFaceAppearanceFile,
                     std::move(autoFiles.faceAppearance), SampleStorage::Plain, false, error) ||
      !AddSampleFile(set, modeltrain::kChinAppearanceCode, modeltrain::kChinAppearanceFile,
                     std::move(autoFiles.chinAppearance), SampleStorage::Plain, false, error)) {
    return false;
  }
  return AddSampleFile(set, modeltrain::kMainModelGuidedCode, modeltrain::kMainModelGuidedFile,
                       std::move(files.mainModel), SampleStorage::Plain, false, error) &&
         AddSampleFile(set, modeltrain::kFrontExampleSetCode, modeltrain::kFrontExampleSetFile,
                       std::move(files.exampleSet), SampleStorage::Plain, false, error);
}
