// train-models: trains the statistical model files of the location stage on
// rendered synthetic persons.
//
//   train-models OUTDIR [--renders N] [--first-seed S]
//
// writes into OUTDIR (which must exist) the guided main model ("90007"), the
// front example set ("90006"), the automatic main model ("90011"), the
// appearance models "90013" and "90014", the side model files ("90009"
// guided, "90012" automatic), the side example set ("90005"), the jet
// models A and B ("90015", "90018") and the profile locator's data
// ("90016", "90017") under the
// file names the sample data set uses. N persons (default 12; more for real
// training) are drawn from the training seeds S, S + 1, ... (default 1; all
// below 1000000), each rendered once from the front and once as a right
// profile. The same
// options give the same bytes. Exit codes: 0 done, 1 failure, 2 wrong
// command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modeltrain/count_option.h"
#include "modeltrain/auto_models.h"
#include "modeltrain/front_models.h"
#include "modeltrain/side_jet_models.h"
#include "modeltrain/profile_locator_training.h"
#include "modeltrain/side_models.h"
#include "synthhead/image_io.h"

namespace {

int Usage(const char* message) {
  std::fprintf(stderr, "train-models: %s\nusage: train-models OUTDIR [--renders N] [--first-seed S]\n",
               message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage("no output directory");
  std::string outDir = argv[1];
  modeltrain::FrontTrainingOptions options;
  modeltrain::SideTrainingOptions sideOptions;
  for (int i = 2; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    long long value = 0;
    if (arg == "--renders" && modeltrain::ParseCountOption(argv[i + 1], modeltrain::kMinTrainingPersons, 100000, &value)) {
      options.renders = static_cast<int>(value);
      sideOptions.renders = options.renders;
    } else if (arg == "--first-seed" && modeltrain::ParseCountOption(argv[i + 1], 0, 999999, &value)) {
      options.firstSeed = static_cast<uint64_t>(value);
      sideOptions.firstSeed = options.firstSeed;
    } else {
      return Usage(("bad option " + arg).c_str());
    }
  }
  modeltrain::FrontModelFiles files;
  modeltrain::SideModelFiles side;
  std::string error;
  modeltrain::AutoModelFiles autoFiles;
  modeltrain::SideJetModelFiles jets;
  modeltrain::ProfileLocatorFiles profile;
  if (!modeltrain::TrainFrontModels(options, &files, &error) ||
      !modeltrain::TrainAutoModels(options, files, &autoFiles, &error) ||
      !modeltrain::TrainSideModels(sideOptions, &side, &error) ||
      !modeltrain::TrainSideJetModels(sideOptions, &jets, &error) ||
      !modeltrain::TrainProfileLocator(sideOptions, &profile, &error)) {
    std::fprintf(stderr, "train-models: %s\n", error.c_str());
    return 1;
  }
  while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();
  const struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
  } outputs[] = {{modeltrain::kMainModelGuidedFile, files.mainModel},
                 {modeltrain::kFrontExampleSetFile, files.exampleSet},
                 {modeltrain::kMainModelAutoFile, autoFiles.mainModel},
                 {modeltrain::kFaceAppearanceFile, autoFiles.faceAppearance},
                 {modeltrain::kChinAppearanceFile, autoFiles.chinAppearance},
                 {modeltrain::kSideModelGuidedFile, side.guidedModel},
                 {modeltrain::kSideModelAutoFile, side.autoModel},
                 {modeltrain::kSideExampleSetFile, side.exampleSet},
                 {modeltrain::kJetModelAFile, jets.modelA},
                 {modeltrain::kJetModelBFile, jets.modelB},
                 {modeltrain::kProfileLocatorFile, profile.histograms},
                 {modeltrain::kProfilePeakMapFile, profile.peakMap}};
  for (const auto& output : outputs) {
    const std::string path = outDir + "/" + output.name;
    if (!synth::WriteFileBytes(path, output.bytes, &error)) {
      std::fprintf(stderr, "train-models: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\t%zu bytes\n", path.c_str(), output.bytes.size());
  }
  return 0;
}
