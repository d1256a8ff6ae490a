/*
 * Runs the appearance stage twice per seed, once with the photos as rendered and once with the
 * profile photo 25 levels brighter, and prints the first run's figures beside the seam step
 * between the two skin textures. The worst values gather over the seeds for the last line; a seed
 * that throws a CoreException prints a failure row and adds nothing to them.
 */
#include "texture-truth/texture_table.h"

#include <cstdio>

#include "foundation/error_model.h"
#include "texture-truth/texture_truth.h"

namespace texture_truth {

void PrintTextureTable(int persons, unsigned long long firstSeed, const char* dump) {
  std::printf("%-8s %8s %7s %9s %9s %9s %9s %8s %8s %8s\n", "seed", "coverage", "magenta",
              "faceDB", "frontDB", "sideDB", "seamDB", "irisErr", "seam+25", "far+25");
  // Each start value lies at the good end of its scale, so that a worse figure replaces it.
  double worstFace = 1e9, worstSeam = 1e9, worstStep = 0, worstIris = 0, worstCoverage = 1;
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
      // The seed stays the same, so head and cameras agree and only the profile photo's brightness
      // differs between the runs.
      options.profileExposure = 25;
      texture_truth::TruthJob bright(options);
      bright.RunAppearance();
      double far = 0;
      const double step = texture_truth::SeamStep(*base.SkinTexture(), *bright.SkinTexture(), &far);
      std::printf("%-8llu %8.4f %7d %9.2f %9.2f %9.2f %9.2f %8.1f %8.2f %8.2f\n", seed,
                  f.coverage, f.magentaLeft, f.frontPsnr, f.frontSkinPsnr, f.profilePsnr,
                  f.seamPsnr, f.irisError, step, far);
      worstFace = f.frontPsnr < worstFace ? f.frontPsnr : worstFace;
      worstSeam = f.seamPsnr < worstSeam ? f.seamPsnr : worstSeam;
      worstStep = step > worstStep ? step : worstStep;
      worstIris = f.irisError > worstIris ? f.irisError : worstIris;
      worstCoverage = f.coverage < worstCoverage ? f.coverage : worstCoverage;
      magenta += f.magentaLeft;
    } catch (CoreException code) {
      std::printf("%-8llu failed with internal code %d\n", seed, static_cast<int>(code));
      ClearErrorState();
    }
  }
  std::printf("worst: coverage %.4f, magenta %d, face PSNR %.2f dB (target >= 25), seam bands "
              "PSNR %.2f dB, iris %.1f (target <= 15), seam step %.2f (target <= 8.33)\n",
              worstCoverage, magenta, worstFace, worstSeam, worstIris, worstStep);
}

}  // namespace texture_truth
