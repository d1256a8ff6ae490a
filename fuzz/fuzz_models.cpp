// Arbitrary bytes as every kind of model file: main model parts and their
// landmark matrices, side model blocks, jet and appearance models and
// example sets, each followed by the reorders its callers run; and the
// face locator's profile histograms and peak map, with the profile model
// built from what they read.
#include <cstddef>
#include <cstdint>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/small_block_pool.h"
#include "foundation/zep_exception.h"
#include "colourmodel/colour_model_fitter.h"
#include "fuzz_input_file.h"
#include "location/face_locator.h"
#include "location/profile_model.h"
#include "shapemodel/example_set.h"
#include "shapemodel/shape_model_search.h"

namespace {

template <typename Load>
void Try(Load load) {
  ClearErrorState();
  try {
    load();
  } catch (CoreException) {
  } catch (const ZEPException&) {
  }
}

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
  static ZEPShapeModelSearch* engines = new ZEPShapeModelSearch[2];
  for (bool guided : {true, false}) {
    for (int32_t part = 0; part < 3; ++part) {
      engine->modelKind = part == 1 ? 12 : 0;
      Try([&] {
        engine->LoadModelPart(name, part, guided);
        if (engine->partKind == 2 && engine->modelKind == 0) engine->TransposeJetTables();
      });
    }
    Try([&] { engine->LoadLandmarkModel(name, guided); });
    for (int32_t block = 0; block < 3; ++block) {
      Try([&] {
        engine->LoadSideModelPart(name, block, guided);
        if (engine->hasJets == 1) engine->TransposeJetTables();
      });
    }
  }
  Try([&] {
    engine->LoadJetModel(name, 1);
    engine->TransposeAppearanceTable();
    engine->TransposeJetTablesSized(engine->jetTableA.Extent(0) > 0 ? 1 : 0);
  });
  Try([&] { engine->LoadJetModelUnchecked(name, 2); });
  Try([&] { engine->LoadAppearanceModels(name, engines, 2); });
  Try([&] {
    engine->LoadAppearanceModelsAlt(name, engines, 2);
    engines[0].TransposeAppearanceTableAlt();
  });
  Try([&] {
    QV_MATRIX examples;
    QV_MATRIX* first = nullptr;
    QV_MATRIX* second = nullptr;
    ReadExampleSet(name, examples, &first, &second);
    delete[] first;
    delete[] second;
  });
  static ZEPFaceLocator* locator = new ZEPFaceLocator;
  Try([&] {
    ReadProfileHistograms(name, locator->profileData);
    locator->BuildProfileModel();
  });
  Try([&] {
    ReadPeakMap(name, locator->profileData[5]);
    PeakTemplate peaks;
    MakePeakTemplate(locator->profileData[5], &peaks);
  });
  // The colour fitter's side-block reader, each block followed by the
  // inversion of its covariance cells at every start level it allows.
  static ZEPColourModelFitter* fitter = new ZEPColourModelFitter;
  for (uint8_t guided : {uint8_t{1}, uint8_t{0}}) {
    for (int32_t block = 0; block < 4; ++block) {
      Try([&] {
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
