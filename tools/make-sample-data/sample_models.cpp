#include "make-sample-data/sample_models.h"

#include "modeltrain/front_models.h"

bool AddSampleModels(SampleDataSet& set, int renders, std::string& error) {
  modeltrain::FrontTrainingOptions options;
  options.renders = renders;
  modeltrain::FrontModelFiles files;
  if (!modeltrain::TrainFrontModels(options, &files, &error)) return false;
  return AddSampleFile(set, modeltrain::kMainModelGuidedCode, modeltrain::kMainModelGuidedFile,
                       std::move(files.mainModel), SampleStorage::Plain, false, error) &&
         AddSampleFile(set, modeltrain::kFrontExampleSetCode, modeltrain::kFrontExampleSetFile,
                       std::move(files.exampleSet), SampleStorage::Plain, false, error);
}
