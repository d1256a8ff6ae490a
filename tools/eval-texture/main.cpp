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

#include "texture-truth/texture_table.h"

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
  texture_truth::PrintTextureTable(persons, firstSeed, dump);
  return 0;
}
