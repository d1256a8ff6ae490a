// The include direction of src/: every folder of src/ is a layer, and a file
// includes only from its own layer or from one below it. The order, lowest
// first, is the one in the README's layout table. tools/, tests/, bench/ and
// fuzz/ may include any layer and are not read.
//
// An include is read as `#include "path"`. A path that names a file relative
// to the including file's folder belongs to that file's layer; otherwise its
// first folder names the layer. Paths of neither kind (the public header
// qvzep.h, third-party headers) are not a layer's and are let through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "support/build_paths.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kLayers = {
    "foundation", "arraylib", "scenegraph", "job",            "shapemodel",
    "colourmodel", "location", "reconstruction", "finishing", "api"};

// The rank of a layer in kLayers, -1 for a folder that is not a layer.
int LayerRank(const std::string& name) {
  const auto it = std::find(kLayers.begin(), kLayers.end(), name);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

bool IsSourceFile(const fs::path& path) {
  static const std::vector<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"};
  return std::find(kExtensions.begin(), kExtensions.end(), path.extension().string()) !=
         kExtensions.end();
}

// The first folder of a path relative to the root.
std::string FirstFolder(const fs::path& relative) {
  return relative.empty() ? std::string() : relative.begin()->string();
}

// The path of a line `#include "path"` (spaces allowed before and after the
// '#' and before the quote), empty for any other line.
std::string IncludedPath(const std::string& line) {
  size_t at = 0;
  const auto skipSpaces = [&] {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  };
  const auto take = [&](const std::string& word) {
    if (line.compare(at, word.size(), word) != 0) return false;
    at += word.size();
    return true;
  };
  skipSpaces();
  if (!take("#")) return {};
  skipSpaces();
  if (!take("include")) return {};
  skipSpaces();
  if (!take("\"")) return {};
  const size_t close = line.find('"', at);
  if (close == std::string::npos || close == at) return {};
  return line.substr(at, close - at);
}

// One line per fault under root (a src/ tree), "FILE:LINE: ...", with FILE
// relative to root's parent (src/foundation/x.cpp), in path and line order.
// Empty when every include points down or sideways.
std::vector<std::string> IncludeFaults(const fs::path& root) {
  const fs::path base = root.parent_path();
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && IsSourceFile(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  std::vector<std::string> faults;
  for (const fs::path& file : files) {
    const std::string name = file.lexically_relative(base).generic_string();
    const std::string layer = FirstFolder(file.lexically_relative(root));
    const int rank = LayerRank(layer);
    if (rank < 0 || file.parent_path() == root) {
      faults.push_back(name + ":1: '" + layer +
                       "' is not a layer; add the folder to the layer order");
      continue;
    }
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      const std::string target = IncludedPath(text);
      if (target.empty()) continue;
      const fs::path besideFile = (file.parent_path() / target).lexically_normal();
      std::string targetLayer;
      if (fs::exists(besideFile)) {
        const fs::path relative = besideFile.lexically_relative(root);
        if (relative.empty() || *relative.begin() == "..") {
          faults.push_back(name + ":" + std::to_string(line) + ": " + layer + " includes \"" +
                           target + "\", which is outside src/");
          continue;
        }
        targetLayer = FirstFolder(relative);
      } else {
        targetLayer = FirstFolder(fs::path(target));
      }
      const int targetRank = LayerRank(targetLayer);
      if (targetRank > rank) {
        faults.push_back(name + ":" + std::to_string(line) + ": " + layer + " includes \"" +
                         target + "\" from " + targetLayer + ", a layer above it");
      }
    }
  }
  return faults;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A temporary src/ tree, removed at the end of the test.
class FixtureTree {
 public:
  FixtureTree() {
    std::string pattern = (fs::temp_directory_path() / "qvzep-layers-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) top_ = pattern;
  }
  ~FixtureTree() {
    std::error_code ignored;
    if (!top_.empty()) fs::remove_all(top_, ignored);
  }
  FixtureTree(const FixtureTree&) = delete;
  FixtureTree& operator=(const FixtureTree&) = delete;

  fs::path Src() const { return top_ / "src"; }
  void Write(const std::string& relative, const std::string& text) const {
    const fs::path path = Src() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

 private:
  fs::path top_;
};

TEST(IncludeDirection, EveryIncludeUnderSrcPointsDown) {
  const fs::path src = fs::path(qvzep_test::SourceDirPath()) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  const std::vector<std::string> faults = IncludeFaults(src);
  EXPECT_TRUE(faults.empty()) << "includes from a layer above (order, lowest first: "
                              << "foundation arraylib scenegraph job shapemodel colourmodel "
                              << "location reconstruction finishing api):\n"
                              << Join(faults);
}

TEST(IncludeDirection, AFixtureWithCorrectIncludesPasses) {
  FixtureTree tree;
  ASSERT_FALSE(tree.Src().parent_path().empty());
  tree.Write("foundation/base.h", "#pragma once\n#include <cstdint>\n");
  tree.Write("foundation/base.cpp", "#include \"foundation/base.h\"\n#include \"base.h\"\n");
  tree.Write("job/record.h", "#pragma once\n#include \"foundation/base.h\"\n#include \"qvzep.h\"\n");
  tree.Write("api/top.cpp", "#include \"job/record.h\"\n#include \"../foundation/base.h\"\n");
  EXPECT_EQ(Join(IncludeFaults(tree.Src())), "");
}

TEST(IncludeDirection, AFixtureWithWrongIncludesFailsNamingFileAndLine) {
  FixtureTree tree;
  ASSERT_FALSE(tree.Src().parent_path().empty());
  tree.Write("foundation/base.h", "#pragma once\n");
  tree.Write("job/record.h", "#pragma once\n#include \"foundation/base.h\"\n");
  tree.Write("api/top.h", "#pragma once\n");
  // The foundation reaching up into the job layer, on line 3; and the job
  // layer reaching the top through a relative path, on line 2 (with spaces
  // inside the directive).
  tree.Write("foundation/bad.cpp",
             "#include \"foundation/base.h\"\n\n#include \"job/record.h\"\n");
  tree.Write("job/bad.cpp", "#include \"job/record.h\"\n  #  include \"../api/top.h\"\n");
  // A folder outside the layer order.
  tree.Write("extras/stray.cpp", "#include \"foundation/base.h\"\n");

  const std::vector<std::string> expected = {
      "src/extras/stray.cpp:1: 'extras' is not a layer; add the folder to the layer order",
      "src/foundation/bad.cpp:3: foundation includes \"job/record.h\" from job, a layer above it",
      "src/job/bad.cpp:2: job includes \"../api/top.h\" from api, a layer above it",
  };
  EXPECT_EQ(Join(IncludeFaults(tree.Src())), Join(expected));
}

}  // namespace
