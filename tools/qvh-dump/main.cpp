// qvh-dump FILE: reads a QVH head file and prints its header, its node tree
// (class tag, name, id) and, per mesh, its vertex, wedge and triangle
// counts. On a file it cannot read it prints one line with the reason and
// exits with 1 (2 for a wrong command line).
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/file_access.h"
#include "head_file_report.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"

namespace {

// Reads the file through the library's file layer, which shows a scrambled
// data file (as templates are stored) as its plain content.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, const char** reason) {
  const std::string whole = path;
  const size_t slash = whole.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "./" : whole.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
  QVFile file = FileOpen(directory.c_str(), name.c_str(), "rb", false);
  if (!file.IsOpen()) {
    *reason = "cannot open it as a file";
    return false;
  }
  bytes->resize(FileSize(file));
  const size_t got = bytes->empty() ? 0 : FileRead(bytes->data(), 1, bytes->size(), file);
  FileClose(file);
  if (got != bytes->size()) {
    *reason = "read error";
    return false;
  }
  return true;
}

constexpr const char* kUsage =
    "usage: qvh-dump FILE\n"
    "Reads a QVH head file (plain or scrambled) and prints its header, its node\n"
    "tree (class tag, name, id) and, per mesh, its vertex, wedge and triangle\n"
    "counts. Exit status: 0 when the file was read, 1 when it could not be, 2\n"
    "for a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc >= 2 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // An option is never taken for a file name: a file whose name starts
  // with '-' is given as ./-name.
  if (argc != 2 || (first.size() > 1 && first[0] == '-')) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* path = argv[1];
  std::vector<uint8_t> bytes;
  const char* reason = nullptr;
  if (!ReadWholeFile(path, &bytes, &reason)) {
    std::fprintf(stderr, "qvh-dump: %s: %s\n", path, reason);
    return 1;
  }
  QVSG_SCENEGRAPH graph;
  graph.init();
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const int code = graph.readFile(stream);
  if (code != 0) {
    std::fprintf(stderr, "qvh-dump: %s: %s (read code %d)\n", path, ReadCodeText(code), code);
    return 1;
  }
  PrintHeadFileReport(stdout, path, bytes, graph);
  return 0;
}
