#include "make-sample-data/sample_models.h"

#include <algorithm>

#include "modeltrain/auto_models.h"
#include "modeltrain/front_models.h"
#include "modeltrain/side_jet_models.h"
#include "modeltrain/side_models.h"

bool AddSampleModels(SampleDataSet& set, int renders, std::string& error) {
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
  const struct {
    const char* code;
    const char* name;
    std::vector<uint8_t>& bytes;
  } trained[] = {
      {modeltrain::kMainModelGuidedCode, modeltrain::kMainModelGuidedFile, files.mainModel},
      {modeltrain::kFrontExampleSetCode, modeltrain::kFrontExampleSetFile, files.exampleSet},
      {modeltrain::kMainModelAutoCode, modeltrain::kMainModelAutoFile, autoFiles.mainModel},
      {modeltrain::kFaceAppearanceCode, modeltrain::kFaceAppearanceFile, autoFiles.faceAppearance},
      {modeltrain::kChinAppearanceCode, modeltrain::kChinAppearanceFile, autoFiles.chinAppearance},
      {modeltrain::kSideModelGuidedCode, modeltrain::kSideModelGuidedFile, side.guidedModel},
      {modeltrain::kSideModelAutoCode, modeltrain::kSideModelAutoFile, side.autoModel},
      {modeltrain::kSideExampleSetCode, modeltrain::kSideExampleSetFile, side.exampleSet},
      {modeltrain::kJetModelACode, modeltrain::kJetModelAFile, jets.modelA},
      {modeltrain::kJetModelBCode, modeltrain::kJetModelBFile, jets.modelB},
  };
  for (const auto& file : trained) {
    if (!AddSampleFile(set, file.code, file.name, std::move(file.bytes), SampleStorage::Plain,
                       false, error)) {
      return false;
    }
  }
  return true;
}

int SampleSideRenders(int renders) { return std::max(3, renders / 2); }
