// The whole-number options of the trainers' command lines.
#pragma once

#include <cstdlib>

namespace modeltrain {

// A decimal integer in low..high, nothing after it.
inline bool ParseCountOption(const char* text, long long low, long long high, long long* value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace modeltrain
