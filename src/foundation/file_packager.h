// The job's ZIP package: the entry table of an open package, and the finds,
// seeks and reads of its entries that the file layer passes on. The package
// directory is read once, at Open (zip_reader.h). Entries are found by base
// name alone, compared in lower case; only stored (uncompressed) entries
// whose names stay inside the package can be found.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/file_access.h"
#include "foundation/small_block_pool.h"

constexpr int kMaxPackageEntries = 1024;

struct QVPackageEntry {
  char* name;           // as stored, zero-terminated
  uint32_t dataOffset;  // first stored byte in the package file
  uint32_t size;        // stored size
  bool findable;        // stored (method 0) and a name that Find may match
};

struct QVPackageEntryRef {
  int32_t index;  // -1 when not found
  uint32_t size;
};

class QVFilePackager : public PoolObject {
 public:
  QVFilePackager();
  QVFilePackager(const QVFilePackager&) = delete;
  QVFilePackager& operator=(const QVFilePackager&) = delete;
  // Closes the package when open (and its own handle in any case).
  ~QVFilePackager();

  // Raises code 17 when already open. Opens and records its own handle on
  // the package file (false when it cannot be opened), reads the directory
  // (three progress checkpoints; an interrupt raises 49) and takes its
  // entries. A package without readable entries ends up closed; the result
  // is still true.
  bool Open(const char* path);
  // Copies names, offsets and sizes; a count of 0 closes the package.
  void SetEntries(const QVPackageEntry* list, int32_t count);
  // The first entry whose base name equals the path's base name. Stored base
  // names are lower-cased when the entries are taken.
  QVPackageEntryRef Find(const char* path) const;
  // SEEK_SET only (anything else raises code 50). 0, or -1 for an offset
  // outside 0..INT32_MAX. A position past the entry's end reads nothing.
  int Seek(QVFile& file, long offset, int origin);
  // Whole items read from the handle's entry, never past its end.
  size_t Read(void* buffer, size_t size, size_t count, QVFile& file);
  // Raises code 19 when not open. Closes its own handle, forgets every entry.
  void Close();

  bool IsOpen() const { return open; }
  int32_t EntryCount() const { return count; }
  const QVPackageEntry& Entry(int32_t index) const { return entries[index]; }
  const char* Path() const { return path; }

 private:
  void ForgetEntries();

  QVPackageEntry* entries = nullptr;  // kMaxPackageEntries records
  int32_t count = 0;
  bool open = false;
  QVFile packageFile;
  char* path = nullptr;
};
