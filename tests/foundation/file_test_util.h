// Fixtures for the file-access tests: a temporary data directory, byte
// helpers, the count of open file descriptors, and a test base that leaves
// the process-wide file state (table, package, data directory) clean.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/active_package.h"
#include "foundation/file_access.h"
#include "foundation/file_table.h"

namespace qvzep_test {

using Bytes = std::vector<uint8_t>;

// Bytes 0, 1, 2, ... mixed with a salt, so that files differ.
inline Bytes PatternBytes(size_t count, uint32_t salt = 0) {
  Bytes bytes(count);
  uint32_t x = 2463534242u ^ salt;
  for (size_t i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<uint8_t>(x);
  }
  return bytes;
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything FileRead delivers, in reads of `chunk` bytes.
inline Bytes ReadAll(QVFile& file, size_t chunk = 1 << 20) {
  Bytes all;
  Bytes buffer(chunk);
  for (;;) {
    const size_t got = FileRead(buffer.data(), 1, chunk, file);
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<long>(got));
    if (got < chunk) return all;
  }
}

inline int CountOpenFds() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// A fresh directory below the system's temporary directory, removed with
// everything in it at the end of the test. Its path ends in '/'.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/qvzep-files-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path_ = std::string(buffer.data()) + "/";
  }
  ~TempDir() {
    if (!path_.empty()) {
      const std::string command = "rm -rf '" + path_ + "'";
      if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << path_;
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  // Writes a file (its directories must exist) and returns its path.
  std::string Write(const std::string& name, const Bytes& bytes) const {
    WriteFileBytes(path_ + name, bytes);
    return path_ + name;
  }
  void MakeDirectory(const std::string& name) const {
    const std::string command = "mkdir -p '" + path_ + name + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

 private:
  std::string path_;
};

// Leaves no package, no table and no data directory behind, and checks that
// no file descriptor of the test stayed open.
class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { fdsAtStart = CountOpenFds(); }
  void TearDown() override {
    ClosePackage();
    CloseFileTable();
    SetDataDirectory(nullptr);
    EXPECT_EQ(CountOpenFds(), fdsAtStart) << "a file descriptor was left open";
  }

  int fdsAtStart = 0;
};

}  // namespace qvzep_test
