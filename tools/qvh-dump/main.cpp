// qvh-dump FILE: reads a QVH head file and prints its header, its node tree
// (class tag, name, id) and, per mesh, its vertex, wedge and triangle
// counts. On a file it cannot read it prints one line with the reason and
// exits with 1 (2 for a wrong command line).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "head_file_report.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"

namespace {

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes, const char** reason) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    *reason = std::strerror(errno);
    return false;
  }
  uint8_t chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
    bytes->insert(bytes->end(), chunk, chunk + n);
    if (bytes->size() > 0xFFFFFFFFu) {
      std::fclose(file);
      *reason = "too large for a head file";
      return false;
    }
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) *reason = "read error";
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvh-dump FILE\n");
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
