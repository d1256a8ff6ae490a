/*
 * Parses a head held in memory into a scene graph and captures its printed report through a
 * memory-backed stdio stream. A second function filters such a report line by line, so that the
 * reports of two runs can be compared as strings. Null, empty or unreadable input gives an empty
 * string.
 */
#include "head_report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "head_file_report.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"

namespace qvzep_test {

std::string HeadReport(const void* head, int length) {
  if (head == nullptr || length <= 0) return {};
  const auto* bytes = static_cast<const uint8_t*>(head);
  const std::vector<uint8_t> file(bytes, bytes + length);
  QVSG_SCENEGRAPH graph;
  graph.init();
  QVSG_MEMORYSTREAM stream;
  stream.setReadBuffer(file.data(), static_cast<uint32_t>(file.size()));
  if (graph.readFile(stream) != 0) return {};
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (out == nullptr) return {};
  PrintHeadFileReport(out, "head.qvh", file, graph);
  // Closing flushes the stream and settles text and size, so both are read only after it.
  std::fclose(out);
  std::string report(text, size);
  std::free(text);
  return report;
}

std::string ReportWithoutFileAndTime(const std::string& report) {
  std::istringstream lines(report);
  std::string kept, line;
  while (std::getline(lines, line)) {
    if (line.rfind("file: ", 0) == 0 || line.rfind("created: ", 0) == 0) continue;
    kept += line + '\n';
  }
  return kept;
}

}  // namespace qvzep_test
