/*
 * Serves reads of single entries out of one ZIP package through one disk stream. Open reads the
 * directory and hands it to SetEntries, which keeps its own copy of the names and sizes. Find then
 * turns a path into an entry index, and Seek and Read work on a handle carrying that index and its
 * own position. Close drops the entries and the path, after which finds and reads yield nothing.
 */
#include "foundation/file_packager.h"

#include <climits>
#include <cstring>

#include "foundation/data_names.h"
#include "foundation/error_model.h"
#include "foundation/file_table.h"
#include "foundation/job_state.h"
#include "foundation/zip_reader.h"

QVFilePackager::QVFilePackager() {
  entries = PoolNewArray<QVPackageEntry>(kMaxPackageEntries);
  if (entries != nullptr) std::memset(entries, 0, sizeof(QVPackageEntry) * kMaxPackageEntries);
}

QVFilePackager::~QVFilePackager() {
  if (open) Close();
  // An open interrupted half-way leaves the handle open without the package.
  FileClose(packageFile);
  ForgetEntries();
  PoolDeleteArray(entries);
}

bool QVFilePackager::Open(const char* packagePath) {
  if (open) ThrowCoreException(ZEP_ERR_PACKAGE_OPEN, ErrorText::Empty);
  if (packagePath == nullptr || !OpenDiskFile(packageFile, packagePath, "rb")) return false;
  RegisterFile(packageFile);
  TickProgress(1);
  QVZipReader reader;
  TickProgress(1);
  reader.Open(packagePath);  // a failed reading leaves no entries
  TickProgress(1);
  // Set before SetEntries runs, because an empty directory makes SetEntries call Close, which
  // raises an error unless the package counts as open.
  open = true;
  PoolDeleteArray(path);
  const size_t length = std::strlen(packagePath);
  path = PoolNewArray<char>(length + 1);
  if (path != nullptr) std::memcpy(path, packagePath, length + 1);
  SetEntries(reader.Entries(), reader.EntryCount());
  return true;
}

void QVFilePackager::SetEntries(const QVPackageEntry* list, int32_t newCount) {
  ForgetEntries();
  if (newCount <= 0 || list == nullptr || entries == nullptr) {
    if (open) Close();
    return;
  }
  if (newCount > kMaxPackageEntries) newCount = kMaxPackageEntries;
  for (int32_t i = 0; i < newCount; ++i) {
    QVPackageEntry& entry = entries[i];
    const char* source = list[i].name != nullptr ? list[i].name : "";
    const size_t length = std::strlen(source);
    entry.name = PoolNewArray<char>(length + 1);
    entry.dataOffset = list[i].dataOffset;
    entry.size = list[i].size;
    entry.findable = false;
    // Grows with each entry so that ForgetEntries frees exactly the names taken so far. An entry
    // whose name could not be allocated stays in the table unfindable, so Find never compares a
    // null name.
    count = i + 1;
    if (entry.name == nullptr) continue;
    std::memcpy(entry.name, source, length + 1);
    char* base = const_cast<char*>(BaseName(entry.name));
    LowerCaseAscii(base);
    entry.findable = list[i].findable && IsAcceptableDataName(entry.name, length);
  }
}

QVPackageEntryRef QVFilePackager::Find(const char* wanted) const {
  if (!open || wanted == nullptr) return {-1, 0};
  const char* base = BaseName(wanted);
  // The wanted base name is compared as passed, so it has to arrive in lower case to match.
  if (base[0] == '\0') return {-1, 0};
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].findable && std::strcmp(BaseName(entries[i].name), base) == 0) {
      return {i, entries[i].size};
    }
  }
  return {-1, 0};
}

int QVFilePackager::Seek(QVFile& file, long offset, int origin) {
  if (origin != SEEK_SET) ThrowCoreException(ZEP_ERR_PACKAGE_SEEK, ErrorText::Exception);
  if (offset < 0 || offset > INT32_MAX) return -1;
  // Only the handle's position moves here; the stream itself is placed by the next Read.
  file.position = static_cast<int32_t>(offset);
  return 0;
}

size_t QVFilePackager::Read(void* buffer, size_t size, size_t itemCount, QVFile& file) {
  if (!open || size == 0 || itemCount == 0) return 0;
  if (file.entryIndex < 0 || file.entryIndex >= count || file.position < 0) return 0;
  const QVPackageEntry& entry = entries[file.entryIndex];
  const uint32_t at = static_cast<uint32_t>(file.position);
  if (at >= entry.size) return 0;
  const size_t remaining = entry.size - at;
  // Caps the product at SIZE_MAX instead of letting it wrap to a small request.
  const size_t asked = itemCount > SIZE_MAX / size ? SIZE_MAX : size * itemCount;
  const size_t bytes = asked < remaining ? asked : remaining;
  // All entry handles share the one stream: put it where this one reads.
  const long target = static_cast<long>(entry.dataOffset) + static_cast<long>(at);
  if (DiskTell(packageFile) != target && DiskSeek(packageFile, target, SEEK_SET) != 0) return 0;
  const size_t got = DiskRead(buffer, 1, bytes, packageFile);
  file.position = static_cast<int32_t>(at + got);
  // A partial last item is not counted, though the position moves past its bytes: 4-byte items at
  // 90 of a 100-byte entry read 10 bytes, return 2 and leave the position at 100.
  return got / size;
}

void QVFilePackager::Close() {
  if (!open) ThrowCoreException(ZEP_ERR_PACKAGE_CLOSED, ErrorText::Empty);
  FileClose(packageFile);
  ForgetEntries();
  PoolDeleteArray(path);
  path = nullptr;
  open = false;
}

void QVFilePackager::ForgetEntries() {
  for (int32_t i = 0; i < count; ++i) {
    PoolDeleteArray(entries[i].name);
    entries[i].name = nullptr;
  }
  count = 0;
}
