// The buffer harnesses write head files into: large enough for anything a
// graph read from fuzz input writes; its pages are touched only as far as a
// write reaches. Allocated once and kept for the process.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<uint8_t>& FuzzOutputBuffer() {
  static std::vector<uint8_t>* buffer = new std::vector<uint8_t>(64u << 20);
  return *buffer;
}
