/*
 * Counts the entries of a ZIP package and how many of them are compressed, without reading any
 * entry's data. CountPackageEntries searches the file's tail for the end record, loads the central
 * directory it points to and steps through the records. A failure returns the counts reached so
 * far with readable still false, so test readable before using the numbers.
 */
#include "package_check.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// These are the fixed parts of the records, without the variable fields that follow. The comment's
// length is a 16-bit field, hence 65535.
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kLongestComment = 65535;
constexpr uint32_t kCentralRecordSize = 46;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Le32(const uint8_t* p) {
  // Widening before the shift keeps a top byte of 128 or more from overflowing a signed int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The vector's size sets how much is read, and a short read counts as failure.
bool ReadAt(std::FILE* file, uint64_t offset, std::vector<uint8_t>& bytes) {
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The signature of a central record, plain or in the scrambled form.
bool IsCentralRecord(const uint8_t* p) {
  return p[0] == 'P' && p[1] == 'K' && ((p[2] == 1 && p[3] == 2) || (p[2] == 2 && p[3] == 1));
}

}  // namespace

PackageEntryCounts CountPackageEntries(const std::string& path) {
  PackageEntryCounts counts;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return counts;
  // Stays -1 when seeking fails, which the size test below then rejects.
  long end = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
  // The upper limit keeps later offsets within a 32-bit long, as fseek needs.
  if (end < static_cast<long>(kEndRecordSize) || end > INT32_MAX) {
    std::fclose(file);
    return counts;
  }
  const uint64_t size = static_cast<uint64_t>(end);

  // The end record: its last possible place first, then backwards through
  // the longest comment.
  const uint64_t tail = size < kEndRecordSize + kLongestComment ? size : kEndRecordSize + kLongestComment;
  std::vector<uint8_t> bytes(tail);
  if (!ReadAt(file, size - tail, bytes)) {
    std::fclose(file);
    return counts;
  }
  long found = -1;
  // Starting 22 bytes before the end keeps the fixed fields of any match inside the buffer.
  for (long i = static_cast<long>(tail - kEndRecordSize); i >= 0; --i) {
    const uint8_t* p = bytes.data() + i;
    if (p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    std::fclose(file);
    return counts;
  }
  const uint8_t* record = bytes.data() + found;
  const uint32_t total = Le16(record + 10);
  const uint32_t directorySize = Le32(record + 12);
  const uint32_t directoryOffset = Le32(record + 16);
  // Added in 64 bits, since two 32-bit fields could wrap round and pass.
  if (static_cast<uint64_t>(directoryOffset) + directorySize > size) {
    std::fclose(file);
    return counts;
  }
  std::vector<uint8_t> directory(directorySize);
  const bool read = ReadAt(file, directoryOffset, directory);
  std::fclose(file);
  if (!read) return counts;

  uint64_t at = 0;
  for (uint32_t i = 0; i < total; ++i) {
    if (at + kCentralRecordSize > directory.size()) return counts;
    const uint8_t* p = directory.data() + at;
    if (!IsCentralRecord(p)) return counts;
    // A scrambled record's method is masked; only plain ones can be told.
    const bool plain = p[2] == 1;
    if (plain && Le16(p + 10) != 0) ++counts.compressed;
    ++counts.entries;
    // A record with a 10-byte name and no extra field or comment advances by 56.
    at += kCentralRecordSize + static_cast<uint64_t>(Le16(p + 28)) + Le16(p + 30) + Le16(p + 32);
  }
  // The loop checks only fixed parts, so the last record's variable fields are checked here.
  counts.readable = at <= directory.size();
  return counts;
}
