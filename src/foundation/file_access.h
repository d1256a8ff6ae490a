// The file-access layer: every data file of a job is read through a QVFile,
// whatever its source: a disk file, an entry of the job's package
// (file_packager.h), either of them stored in the scrambled form
// (scrambled_file.h), which the layer turns back into plain content at open.
//
// Failure is reported only by a handle that is not open; nothing here throws
// except the package seek with an unsupported origin (code 50).
//
// Names: a data file is named by a directory that the host gave (used
// exactly as given) and a name that comes from data (identifier maps,
// templates). The name's backslashes are read as '/', it is lower-cased when
// asked, and a name that is absolute, starts with a drive letter or has a
// ".." component is refused, and a disk file whose real path (every
// symbolic link resolved) does not lie inside the directory's real path is
// not opened, so no data file reaches outside the data directory or the
// package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "foundation/small_block_pool.h"

constexpr int kFileCacheSize = 4096;      // decoded leading bytes of a scrambled file
constexpr size_t kMaxFilePathLength = 8191;  // longer paths are never tried

enum QVFileKind : int32_t {
  kFileKindUnknown = 0,  // not checked (also every handle opened for writing)
  kFileKindPlain = 1,
  kFileKindScrambled = 2,
};

// A small value object. Copies duplicate the cache; destroying a handle frees
// its cache but never closes its stream: only FileClose (or the file table at
// the end of the job) closes streams.
class QVFile : public PoolObject {
 public:
  QVFile() = default;
  QVFile(const QVFile& other);
  QVFile& operator=(const QVFile& other);
  QVFile(QVFile&& other) noexcept;
  QVFile& operator=(QVFile&& other) noexcept;
  ~QVFile();

  // Open: a package entry while a package is set, or a disk stream.
  bool IsOpen() const;
  bool IsClosed() const { return !IsOpen(); }

  int32_t entryIndex = -1;   // package entry read by this handle; -1 for none
  uint32_t entrySize = 0;    // stored size of that entry
  int32_t position = 0;      // package entry: read position in stored bytes
  uint32_t diskSize = 0;     // disk file opened for reading: its size
  uint8_t* cache = nullptr;  // scrambled file: decoded leading content bytes
  int32_t cacheSize = kFileCacheSize;
  int32_t kind = kFileKindUnknown;
  FILE* stream = nullptr;    // disk stream; null when none
};

// Opens a data file: `directory` (the host's; may be null or empty) joined
// with `name` (from data). Mode "rb" tries the disk first and then the
// package entry with the name's base name; the handle's scrambled state is
// settled here. Other modes open the disk file only. A disk handle is
// recorded in the job's file table. A failure is a closed handle.
QVFile FileOpen(const char* directory, const char* name, const char* mode, bool lowerCase);

// The same for a whole path: when it lies inside the job's data directory
// (SetDataDirectory) the part after the directory is the name from data;
// otherwise the whole path is.
QVFile FileOpen(const char* path, const char* mode, bool lowerCase);

// Sets the job's data directory (a copy is kept); null or empty forgets it.
void SetDataDirectory(const char* directory);
const char* DataDirectory();

// Number of whole items of `size` bytes delivered (fewer at the end of the
// content, 0 for a closed handle). Items are copied exactly as stored.
size_t FileRead(void* buffer, size_t size, size_t count, QVFile& file);
void FileReadInt16Array(void* buffer, size_t count, QVFile& file);
size_t FileReadInt32Array(void* buffer, size_t count, QVFile& file);

// Moves the read position (origin SEEK_SET, SEEK_CUR or SEEK_END; a package
// entry accepts SEEK_SET only and raises code 50 otherwise). 0 on success,
// -1 when the position would fall before the content's start or the handle
// is closed.
int FileSeek(QVFile& file, long offset, int origin);
// Read position and size in content bytes (a scrambled file's header never
// shows).
long FileTell(const QVFile& file);
uint32_t FileSize(const QVFile& file);
// Forgets the handle in the file table and closes its stream; the close
// result, or 0 when there was no stream. Closing a closed handle does nothing.
int FileClose(QVFile& file);

// Disk operations on the handle's stream, bypassing package and cache.
// OpenDiskFile opens without blocking and keeps only regular files (a FIFO
// or a device is refused at once), for reading only those below 2 GiB (the
// layer's sizes and positions are 32-bit); it measures diskSize.
bool OpenDiskFile(QVFile& file, const char* path, const char* mode);
size_t DiskRead(void* buffer, size_t size, size_t count, QVFile& file);
int DiskSeek(QVFile& file, long offset, int origin);
long DiskTell(const QVFile& file);
int DiskClose(QVFile& file);
uint32_t DiskFileSize(const QVFile& file);
size_t RawReadInt32Array(void* buffer, size_t count, QVFile& file);
size_t RawReadInt16Array(void* buffer, size_t count, QVFile& file);
