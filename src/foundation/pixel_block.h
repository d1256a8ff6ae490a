// Storage of the bitmaps' packed pixel blocks.
//
// A block holds width x height x bytesPerPixel bytes from the small-block pool
// (or the host's hook behind it). The byte count is formed in size_t; a
// negative side or a count that does not fit is treated like a failed
// allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// The byte count of a width x height block, or false when a side is negative
// or the count does not fit in size_t.
bool PixelBlockBytes(int32_t width, int32_t height, size_t bytesPerPixel, size_t* bytes);

// A new block of that many bytes (not cleared), or null for 0 bytes and on
// failure.
uint8_t* NewPixelBlock(size_t bytes);
void DeletePixelBlock(uint8_t* block);
