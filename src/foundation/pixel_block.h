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

// Gives an image (its width, height and data fields) a new block for w x h
// pixels, or leaves it 0 x 0 with null data when the byte count does not fit
// or the block cannot be had. The old block must already be released.
void AllocatePixelBlock(int32_t w, int32_t h, size_t bytesPerPixel, int32_t* width,
                        int32_t* height, uint8_t** data);
// New size for an image: the block is kept (bytes as they are) when the byte
// count is unchanged, otherwise released and a new one allocated as above.
void ResizePixelBlock(int32_t w, int32_t h, size_t bytesPerPixel, int32_t* width,
                      int32_t* height, uint8_t** data);
