/*
 * Serves a job's data through handles that hide whether the bytes come from a disk file or a
 * package entry, and whether they are stored scrambled. Opening splits a path into directory and
 * name, checks the name, finds the source and settles the handle's kind; later calls consult that
 * kind and the entry index to pick a route. The content calls leave a scrambled file's header out
 * of positions and sizes, the Stored calls beneath them count every stored byte, and the Disk
 * calls see only the stream. SetDataDirectory has to run before a whole path that depends on it is
 * opened.
 */
#include "foundation/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/active_package.h"
#include "foundation/data_names.h"
#include "foundation/file_packager.h"
#include "foundation/file_table.h"
#include "foundation/scramble_settings.h"
#include "foundation/scrambled_file.h"
#include "foundation/stored_file_access.h"

// ---------------------------------------------------------------------------
// The handle

QVFile::QVFile(const QVFile& other)
    : entryIndex(other.entryIndex),
      entrySize(other.entrySize),
      position(other.position),
      diskSize(other.diskSize),
      cacheSize(other.cacheSize),
      kind(other.kind),
      stream(other.stream) {
  // The cache is duplicated but the stream is shared: disk copies move one common read position,
  // and after a close through one copy the others must not be used. The position in a package
  // entry belongs to each copy alone.
  if (other.cache != nullptr) {
    cache = PoolNewArray<uint8_t>(kFileCacheSize);
    if (cache != nullptr) std::memcpy(cache, other.cache, kFileCacheSize);
  }
}

QVFile& QVFile::operator=(const QVFile& other) {
  if (this == &other) return *this;
  // Building a full copy first and moving it in lets the move assignment free the old cache and
  // leaves the new one with a single owner.
  QVFile copy(other);
  *this = std::move(copy);
  return *this;
}

QVFile::QVFile(QVFile&& other) noexcept
    : entryIndex(other.entryIndex),
      entrySize(other.entrySize),
      position(other.position),
      diskSize(other.diskSize),
      cache(other.cache),
      cacheSize(other.cacheSize),
      kind(other.kind),
      stream(other.stream) {
  // Only the cache changes owner, so it is freed once. The source keeps its stream and entry index
  // and still counts as open.
  other.cache = nullptr;
}

QVFile& QVFile::operator=(QVFile&& other) noexcept {
  if (this == &other) return *this;
  PoolDeleteArray(cache);
  entryIndex = other.entryIndex;
  entrySize = other.entrySize;
  position = other.position;
  diskSize = other.diskSize;
  cache = other.cache;
  cacheSize = other.cacheSize;
  kind = other.kind;
  stream = other.stream;
  other.cache = nullptr;
  return *this;
}

QVFile::~QVFile() { PoolDeleteArray(cache); }

bool QVFile::IsOpen() const {
  // An entry index counts only while a package is set, so a package handle turns closed when
  // ActivePackager becomes null.
  return (ActivePackager != nullptr && entryIndex >= 0) || stream != nullptr;
}

// ---------------------------------------------------------------------------
// Names

