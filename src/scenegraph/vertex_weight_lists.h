// What the per-bone and per-group weight lists share: their paired storage
// (weights and vertex indices, one entry each) and their verbose record,
//   newLine, list tag, name, newLine, entry count, newLine, then (vertex
//   index int32, weight float) per entry with a newLine after every
//   eleventh entry.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"
#include "scenegraph/stream.h"

// Pool storage for n weights and n vertex indices: true with both set, or
// false with both null (neither allocated).
bool NewWeightArrays(int32_t n, float** weights, int32_t** vertices);

void WriteWeightList(QVSG_STREAM& stream, uint32_t listTag, uint32_t name, int32_t count,
                     const int32_t* vertices, const float* weights);

// Reads one list into list (name, allocate(n), vertices, weights): 3 on
// another tag, a count the data cannot hold or a failed stream; 8 when
// allocate fails.
template <typename List>
int ReadWeightList(QVSG_STREAM& stream, uint32_t listTag, List& list) {
  uint32_t tag = 0;
  stream.readUInt(&tag);
  if (tag != listTag) return kReadUnexpectedTag;
  stream.readUInt(&list.name);
  int32_t count = 0;
  stream.readInt(&count);
  if (!stream.checkCount(count, 8)) return kReadUnexpectedTag;
  if (!list.allocate(count)) return kReadNoMemory;
  for (int32_t k = 0; k < count; ++k) {
    stream.readInt(&list.vertices[k]);
    stream.readFloat(&list.weights[k]);
  }
  return stream.hasFailed() ? kReadUnexpectedTag : kReadOk;
}
