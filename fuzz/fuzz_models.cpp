// Arbitrary bytes as every kind of model file, each read the way the
// analyses read it and followed by the reorders its callers run: main model
// parts (the face parts 6, 7 and 11 of the automatic file with their model
// kinds) and their landmark matrices; side model blocks 0-6 ("90009",
// "90012") into an engine and into the colour fitter, each fitter block
// followed by the inversion of its covariance cells; jet models ("90015",
// "90018") with the reorders of the automatic side step; appearance models
// ("90013" into six engines, "90014" into one); example sets; and the face
// locator's profile histograms and peak map, with the profile model built
// from what they read (fuzz_profile_model reaches that model with files of
// the full size).
#include <cstddef>
#include <cstdint>

#include "foundation/file_access.h"
#include "foundation/small_block_pool.h"
#include "colourmodel/colour_model_fitter.h"
#include "fuzz_input_file.h"
#include "fuzz_try.h"
#include "location/face_locator.h"
#include "location/profile_model.h"
#include "shapemodel/example_set.h"
#include "shapemodel/shape_model_search.h"

namespace {

// Main model parts and the model kind each is read with: the guided parts,
// then the automatic front analysis's face parts.
struct PartRead {
  int32_t part;
  int32_t modelKind;
};
constexpr PartRead kPartReads[] = {{0, 0}, {1, 12}, {2, 0}, {6, 131}, {7, 132}, {11, 12}};
constexpr int32_t kSideBlocks = 7;
constexpr int32_t kAppearanceEngines = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetAllocatorHooks(nullptr, nullptr);
    return true;
  }();
  (void)ready;
  static FuzzInputFile input;
  if (!input.Set(data, size)) return 0;
  SetDataDirectory(input.directory());
  const std::string path = input.path();
  const char* name = path.c_str();
  // Engines live for a whole analysis: they are loaded again and again.
  static ZEPShapeModelSearch* engine = new ZEPShapeModelSearch;
  static ZEPShapeModelSearch* engines = new ZEPShapeModelSearch[kAppearanceEngines];
  for (bool guided : {true, false}) {
    for (const PartRead& read : kPartReads) {
      engine->modelKind = read.modelKind;
      FuzzTry([&] {
        engine->LoadModelPart(name, read.part, guided);
        if (engine->partKind == 2 && engine->modelKind != 12) engine->TransposeJetTables();
      });
    }
    engine->modelKind = 0;
    FuzzTry([&] { engine->LoadLandmarkModel(name, guided); });
    for (int32_t block = 0; block < kSideBlocks - 1; ++block) {
      FuzzTry([&] {
        engine->LoadSideModelPart(name, block, guided);
        if (engine->hasJets == 1) engine->TransposeJetTables();
      });
    }
  }
  FuzzTry([&] {
    engine->LoadJetModel(name, 1);
    engine->TransposeAppearanceTable();
    engine->TransposeJetTablesSized(engine->jetTableA.Extent(0) > 0 ? 1 : 0);
  });
  FuzzTry([&] { engine->LoadJetModelUnchecked(name, 2); });
  // Jet models A and B as the automatic side step reads them.
  FuzzTry([&] {
    engine->LoadJetModel(name, 1);
    engine->TransposeAppearanceTable();
    engine->TransposeJetTablesSized(3);
  });
  FuzzTry([&] {
    engine->LoadJetModelUnchecked(name, 1);
    engine->TransposeAppearanceTable();
    engine->TransposeJetTablesSized(3);
  });
  for (int32_t count : {2, kAppearanceEngines}) {
    FuzzTry([&] { engine->LoadAppearanceModels(name, engines, count); });
  }
  for (int32_t count : {1, 2}) {
    FuzzTry([&] {
      engine->LoadAppearanceModelsAlt(name, engines, count);
      engines[0].TransposeAppearanceTableAlt();
    });
  }
  FuzzTry([&] {
    QV_MATRIX examples;
    QV_MATRIX* first = nullptr;
    QV_MATRIX* second = nullptr;
    ReadExampleSet(name, examples, &first, &second);
    delete[] first;
    delete[] second;
  });
  static ZEPFaceLocator* locator = new ZEPFaceLocator;
  FuzzTry([&] {
    ReadProfileHistograms(name, locator->profileData);
    locator->BuildProfileModel();
  });
  FuzzTry([&] {
    ReadPeakMap(name, locator->profileData[5]);
    PeakTemplate peaks;
    MakePeakTemplate(locator->profileData[5], &peaks);
  });
  // The colour fitter's side-block reader, each block followed by the
  // inversion of its covariance cells at every start level it allows.
  static ZEPColourModelFitter* fitter = new ZEPColourModelFitter;
  for (uint8_t guided : {uint8_t{1}, uint8_t{0}}) {
    for (int32_t block = 0; block < kSideBlocks; ++block) {
      FuzzTry([&] {
        fitter->LoadModelPart(name, block, 0, guided);
        for (int32_t level = 0; level < fitter->levelCount && level < 4; ++level) {
          fitter->startLevel = level;
          fitter->InvertProfileCovariances();
        }
      });
    }
  }
  SetDataDirectory(nullptr);
  return 0;
}
