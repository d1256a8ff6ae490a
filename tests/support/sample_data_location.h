// A job's view of the sample data set: as a data directory, or as the
// package beside it, with the identifier maps loaded from there, as the job
// runner sets them up. Leaves no package, table or data directory behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/identifier_maps.h"
#include "foundation/active_package.h"
#include "foundation/file_access.h"
#include "foundation/file_table.h"
#include "scenegraph/memory_stream.h"
#include "scenegraph/scene_graph.h"
#include "support/sample_data.h"

namespace qvzep_test {

enum class SampleSource { Directory, Package };

inline const char* SourceName(SampleSource source) {
  return source == SampleSource::Directory ? "directory" : "package";
}

class SampleDataLocation {
 public:
  explicit SampleDataLocation(SampleSource source) {
    CreateFileTable();
    if (source == SampleSource::Package) {
      SetPackage(SampleDataPackage().c_str());
      directory_ = SampleDataPackageDir();
    } else {
      directory_ = SampleDataDir();
    }
    SetDataDirectory(directory_.c_str());
    maps_.Load(directory_.c_str());
  }
  ~SampleDataLocation() {
    ClosePackage();
    CloseFileTable();
    SetDataDirectory(nullptr);
  }
  SampleDataLocation(const SampleDataLocation&) = delete;
  SampleDataLocation& operator=(const SampleDataLocation&) = delete;

  const ZEPIdentifierMaps& Maps() const { return maps_; }
  const std::string& Directory() const { return directory_; }

  // The content of the data file of an identifier or data code, read
  // through the file layer (unscrambled); empty when it cannot be read.
  std::vector<uint8_t> Read(const char* code) const {
    char path[kIdentifierTextSize] = {};
    if (!maps_.FindFilePath(code, path)) return {};
    QVFile file = FileOpen(path, "rb", true);
    if (!file.IsOpen()) return {};
    std::vector<uint8_t> bytes(FileSize(file));
    const size_t got = FileRead(bytes.data(), 1, bytes.size(), file);
    FileClose(file);
    if (got != bytes.size()) return {};
    return bytes;
  }

  // Reads the head file of a code into a fresh graph; the reader's result.
  int ReadGraph(const char* code, QVSG_SCENEGRAPH& graph) const {
    const std::vector<uint8_t> bytes = Read(code);
    graph.init();
    QVSG_MEMORYSTREAM stream;
    stream.setReadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return graph.readFile(stream);
  }

 private:
  std::string directory_;
  ZEPIdentifierMaps maps_;
};

}  // namespace qvzep_test
