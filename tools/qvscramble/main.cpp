// qvscramble: writes this system's scrambled data for the sample data and
// the tests. Scrambling is obfuscation, not protection.
//
//   qvscramble file [--seed N] IN OUT
//       IN as a scrambled data file (the default seed derives from the content)
//   qvscramble bmp IN OUT
//   qvscramble tga IN OUT
//       a 24-bit BMP or 32-bit TGA image scrambled ("CM", type 3), or a
//       scrambled one made plain again
//   qvscramble package [--comment TEXT] [--scramble-all] OUT ENTRY...
//       a ZIP package of stored entries; ENTRY is [+]NAME=PATH or [+]PATH
//       (stored under its file name); a leading '+' scrambles the entry's
//       central-directory record
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qvscramble/data_file_writer.h"
#include "qvscramble/image_writer.h"
#include "qvscramble/package_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qvscramble file [--seed N] IN OUT\n"
               "       qvscramble bmp|tga IN OUT\n"
               "       qvscramble package [--comment TEXT] [--scramble-all] OUT [+]NAME=PATH...\n");
  return 2;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "qvscramble: %s\n", what.c_str());
  return 1;
}

int ScrambleFile(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  bool haveSeed = false;
  long seed = 0;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seed" && i + 1 < args.size()) {
      char* end = nullptr;
      errno = 0;
      seed = std::strtol(args[++i].c_str(), &end, 0);
      if (errno != 0 || *end != '\0' || seed < 0 || seed > 1048576) return Fail("bad seed");
      haveSeed = true;
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.size() != 2) return Usage();
  std::vector<uint8_t> content;
  if (!ReadWhole(paths[0], content)) return Fail("cannot read " + paths[0]);
  if (!haveSeed) {
    seed = static_cast<long>(crc32(0L, content.data(), static_cast<uInt>(content.size())) % 4096u);
  }
  if (!WriteWhole(paths[1], ScrambleDataFile(content, static_cast<int32_t>(seed)))) {
    return Fail("cannot write " + paths[1]);
  }
  return 0;
}

int ToggleImage(int argc, char** argv, bool (*toggle)(std::vector<uint8_t>&)) {
  if (argc != 2) return Usage();
  std::vector<uint8_t> bytes;
  if (!ReadWhole(argv[0], bytes)) return Fail(std::string("cannot read ") + argv[0]);
  if (!toggle(bytes)) return Fail(std::string("not an image this tool handles: ") + argv[0]);
  if (!WriteWhole(argv[1], bytes)) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}

int WritePackage(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string comment;
  bool scrambleAll = false;
  std::string output;
  std::vector<PackageEntrySource> entries;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--comment" && i + 1 < args.size()) {
      comment = args[++i];
    } else if (args[i] == "--scramble-all") {
      scrambleAll = true;
    } else if (output.empty()) {
      output = args[i];
    } else {
      std::string spec = args[i];
      PackageEntrySource entry;
      if (!spec.empty() && spec[0] == '+') {
        entry.scrambledRecord = true;
        spec.erase(0, 1);
      }
      std::string path = spec;
      const size_t equals = spec.find('=');
      if (equals != std::string::npos) {
        entry.name = spec.substr(0, equals);
        path = spec.substr(equals + 1);
      } else {
        const size_t slash = spec.find_last_of('/');
        entry.name = slash == std::string::npos ? spec : spec.substr(slash + 1);
      }
      if (!ReadWhole(path, entry.data)) return Fail("cannot read " + path);
      entries.push_back(std::move(entry));
    }
  }
  if (output.empty()) return Usage();
  if (scrambleAll) {
    for (PackageEntrySource& entry : entries) entry.scrambledRecord = true;
  }
  std::vector<uint8_t> package;
  try {
    package = BuildPackage(entries, comment);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (!WriteWhole(output, package)) return Fail("cannot write " + output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "file") return ScrambleFile(argc - 2, argv + 2);
  if (command == "bmp") return ToggleImage(argc - 2, argv + 2, &ToggleScrambledBMP);
  if (command == "tga") return ToggleImage(argc - 2, argv + 2, &ToggleScrambledTGA);
  if (command == "package") return WritePackage(argc - 2, argv + 2);
  return Usage();
}
