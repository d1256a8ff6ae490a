// eval-texture: the appearance stage on rendered persons with true cameras
// and 3D points. For each evaluation seed it prints the skin coverage, the
// magenta left, the PSNR of the re-rendered textured head in the front
// face, over the front's and the profile's skin, the iris error and the
// seam step left when the profile photo is 25 levels brighter.
//
//   eval-texture [--persons N] [--first-seed S] [--dump DIR]
//
// --dump writes the skin texture, the photos and the re-rendered head into
// DIR (the last person's remain).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "foundation/error_model.h"
#include "texture-truth/texture_truth.h"

int main(int argc, char** argv) {
  int persons = 4;
  unsigned long long firstSeed = 1000000;
  const char* dump = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--persons") == 0) {
      persons = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--first-seed") == 0) {
      firstSeed = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (std::strcmp(argv[i], "--dump") == 0) {
      dump = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: eval-texture [--persons N] [--first-seed S] [--dump DIR]\n");
      return 2;
    }
  }
  if (persons < 1 || persons > 1000 || firstSeed < 1000000) {
    std::fprintf(stderr, "eval-texture: 1 .. 1000 persons, seeds from 1000000\n");
    return 2;
  }
  std::printf("%-8s %8s %7s %9s %9s %9s %8s %8s %8s\n", "seed", "coverage", "magenta",
              "faceDB", "frontDB", "sideDB", "irisErr", "seam+25", "far+25");
  double worstFace = 1e9, worstStep = 0, worstIris = 0, worstCoverage = 1;
  int magenta = 0;
  for (int k = 0; k < persons; ++k) {
    const unsigned long long seed = firstSeed + static_cast<unsigned long long>(k);
    try {
      texture_truth::TruthOptions options;
      options.seed = seed;
      texture_truth::TruthJob base(options);
      if (dump != nullptr) base.dumpDirectory = dump;
      base.RunAppearance();
      const texture_truth::TextureFigures f = base.Measure();
      options.profileExposure = 25;
      texture_truth::TruthJob bright(options);
      bright.RunAppearance();
      double far = 0;
      const double step = texture_truth::SeamStep(*base.SkinTexture(), *bright.SkinTexture(), &far);
      std::printf("%-8llu %8.4f %7d %9.2f %9.2f %9.2f %8.1f %8.2f %8.2f\n", seed, f.coverage,
                  f.magentaLeft, f.frontPsnr, f.frontSkinPsnr, f.profilePsnr, f.irisError, step,
                  far);
      worstFace = f.frontPsnr < worstFace ? f.frontPsnr : worstFace;
      worstStep = step > worstStep ? step : worstStep;
      worstIris = f.irisError > worstIris ? f.irisError : worstIris;
      worstCoverage = f.coverage < worstCoverage ? f.coverage : worstCoverage;
      magenta += f.magentaLeft;
    } catch (CoreException code) {
      std::printf("%-8llu failed with internal code %d\n", seed, static_cast<int>(code));
      ClearErrorState();
    }
  }
  std::printf("worst: coverage %.4f, magenta %d, face PSNR %.2f dB (target >= 25), iris %.1f "
              "(target <= 15), seam step %.2f (target <= 8.33)\n",
              worstCoverage, magenta, worstFace, worstIris, worstStep);
  return 0;
}
