// eval-head: measures the head stages on synthetic persons with exact
// ground truth and prints one table per section, so that later changes can
// be compared. Usage: eval-head [SECTION ...] (all sections by default).
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "recon_section.h"
#include "texture-truth/texture_table.h"

namespace {

struct Section {
  const char* name;
  const char* title;
  std::function<void()> run;
};

const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      {"reconstruction", "Reconstruction accuracy (front + right profile, scaled orthographic)",
       recon_eval::PrintReconstructionTable},
      {"texture", "Textures (appearance stage, true cameras and points, 4 persons)",
       [] { texture_truth::PrintTextureTable(4, 1000000, nullptr); }},
  };
  return sections;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> wanted(argv + 1, argv + argc);
  if (!wanted.empty() && (wanted[0] == "--help" || wanted[0] == "-h")) {
    std::printf("usage: eval-head [SECTION ...]\nsections:");
    for (const Section& s : Sections()) std::printf(" %s", s.name);
    std::printf("\n");
    return 0;
  }
  int shown = 0;
  for (const Section& s : Sections()) {
    bool chosen = wanted.empty();
    for (const std::string& w : wanted) chosen |= w == s.name;
    if (!chosen) continue;
    std::printf("== %s ==\n", s.title);
    s.run();
    std::printf("\n");
    ++shown;
  }
  if (shown == 0) {
    std::fprintf(stderr, "eval-head: no such section\n");
    return 2;
  }
  return 0;
}
