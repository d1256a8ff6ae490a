/*
 * Recognises scrambled data files by their 20-byte header and serves their content without it.
 * CheckScrambledFile must run first on an open handle: it decodes the leading content into
 * file.cache, which the handle then owns. ReadScrambledFile takes bytes below kFileCacheSize from
 * that cache and later ones straight from the stored file, where content offset p lies at p +
 * kScrambledHeaderSize.
 */
#include "foundation/scrambled_file.h"

#include <cstring>

#include "foundation/keystream.h"
#include "foundation/little_endian.h"
#include "foundation/scramble_settings.h"
#include "foundation/stored_file_access.h"

bool IsScrambledHeader(const uint8_t* header) {
  return std::memcmp(header, kScrambledMagic, 4) == 0 &&
         std::memcmp(header + 4, kScrambledTag, 4) == 0 &&
         ReadLe32(header + 8) == kScrambledCheckWord1 && ReadLe32(header + 12) == kScrambledCheckWord2;
}

// A length of 10 changes bytes 0 to 7 only, because at j = 8 a whole word would pass the window.
// The word's lowest byte goes first, whatever the machine's byte order.
void XorScrambledWindow(uint8_t* content, size_t length, int32_t fileSeed) {
  const size_t window = length < size_t{kScrambledWindow} ? length : size_t{kScrambledWindow};
  if (fileSeed > kMaxScrambledFileSeed) return;
  KeystreamState* state = new KeystreamState;
  if (state == nullptr) return;
  SeedKeystream(*state, static_cast<uint32_t>(fileSeed));
  for (int32_t i = 0; i < fileSeed; ++i) NextKeystreamWord(*state);
  for (size_t j = 0; j + 4 <= window; j += 4) {
    const uint32_t word = NextKeystreamWord(*state);
    content[j] ^= static_cast<uint8_t>(word);
    content[j + 1] ^= static_cast<uint8_t>(word >> 8);
    content[j + 2] ^= static_cast<uint8_t>(word >> 16);
    content[j + 3] ^= static_cast<uint8_t>(word >> 24);
  }
  delete state;
}

int32_t CheckScrambledFile(QVFile& file) {
  const long start = StoredTell(file);
  uint8_t header[kScrambledHeaderSize];
  const size_t got = StoredRead(file, header, sizeof header);
  if (got != sizeof header || !IsScrambledHeader(header)) {
    StoredSeek(file, start < 0 ? 0 : start);
    return kFileKindPlain;
  }
  const int32_t fileSeed = static_cast<int32_t>(ReadLe32(header + 16));
  if (fileSeed > kMaxScrambledFileSeed) return kFileKindUnknown;
  uint8_t* cache = PoolNewArray<uint8_t>(kFileCacheSize);
  if (cache == nullptr) return kFileKindUnknown;
  std::memset(cache, 0, kFileCacheSize);
  StoredSeek(file, kScrambledHeaderSize);
  const uint32_t content = StoredSize(file) - kScrambledHeaderSize;
  const size_t window = content < uint32_t{kFileCacheSize} ? content : size_t{kFileCacheSize};
  const size_t read = StoredRead(file, cache, window);
  XorScrambledWindow(cache, read, fileSeed);
  // The old cache goes only once its replacement is filled, so the failing returns above leave the
  // handle's cache as it was.
  PoolDeleteArray(file.cache);
  file.cache = cache;
  StoredSeek(file, kScrambledHeaderSize);
  return kFileKindScrambled;
}

size_t ReadScrambledFile(void* buffer, size_t size, size_t count, QVFile& file) {
  if (file.cache == nullptr || size == 0 || count == 0) return 0;
  const long position = FileTell(file);
  const uint32_t content = FileSize(file);
  if (position < 0 || static_cast<unsigned long>(position) >= content) return 0;
  const size_t remaining = content - static_cast<uint32_t>(position);
  const size_t asked = count > SIZE_MAX / size ? SIZE_MAX : size * count;
  const size_t bytes = asked < remaining ? asked : remaining;

  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t delivered = 0;
  const size_t p = static_cast<size_t>(position);
  if (p < size_t{kFileCacheSize}) {
    // With p 10 bytes short of kFileCacheSize and 30 bytes wanted, 10 come from the cache and 20
    // from the stored file.
    const size_t fromCache = bytes < kFileCacheSize - p ? bytes : kFileCacheSize - p;
    std::memcpy(out, file.cache + p, fromCache);
    delivered = fromCache;
    // Copying from the cache moves no stored position, so this puts it where the read below goes
    // on.
    StoredSeek(file, static_cast<long>(p + fromCache) + kScrambledHeaderSize);
  }
  if (delivered < bytes) delivered += StoredRead(file, out + delivered, bytes - delivered);
  // A trailing part of an element is copied but not counted: 10 bytes with size 4 return 2.
  return delivered / size;
}