namespace {

char* DataDirectoryCopy = nullptr;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasReadMode(const char* mode) { return std::strchr(mode, 'r') != nullptr; }

// The directory part of a prepared path: its first directoryLength bytes,
// or the working directory when there are none.
bool RealDirectory(const char* path, size_t directoryLength, char (&real)[PATH_MAX]) {
  if (directoryLength == 0) return realpath(".", real) != nullptr;
  char directory[kMaxFilePathLength + 1];
  std::memcpy(directory, path, directoryLength);
  directory[directoryLength] = '\0';
  return realpath(directory, real) != nullptr;
}

// True when the file open on the handle's stream lies inside the directory
// part of its path once every symbolic link is resolved: a link inside a
// data directory may point elsewhere in it, never out of it.
bool StaysInsideDirectory(const QVFile& file, const char* path, size_t directoryLength) {
  char realDirectory[PATH_MAX];
  char realFile[PATH_MAX];
  if (!RealDirectory(path, directoryLength, realDirectory)) return false;
  if (realpath(path, realFile) == nullptr) return false;
  const size_t length = std::strlen(realDirectory);
  // The root needs its own case because its resolved name already ends in '/'. For other
  // directories the character after the prefix must be a '/': with "/data", the file "/data/a"
  // passes, while "/database/a" matches five characters and then fails on 'b'.
  const bool root = length == 1 && realDirectory[0] == '/';
  if (!root && (std::strncmp(realFile, realDirectory, length) != 0 || realFile[length] != '/')) {
    return false;
  }
  // The resolved name must still be the file that was opened.
  struct stat opened;
  struct stat named;
  // The path is resolved after the open, so a link changed in between could name another file.
  // Equal device and inode numbers show that the checked name and the open stream are the same
  // file.
  return fstat(fileno(file.stream), &opened) == 0 && stat(realFile, &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

QVFile OpenPreparedPath(const char* path, size_t directoryLength, const char* mode) {
  QVFile file;
  if (OpenDiskFile(file, path, mode) && !StaysInsideDirectory(file, path, directoryLength)) {
    DiskClose(file);
  }
  // Modes without an 'r' stop here: no package lookup, and the kind stays unknown, so later calls
  // treat the file as unscrambled.
  if (!HasReadMode(mode)) {
    if (file.stream != nullptr) RegisterFile(file);
    return file;
  }
  // A disk file takes precedence over a package entry. One that was refused for lying outside the
  // directory has a null stream by now, so the package is still tried.
  if (file.stream == nullptr && ActivePackager != nullptr) {
    const QVPackageEntryRef entry = ActivePackager->Find(path);
    if (entry.index >= 0) {
      file.entryIndex = entry.index;
      file.entrySize = entry.size;
      file.position = 0;
    }
  }
  if (file.IsClosed()) return QVFile();
  // Needs an open source, since the check works on the handle itself; it must come before the
  // first read, which chooses its route by kind.
  file.kind = CheckScrambledFile(file);
  if (file.kind == kFileKindUnknown) {  // no memory for the cache
    if (file.stream != nullptr) DiskClose(file);
    return QVFile();
  }
  // Registration waits until the kind is settled, so the failure exits above can close the stream
  // without touching the file table.
  if (file.stream != nullptr) RegisterFile(file);
  return file;
}

// directory: the first directoryLength bytes of `directory`, used as given.
QVFile OpenDataFile(const char* directory, size_t directoryLength, const char* name,
                    const char* mode, bool lowerCase) {
  if (name == nullptr || mode == nullptr) return QVFile();
  const size_t nameLength = std::strlen(name);
  // Both callers limit directoryLength to kMaxFilePathLength, so the sum cannot wrap, and the
  // buffer's extra byte always has room for the final zero.
  if (directoryLength + nameLength > kMaxFilePathLength) return QVFile();
  char path[kMaxFilePathLength + 1];
  if (directoryLength > 0) std::memcpy(path, directory, directoryLength);
  // No separator is inserted, so a directory has to end with its own. Slash conversion and
  // lower-casing start here and leave the directory's bytes as given.
  char* prepared = path + directoryLength;
  for (size_t i = 0; i < nameLength; ++i) {
    const char c = name[i] == '\\' ? '/' : name[i];
    prepared[i] = lowerCase ? LowerAscii(c) : c;
  }
  prepared[nameLength] = '\0';
  // Checked after backslashes have become '/', so "..\x" is judged as "../x".
  if (!IsAcceptableDataName(prepared, nameLength)) return QVFile();
  return OpenPreparedPath(path, directoryLength, mode);
}

}  // namespace

QVFile FileOpen(const char* directory, const char* name, const char* mode, bool lowerCase) {
  const size_t directoryLength = directory != nullptr ? std::strlen(directory) : 0;
  if (directoryLength > kMaxFilePathLength) return QVFile();
  return OpenDataFile(directory, directoryLength, name, mode, lowerCase);
}

QVFile FileOpen(const char* path, const char* mode, bool lowerCase) {
  if (path == nullptr) return QVFile();
  if (std::strlen(path) > kMaxFilePathLength) return QVFile();
  size_t directoryLength = 0;
  // The stored directory is never empty, so length - 1 is a valid index. With "/data", the path
  // "/data/a.bmp" has its separator at index 5, which gives directoryLength 6 and the name
  // "a.bmp". "/database/a.bmp" has 'b' there, so directoryLength stays 0 and the whole path is
  // checked as a name.
  if (const char* directory = DataDirectoryCopy) {
    const size_t length = std::strlen(directory);
    if (std::strncmp(path, directory, length) == 0) {
      if (IsSeparator(directory[length - 1])) {
        directoryLength = length;
      } else if (IsSeparator(path[length])) {
        directoryLength = length + 1;
      }
    }
  }
  return OpenDataFile(path, directoryLength, path + directoryLength, mode, lowerCase);
}

void SetDataDirectory(const char* directory) {
  // Pointers obtained earlier from DataDirectory() end here. If the new copy cannot be allocated,
  // the job simply has no data directory.
  PoolDeleteArray(DataDirectoryCopy);
  DataDirectoryCopy = nullptr;
  if (directory == nullptr || directory[0] == '\0') return;
  const size_t length = std::strlen(directory);
  DataDirectoryCopy = PoolNewArray<char>(length + 1);
  if (DataDirectoryCopy != nullptr) std::memcpy(DataDirectoryCopy, directory, length + 1);
}

const char* DataDirectory() { return DataDirectoryCopy; }

// ---------------------------------------------------------------------------
// Reading, seeking and closing

namespace {

bool IsPackageEntry(const QVFile& file) {
  return file.entryIndex >= 0 && ActivePackager != nullptr;
}

bool IsScrambled(const QVFile& file) { return file.kind == kFileKindScrambled; }

}  // namespace

size_t FileRead(void* buffer, size_t size, size_t count, QVFile& file) {
  if (size == 0 || count == 0 || file.IsClosed()) return 0;
  // Tested before the source, because a scrambled file may itself be a package entry, and the
  // plain package read would deliver its stored bytes.
  if (IsScrambled(file)) return ReadScrambledFile(buffer, size, count, file);
  if (IsPackageEntry(file)) return ActivePackager->Read(buffer, size, count, file);
  return DiskRead(buffer, size, count, file);
}

// The count is dropped, so a caller that has to notice a short read uses FileRead instead.
void FileReadInt16Array(void* buffer, size_t count, QVFile& file) {
  FileRead(buffer, 2, count, file);
}

size_t FileReadInt32Array(void* buffer, size_t count, QVFile& file) {
  return FileRead(buffer, 4, count, file);
}

int FileSeek(QVFile& file, long offset, int origin) {
  if (file.IsClosed()) return -1;
  if (!IsScrambled(file)) {
    if (IsPackageEntry(file)) return ActivePackager->Seek(file, offset, origin);
    return DiskSeek(file, offset, origin);
  }
  // Keeps a scrambled entry under the same rule as a plain one, although the base could be
  // computed here.
  if (IsPackageEntry(file) && origin != SEEK_SET) {
    return ActivePackager->Seek(file, offset, origin);  // refuses the origin
  }
  long base = 0;
  if (origin == SEEK_CUR) {
    base = FileTell(file);
  } else if (origin == SEEK_END) {
    base = static_cast<long>(FileSize(file));
  } else if (origin != SEEK_SET) {
    return -1;
  }
  if (base < 0) return -1;
  // Both comparisons avoid signed overflow by testing before adding. With base 100, offset -100
  // reaches the content's start and -101 is refused.
  if (offset < 0 ? offset < -base : offset > LONG_MAX - kScrambledHeaderSize - base) return -1;
  return StoredSeek(file, base + offset + kScrambledHeaderSize);
}

long FileTell(const QVFile& file) {
  if (file.IsClosed()) return -1;
  const long stored = StoredTell(file);
  if (stored < 0 || !IsScrambled(file)) return stored;
  return stored - kScrambledHeaderSize;
}

uint32_t FileSize(const QVFile& file) {
  const uint32_t stored = StoredSize(file);
  if (!IsScrambled(file)) return stored;
  // A stored size below the header's gives 0 instead of wrapping around as an unsigned value.
  return stored >= kScrambledHeaderSize ? stored - kScrambledHeaderSize : 0;
}

int FileClose(QVFile& file) {
  // Done while the handle still carries its stream, which DiskClose sets to null.
  UnregisterFile(file);
  // This alone closes a package handle, which has no stream. The cache stays until the handle is
  // destroyed or assigned.
  file.entryIndex = -1;
  if (file.stream == nullptr) return 0;
  return DiskClose(file);
}

// ---------------------------------------------------------------------------
// Stored bytes

size_t StoredRead(QVFile& file, void* buffer, size_t bytes) {
  // Items of one byte make the result a byte count, so a partial read is reported exactly.
  if (bytes == 0) return 0;
  if (IsPackageEntry(file)) return ActivePackager->Read(buffer, 1, bytes, file);
  return DiskRead(buffer, 1, bytes, file);
}

int StoredSeek(QVFile& file, long offset) {
  if (IsPackageEntry(file)) return ActivePackager->Seek(file, offset, SEEK_SET);
  return DiskSeek(file, offset, SEEK_SET);
}

long StoredTell(const QVFile& file) {
  if (IsPackageEntry(file)) return file.position;
  return DiskTell(file);
}

uint32_t StoredSize(const QVFile& file) {
  return IsPackageEntry(file) ? file.entrySize : file.diskSize;
}

// ---------------------------------------------------------------------------
// Disk

namespace {

// open(2) flags for a C library mode text ("rb", "wb", "a+", ...).
int OpenFlags(const char* mode) {
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      return update ? O_RDWR : O_RDONLY;
    case 'w':
      return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
      return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
      return -1;
  }
}

}  // namespace

bool OpenDiskFile(QVFile& file, const char* path, const char* mode) {
  if (file.stream != nullptr || path == nullptr || mode == nullptr) return false;
  const int flags = OpenFlags(mode);
  if (flags < 0) return false;
  // Opened without blocking, so that a FIFO or a device never holds the job
  // up; only a regular file is kept, in blocking mode again.
  const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat info;
  // Examines the descriptor rather than the path, so the answer concerns the very file that was
  // opened.
  bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
                info.st_size <= INT32_MAX;
  if (usable) {
    const int status = fcntl(fd, F_GETFL);
    usable = status >= 0 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
  }
  // On success the stream owns the descriptor and fclose releases both; on failure the descriptor
  // is still ours and is closed below.
  FILE* stream = usable ? fdopen(fd, mode) : nullptr;
  if (stream == nullptr) {
    close(fd);
    return false;
  }
  // Without an 'r' in the mode, even for "w+", diskSize stays 0 and so does FileSize.
  if (HasReadMode(mode)) file.diskSize = static_cast<uint32_t>(info.st_size);
  file.stream = stream;
  return true;
}

size_t DiskRead(void* buffer, size_t size, size_t count, QVFile& file) {
  if (file.stream == nullptr || size == 0 || count == 0) return 0;
  return std::fread(buffer, size, count, file.stream);
}

int DiskSeek(QVFile& file, long offset, int origin) {
  if (file.stream == nullptr) return -1;
  return std::fseek(file.stream, offset, origin);
}

long DiskTell(const QVFile& file) {
  if (file.stream == nullptr) return -1;
  return std::ftell(file.stream);
}

int DiskClose(QVFile& file) {
  if (file.stream == nullptr) return 0;
  const int result = std::fclose(file.stream);
  // fclose ends the stream even when it reports an error, so the pointer is dropped either way and
  // a second close returns 0.
  file.stream = nullptr;
  return result;
}

uint32_t DiskFileSize(const QVFile& file) { return file.diskSize; }

// Delivers a scrambled file as stored, header included, and returns 0 for a package handle, which
// has no stream.
size_t RawReadInt32Array(void* buffer, size_t count, QVFile& file) {
  return DiskRead(buffer, 4, count, file);
}

size_t RawReadInt16Array(void* buffer, size_t count, QVFile& file) {
  return DiskRead(buffer, 2, count, file);
}
