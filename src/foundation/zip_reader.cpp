/*
 * Reads the directory of a ZIP package and builds a table that gives each entry's name, data
 * offset and size. Open drives the work: ReadDirectory finds the end record, reads the central
 * records in order, then walks the local headers to place the data. Scrambled central records are
 * decoded with one keystream shared by the whole directory, so their order matters. Any failure
 * empties the reader again, and the file handle is closed when Open returns.
 */
#include "foundation/zip_reader.h"

#include <cstdio>
#include <cstring>

#include "foundation/file_table.h"
#include "foundation/job_state.h"
#include "foundation/little_endian.h"

namespace {

bool Matches(const uint8_t* bytes, const uint8_t (&signature)[4]) {
  return std::memcmp(bytes, signature, 4) == 0;
}

// Reads exactly `bytes` bytes at `offset`.
bool ReadAt(QVFile& file, uint32_t offset, void* buffer, size_t bytes) {
  // A short read counts as failure. After success the file stands just past the bytes read, which
  // ReadCentralEntry relies on to read the name without another seek.
  if (DiskSeek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return DiskRead(buffer, 1, bytes, file) == bytes;
}

// Closes the reader's own handle on every way out of Open.
class OwnHandle {
 public:
  OwnHandle() = default;
  // A copy would close the same handle a second time.
  OwnHandle(const OwnHandle&) = delete;
  OwnHandle& operator=(const OwnHandle&) = delete;
  ~OwnHandle() { FileClose(file); }
  QVFile file;
};

}  // namespace

QVZipReader::QVZipReader() {
  keystream = new KeystreamState;
}

QVZipReader::~QVZipReader() {
  Clear();
  delete keystream;
}

void QVZipReader::Clear() {
  // The names belong to the records; the entries only borrow the same pointers, so each name is
  // freed once, and before the array that holds it.
  for (int32_t i = 0; i < recordCount; ++i) PoolDeleteArray(records[i].name);
  PoolDeleteArray(records);
  PoolDeleteArray(entries);
  records = nullptr;
  entries = nullptr;
  recordCount = 0;
  entryCount = 0;
}

int QVZipReader::Open(const char* path) {
  TickProgress(1);
  // Drops the previous package first, so a reader can be reused and a failed Open leaves it empty.
  Clear();
  OwnHandle own;
  if (path == nullptr || !OpenDiskFile(own.file, path, "rb")) return 0;
  RegisterFile(own.file);
  if (keystream == nullptr || !ReadDirectory(own.file)) {
    Clear();
    return 0;
  }
  return 1;
}

bool QVZipReader::ReadDirectory(QVFile& file) {
  packageSize = DiskFileSize(file);
  uint32_t endOffset = 0;
  if (!FindEndRecord(file, endOffset)) return false;

  uint8_t end[kZipEndRecordSize];
  if (!ReadAt(file, endOffset, end, sizeof end)) return false;
  const uint32_t total = ReadLe16(end + 10);
  const uint32_t directoryOffset = ReadLe32(end + 16);
  if (total > static_cast<uint32_t>(kMaxPackageEntries)) return false;
  // Keeps the directory start at or before the end record, so that limit - offset in
  // ReadCentralEntry cannot wrap below zero.
  if (directoryOffset > endOffset) return false;

  // An empty package is valid: both arrays stay null and the count is 0.
  if (total > 0) {
    records = PoolNewArray<QVZipCentralRecord>(total);
    entries = PoolNewArray<QVPackageEntry>(total);
    if (records == nullptr || entries == nullptr) return false;
  }

  // Seeded once per directory, not per record. Each scrambled record continues where the last one
  // stopped, while plain records use up no keystream words.
  SeedKeystream(*keystream, kDirectorySeed);
  uint32_t offset = directoryOffset;
  for (uint32_t i = 0; i < total; ++i) {
    // The null name and the raised count come before the read, so if this record fails, Clear
    // visits it and frees whatever name it got, without touching uninitialised records.
    records[i].name = nullptr;
    recordCount = static_cast<int32_t>(i + 1);
    if (!ReadCentralEntry(records[i], file, offset, endOffset)) return false;
  }

  // The entries lie one after another from the start of the package, in
  // directory order; the walk reads each local header where the previous
  // entry ended.
  uint64_t position = 0;
  for (uint32_t i = 0; i < total; ++i) {
    uint32_t dataOffset = 0;
    if (!ReadLocalHeader(records[i], file, position, dataOffset)) return false;
    entries[i].name = records[i].name;
    entries[i].dataOffset = dataOffset;
    entries[i].size = records[i].compressedSize;
    // Method 0 is data stored without compression; entries with another method stay in the table
    // but are not findable.
    entries[i].findable = records[i].method == 0;
  }
  entryCount = static_cast<int32_t>(total);
  return true;
}

// The record is first looked for where a package without an archive comment
// has it; otherwise the last 65,558 bytes are scanned from their start, and
// the first signature whose record and comment fit in the file is taken.
bool QVZipReader::FindEndRecord(QVFile& file, uint32_t& endOffset) {
  // Guards the unsigned subtraction below from wrapping.
  if (packageSize < static_cast<uint32_t>(kZipEndRecordSize)) return false;
  const uint32_t fixed = packageSize - kZipEndRecordSize;
  uint8_t record[kZipEndRecordSize];
  if (!ReadAt(file, fixed, record, sizeof record)) return false;
  if (Matches(record, kZipEndSignature) && ReadLe16(record + 20) == 0) {
    endOffset = fixed;
    return true;
  }

  const uint32_t window = kZipEndRecordSize + kZipMaxCommentLength + 1;
  const uint32_t start = packageSize > window ? packageSize - window : 0;
  const uint32_t length = packageSize - start;
  uint8_t* tail = PoolNewArray<uint8_t>(length);
  if (tail == nullptr) return false;
  bool found = false;
  if (ReadAt(file, start, tail, length)) {
    for (uint32_t i = 0; i + kZipEndRecordSize <= length; ++i) {
      if (tail[i] != 'P' || !Matches(tail + i, kZipEndSignature)) continue;
      const uint32_t commentLength = ReadLe16(tail + i + 20);
      // Rejects a chance signature whose comment would run past the end of the file. With a
      // 22-byte record at i = 70 and length 100, a comment of 8 bytes fits and one of 9 does not.
      if (i + kZipEndRecordSize + commentLength <= length) {
        endOffset = start + i;
        found = true;
        break;
      }
    }
  }
  PoolDeleteArray(tail);
  return found;
}

bool QVZipReader::ReadCentralEntry(QVZipCentralRecord& record, QVFile& file, uint32_t& offset,
                                   uint32_t limit) {
  uint8_t fixed[kZipCentralRecordSize];
  // Comparing the space left avoids an overflowing sum. It relies on offset <= limit, which holds
  // because offset advances only by sizes already checked to fit.
  if (limit - offset < static_cast<uint32_t>(kZipCentralRecordSize)) return false;
  if (!ReadAt(file, offset, fixed, sizeof fixed)) return false;
  if (Matches(fixed, kZipCentralSignature)) {
    record.scrambled = false;
  } else if (Matches(fixed, kZipScrambledCentralSignature)) {
    record.scrambled = true;
  } else {
    return false;
  }
  record.versionMadeBy = ReadLe16(fixed + 4);
  record.versionNeeded = ReadLe16(fixed + 6);
  record.flags = ReadLe16(fixed + 8);
  record.method = ReadLe16(fixed + 10);
  record.modificationTime = ReadLe16(fixed + 12);
  record.modificationDate = ReadLe16(fixed + 14);
  record.crc32 = ReadLe32(fixed + 16);
  record.compressedSize = ReadLe32(fixed + 20);
  record.uncompressedSize = ReadLe32(fixed + 24);
  record.nameLength = ReadLe16(fixed + 28);
  record.extraLength = ReadLe16(fixed + 30);
  record.commentLength = ReadLe16(fixed + 32);
  record.diskNumberStart = ReadLe16(fixed + 34);
  record.internalAttributes = ReadLe16(fixed + 36);
  record.externalAttributes = ReadLe32(fixed + 38);
  record.localHeaderOffset = ReadLe32(fixed + 42);

  // Three 16-bit lengths add up to at most 196,605, so the sum cannot overflow. The extra field
  // and comment are never read, only stepped over.
  const uint32_t variable =
      uint32_t{record.nameLength} + record.extraLength + record.commentLength;
  if (limit - offset - kZipCentralRecordSize < variable) return false;

  // One extra byte holds the terminator, so an empty name becomes an empty string rather than
  // null.
  record.name = PoolNewArray<char>(size_t{record.nameLength} + 1);
  if (record.name == nullptr) return false;
  if (record.nameLength > 0 &&
      DiskRead(record.name, 1, record.nameLength, file) != record.nameLength) {
    return false;
  }
  record.name[record.nameLength] = '\0';
  offset += kZipCentralRecordSize + variable;

  if (record.scrambled) UnscrambleEntry(record);
  return true;
}

// The order of the calls is part of the format, because each field is XORed with the next
// keystream word. Every field takes one whole word even when only 16 or 8 bits of it are used, so
// a record with a 5-byte name consumes 13 + 5 = 18 words. The three length fields are stored plain
// and must be left out, which also lets the caller size the name before decoding it.
void QVZipReader::UnscrambleEntry(QVZipCentralRecord& record) {
  KeystreamState& k = *keystream;
  auto x16 = [&k](uint16_t& field) {
    field = static_cast<uint16_t>(field ^ (NextKeystreamWord(k) & 0xffffu));
  };
  auto x32 = [&k](uint32_t& field) { field ^= NextKeystreamWord(k); };
  x16(record.versionMadeBy);
  x16(record.versionNeeded);
  x16(record.flags);
  x16(record.method);
  x16(record.modificationTime);
  x16(record.modificationDate);
  x32(record.crc32);
  x32(record.compressedSize);
  x32(record.uncompressedSize);
  x16(record.diskNumberStart);
  x16(record.internalAttributes);
  x32(record.externalAttributes);
  x32(record.localHeaderOffset);
  for (uint32_t i = 0; i < record.nameLength; ++i) {
    record.name[i] = static_cast<char>(record.name[i] ^ (NextKeystreamWord(k) & 0xffu));
  }
}

// Reads the local header at `position` and moves `position` past its entry:
// the header with its name and extra field, the entry's data and, after a
// header with nonzero flags, a 12-byte data descriptor. The data itself is
// placed by the central record's local-header offset and name length and by
// the local header's extra-field length.
bool QVZipReader::ReadLocalHeader(QVZipCentralRecord& record, QVFile& file, uint64_t& position,
                                  uint32_t& dataOffset) {
  uint8_t header[kZipLocalHeaderSize];
  // The position left by the previous entry may lie beyond the file; this test catches that before
  // the subtraction can wrap and before the cast to 32 bits.
  if (position > packageSize || packageSize - position < uint64_t{kZipLocalHeaderSize}) {
    return false;
  }
  if (!ReadAt(file, static_cast<uint32_t>(position), header, sizeof header)) return false;
  // Either signature is accepted whatever the central record said, and the local fields used here
  // are read as plain values.
  if (!Matches(header, kZipLocalSignature) && !Matches(header, kZipScrambledLocalSignature)) {
    return false;
  }
  const uint16_t localFlags = ReadLe16(header + 6);
  const uint64_t localName = ReadLe16(header + 26);
  // Replaces the central record's value, since the two extra fields may differ in length and the
  // data follows the local one.
  record.extraLength = ReadLe16(header + 28);
  const uint64_t headerEnd = position + kZipLocalHeaderSize + localName + record.extraLength;
  if (headerEnd > packageSize) return false;  // the name and extra field are read past

  // An offset of 1000 with an 8-byte name and a 4-byte extra field gives 1000 + 30 + 8 + 4 = 1042.
  // The sum is 64-bit so that a large offset cannot wrap and pass the check.
  const uint64_t start = uint64_t{record.localHeaderOffset} + kZipLocalHeaderSize +
                         record.nameLength + record.extraLength;
  if (start > packageSize || packageSize - start < record.compressedSize) return false;
  dataOffset = static_cast<uint32_t>(start);
  // From position 0, an 8-byte name, no extra field, 100 data bytes and nonzero flags lead to 38 +
  // 100 + 12 = 150.
  position = headerEnd + record.compressedSize + (localFlags != 0 ? 12u : 0u);
  return true;
}
