// train-models: trains the statistical model files of the location stage on
// rendered synthetic persons.
//
//   train-models OUTDIR [--renders N] [--first-seed S]
//
// writes into OUTDIR (which must exist) the guided main model ("90007"),
// the front example set ("90006"), the automatic main model ("90011") and
// the appearance models "90013" and "90014" under the file names the
// sample data set uses. N persons (default 12; more for real training) are
// drawn from the training seeds S, S + 1, ... (default 1; all below
// 1000000). The same options give the same bytes. Exit codes: 0 done,
// 1 failure, 2 wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "modeltrain/auto_models.h"
#include "modeltrain/count_option.h"
#include "modeltrain/front_models.h"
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
  for (int i = 2; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    long long value = 0;
    if (arg == "--renders" && modeltrain::ParseCountOption(argv[i + 1], 3, 100000, &value)) {
      options.renders = static_cast<int>(value);
    } else if (arg == "--first-seed" && modeltrain::ParseCountOption(argv[i + 1], 0, 999999, &value)) {
      options.firstSeed = static_cast<uint64_t>(value);
    } else {
      return Usage(("bad option " + arg).c_str());
    }
  }
  modeltrain::FrontModelFiles files;
  std::string error;
  if (!modeltrain::TrainFrontModels(options, &files, &error)) {
    std::fprintf(stderr, "train-models: %s\n", error.c_str());
    return 1;
  }
  while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();
  const std::string mainPath = outDir + "/" + modeltrain::kMainModelGuidedFile;
  const std::string examplesPath = outDir + "/" + modeltrain::kFrontExampleSetFile;
  if (!synth::WriteFileBytes(mainPath, files.mainModel, &error) ||
      !synth::WriteFileBytes(examplesPath, files.exampleSet, &error)) {
    std::fprintf(stderr, "train-models: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\t%zu bytes\n%s\t%zu bytes\n", mainPath.c_str(), files.mainModel.size(),
              examplesPath.c_str(), files.exampleSet.size());

  // The models of the automatic front analysis.
  modeltrain::AutoModelFiles autoFiles;
  if (!modeltrain::TrainAutoModels(options, files, &autoFiles, &error)) {
    std::fprintf(stderr, "train-models: %s\n", error.c_str());
    return 1;
  }
  const std::pair<const char*, const std::vector<uint8_t>*> autoOutputs[] = {
      {modeltrain::kMainModelAutoFile, &autoFiles.mainModel},
      {modeltrain::kFaceAppearanceFile, &autoFiles.faceAppearance},
      {modeltrain::kChinAppearanceFile, &autoFiles.chinAppearance}};
  for (const auto& [name, bytes] : autoOutputs) {
    const std::string path = outDir + "/" + name;
    if (!synth::WriteFileBytes(path, *bytes, &error)) {
      std::fprintf(stderr, "train-models: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\t%zu bytes\n", path.c_str(), bytes->size());
  }
  return 0;
}
