// The fuzzer's input as a file that the file layer can open by name: a
// memory file rewritten for every input, named /proc/self/fd/N.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInputFile {
 public:
  FuzzInputFile() : fd_(memfd_create("fuzz-input", 0)) {
    directory_ = "/proc/self/fd/";
    name_ = std::to_string(fd_);
  }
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
  int fd_;
  std::string directory_;
  std::string name_;
};
