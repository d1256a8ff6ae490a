// Reads the directory of a ZIP package once, when the package is opened:
// the end-of-central-directory record, every central record (plain, or with
// its fields XORed by the directory keystream: scramble_settings.h) and the
// local header of every entry. Every count, offset and length is checked
// against the package's size before use; any inconsistency fails the whole
// reading, which then yields no entries.
#pragma once

#include <cstdint>

#include "foundation/file_access.h"
#include "foundation/file_packager.h"
#include "foundation/keystream.h"
#include "foundation/small_block_pool.h"

constexpr int kZipEndRecordSize = 22;
constexpr int kZipCentralRecordSize = 46;
constexpr int kZipLocalHeaderSize = 30;
constexpr uint32_t kZipMaxCommentLength = 65535;
constexpr uint8_t kZipCentralSignature[4] = {'P', 'K', 1, 2};
constexpr uint8_t kZipScrambledCentralSignature[4] = {'P', 'K', 2, 1};
constexpr uint8_t kZipLocalSignature[4] = {'P', 'K', 3, 4};
constexpr uint8_t kZipScrambledLocalSignature[4] = {'P', 'K', 4, 3};
constexpr uint8_t kZipEndSignature[4] = {'P', 'K', 5, 6};

// A central-directory record, unscrambled.
struct QVZipCentralRecord {
  bool scrambled;
  uint16_t versionMadeBy;
  uint16_t versionNeeded;
  uint16_t flags;
  uint16_t method;
  uint16_t modificationTime;
  uint16_t modificationDate;
  uint32_t crc32;
  uint32_t compressedSize;  // the entry's size
  uint32_t uncompressedSize;
  uint16_t nameLength;
  uint16_t extraLength;  // the local header's, once that is read
  uint16_t commentLength;
  uint16_t diskNumberStart;
  uint16_t internalAttributes;
  uint32_t externalAttributes;
  uint32_t localHeaderOffset;
  char* name;  // owned, nameLength bytes and a zero
};

class QVZipReader : public PoolObject {
 public:
  QVZipReader();
  QVZipReader(const QVZipReader&) = delete;
  QVZipReader& operator=(const QVZipReader&) = delete;
  ~QVZipReader();

  // 1 when the directory was read (entries available, possibly none), 0 on
  // any failure (no entries). The package file is opened with its own
  // handle, recorded in the job's file table and closed again on every path.
  int Open(const char* path);

  const QVPackageEntry* Entries() const { return entries; }
  int32_t EntryCount() const { return entryCount; }

 private:
  bool ReadDirectory(QVFile& file);
  bool FindEndRecord(QVFile& file, uint32_t& endOffset);
  bool ReadCentralEntry(QVZipCentralRecord& record, QVFile& file, uint32_t& offset,
                        uint32_t limit);
  void UnscrambleEntry(QVZipCentralRecord& record);
  bool ReadLocalHeader(QVZipCentralRecord& record, QVFile& file, uint64_t& position,
                       uint32_t& dataOffset);
  void Clear();

  QVZipCentralRecord* records = nullptr;
  QVPackageEntry* entries = nullptr;
  int32_t entryCount = 0;
  int32_t recordCount = 0;  // records holding a name to free
  uint32_t packageSize = 0;
  KeystreamState* keystream = nullptr;
};
