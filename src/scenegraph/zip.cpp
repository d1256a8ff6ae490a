/*
 * Wraps zlib's one-shot calls on buffers owned by the caller, folding every zlib failure into a
 * returned length of 0.
 */
#include "scenegraph/zip.h"

#include <zlib.h>

uint32_t QVZip::compressBound(uint32_t n) { return n + n / 1000 + 13; }

uint32_t QVZip::compress(void* destination, uint32_t capacity, const void* source,
                         uint32_t sourceLength) const {
  // zlib takes the capacity from this variable and overwrites it with the length produced, so it
  // is a local copy in zlib's own type.
  uLongf packed = capacity;
  const int rc = ::compress2(static_cast<Bytef*>(destination), &packed,
                             static_cast<const Bytef*>(source), sourceLength, 9);
  return rc == Z_OK ? static_cast<uint32_t>(packed) : 0;
}

uint32_t QVZip::uncompress(void* destination, uint32_t capacity, const void* source,
                           uint32_t sourceLength) const {
  uLongf unpacked = capacity;
  const int rc = ::uncompress(static_cast<Bytef*>(destination), &unpacked,
                              static_cast<const Bytef*>(source), sourceLength);
  return rc == Z_OK ? static_cast<uint32_t>(unpacked) : 0;
}
