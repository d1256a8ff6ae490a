// The fuzzer's input as a file that the file layer can open by name: a
// regular file in a fresh temporary directory, rewritten for every input.
// (The layer opens only regular files, and follows no link out of the
// directory it is given, so the input cannot be a /proc/self/fd link.)
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class FuzzInputFile {
 public:
  FuzzInputFile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/qvzep-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return;
    directory_ = std::string(buffer.data()) + "/";
    fd_ = open(path().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  ~FuzzInputFile() {
    if (fd_ >= 0) close(fd_);
    if (directory_.empty()) return;
    unlink(path().c_str());
    rmdir(directory_.c_str());
  }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  // Replaces the file's content; false when it cannot.
  bool Set(const uint8_t* data, size_t size) {
    if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  const char* directory() const { return directory_.c_str(); }
  const char* name() const { return name_.c_str(); }
  std::string path() const { return directory_ + name_; }

 private:
  int fd_ = -1;
  std::string directory_;
  std::string name_ = "input";
};
