// Building blocks of the model point dictionary's lists: named points,
// numbered runs of ids and places along chains of named points.
#pragma once

#include <string>
#include <vector>

#include "synthhead/model_point_dictionary.h"

namespace synth {

using Refs = std::vector<ModelPointRef>;

inline std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

inline void AddNamed(Refs& out, const std::string& id) { out.push_back({{id}, 0.0}); }

// prefix + first .. prefix + last, counting up or down.
inline void AddRange(Refs& out, const char* prefix, int first, int last) {
  const int step = first <= last ? 1 : -1;
  for (int k = first; k != last + step; k += step) AddNamed(out, Numbered(prefix, k));
}

// Places at fractions k / steps (k = first .. last) of a chain.
inline void AddAlong(Refs& out, const std::vector<std::string>& chain, int steps, int first,
                     int last) {
  for (int k = first; k <= last; ++k) out.push_back({chain, static_cast<double>(k) / steps});
}

// The ids prefix1 .. prefixN, in order.
inline Refs NumberedIds(const char* prefix, int count) {
  Refs out;
  AddRange(out, prefix, 1, count);
  return out;
}

}  // namespace synth
