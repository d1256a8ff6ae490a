// Helpers shared by the mesh element records.
#pragma once

#include <cstdint>

#include "scenegraph/core.h"
#include "scenegraph/stream.h"

class QVSG_TRIANGLEMESH;

// Largest element count of one vertex, wedge or triangle array that a reader
// accepts: far above any head, hair or glasses mesh, low enough that a
// damaged count cannot ask for gigabytes.
constexpr int32_t kMaxMeshElements = 1 << 22;

// For a count n read from the stream before n elements are allocated: n must
// lie in 0 .. kMaxMeshElements, fit the scene graph's read allowance of the
// owner (when it has a graph), and, in the verbose form, where every element
// occupies verboseBytesEach stream bytes, fit the bytes left. Otherwise the
// stream is failed and the result is false.
bool AdmitMeshElements(QVSG_STREAM& stream, const QVSG_TRIANGLEMESH* owner, int64_t n,
                       uint32_t verboseBytesEach);

// The bytes of a packed integer block (32-bit values) whose tag and length
// have been read: count values to base, base + stride, ... 0, 3 (length
// beyond the data, a block that does not hold count values, failed stream)
// or 8.
int ReadIntBlockBody(QVSG_STREAM& stream, uint32_t length, void* base, int32_t count,
                     int32_t stride);

// Reads "RSSZ", a byte length L and L bytes into a new buffer (*bytes, owned
// by the caller: PoolDeleteArray; null for L = 0). 0, 3 (tag, length beyond
// the data, failed stream) or 8.
int ReadReservedBlock(QVSG_STREAM& stream, uint8_t** bytes, uint32_t* length);

// Reads "RSSZ", L and L bytes and drops them: 0, 3 or 8.
int SkipReservedBlock(QVSG_STREAM& stream);

// Gathers count groups of `width` consecutive floats, the first at base and
// each next one stride bytes further, into one contiguous array and writes it
// as a packed float block (16 bits). 0, or 8 (stream failed).
int WriteGatheredFloats(QVSG_STREAM& stream, uint32_t tag, const void* base, int32_t count,
                        int32_t width, int32_t stride);
// The reverse: one packed float block of count x width values scattered to
// the groups. 0, 3 or 8.
int ReadScatteredFloats(QVSG_STREAM& stream, uint32_t tag, void* base, int32_t count,
                        int32_t width, int32_t stride);
// The same for 32-bit integers.
int WriteGatheredInts(QVSG_STREAM& stream, uint32_t tag, const void* base, int32_t count,
                      int32_t width, int32_t stride);
int ReadScatteredInts(QVSG_STREAM& stream, uint32_t tag, void* base, int32_t count,
                      int32_t width, int32_t stride);
