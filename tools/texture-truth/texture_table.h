// The appearance stage measured on rendered persons with true cameras and
// 3D points: one row per evaluation seed (skin coverage, magenta left, PSNR
// of the re-rendered textured head in the front face, over the front's and
// the profile's skin and in the seam bands, iris error, the seam step left
// when the profile photo is 25 levels brighter) and a line of the worst
// figures against their targets. dump, when not null, names a folder for
// the skin texture, the photos and the re-rendered head (the last person's
// remain).
#pragma once

namespace texture_truth {

void PrintTextureTable(int persons, unsigned long long firstSeed, const char* dump);

}  // namespace texture_truth
