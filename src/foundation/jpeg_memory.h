// JPEG data in memory to and from QV_Bitmap, on libjpeg (6b interface).
//
// Nothing is thrown and nothing reaches the job's error state: every library
// error, and every library warning, makes the call fail (false, or a length
// of 0 for the encoder). The library's messages are formatted into a
// per-call buffer and discarded.
//
// Colour order: the JPEG's red, green and blue land in bytes 2, 1 and 0 of
// each bitmap pixel, and are read from there when encoding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/image_file_limits.h"

// Limits on the images the decoder takes on (the image file limits), checked
// before any pixel storage is allocated: each side at most kJpegMaxSide
// pixels and the whole image at most kJpegMaxPixels. A multi-scan
// (progressive) stream keeps every DCT coefficient of the image until its
// last scan: one whose coefficient buffers would take more than
// kJpegMaxCoefficientBytes is refused from its header, and one of more than
// kJpegMaxScans scans is refused while it is read. With the bitmap itself
// (at most kJpegMaxPixels x 3 bytes) no decode needs much more than 800 MiB.
constexpr int32_t kJpegMaxSide = kImageFileMaxSide;
constexpr size_t kJpegMaxPixels = kImageFileMaxPixels;
constexpr size_t kJpegMaxCoefficientBytes = size_t{512} << 20;
constexpr int kJpegMaxScans = 500;

// Reads the header. width and height receive the full-size output dimensions
// whenever the header could be read, also when the result is false because
// of a warning or because the image exceeds the decoder's limits.
bool ProbeJPEGBuffer(const uint8_t* data, size_t size, int32_t* width, int32_t* height);

// Decodes colour JPEG data (three output components) into the bitmap, which
// takes the image's size. False on any error or warning, for grey-scale and
// four-component data (the bitmap is then not touched), and for images past
// the limits. After a failure during the scan the bitmap keeps its new size
// and whatever was decoded.
bool DecodeJPEGBuffer(QV_Bitmap* bitmap, const uint8_t* data, size_t size);

// Encodes the bitmap at the given quality (clamped to 1 .. 100, baseline
// tables) into the caller's buffer. Returns the length of the JPEG data, or
// 0 on any error or warning, in particular when the stream does not fit into
// bufferSize bytes. The bytes after the stream are not touched; after a
// failure the buffer holds whatever was flushed before it.
int EncodeJPEGBuffer(const QV_Bitmap& bitmap, uint8_t* buffer, int bufferSize, int quality);
