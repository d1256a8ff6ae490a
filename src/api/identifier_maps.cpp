#include "api/identifier_maps.h"

#include <cstring>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/job_state.h"

namespace {

constexpr char kUidMapName[] = "UID2QVID.txt";
constexpr char kNameMapName[] = "QVID2QVHName.txt";

// A map's path: the longest directory that Load accepts joined with the
// longer of the two names, and its terminating zero.
constexpr size_t kLongestMapName =
    (sizeof kUidMapName > sizeof kNameMapName ? sizeof kUidMapName : sizeof kNameMapName) - 1;
constexpr size_t kMapPathSize = kMaxMapDirectoryLength + kLongestMapName + 1;

// Forms directory + name into a buffer of kMapPathSize bytes.
void JoinMapPath(char (&path)[kMapPathSize], const char* directory, size_t directoryLength,
                 const char* name, size_t nameSize) {
  static_assert(kMaxMapDirectoryLength + sizeof kUidMapName <= kMapPathSize);
  static_assert(kMaxMapDirectoryLength + sizeof kNameMapName <= kMapPathSize);
  std::memcpy(path, directory, directoryLength);
  std::memcpy(path + directoryLength, name, nameSize);
}

// The whole file in one pool buffer, released with the holder.
class FileText {
 public:
  FileText() = default;
  ~FileText() { PoolDeleteArray(bytes_); }
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;

  // Opens, sizes, reads and closes the file; false on any failure.
  bool Read(const char* directory, const char* name) {
    QVFile file = FileOpen(directory, name, "rb", true);
    if (file.IsClosed()) return false;
    const uint32_t size = FileSize(file);
    bool ok = size > 0 && size <= kMaxIdentifierMapBytes;
    if (ok) {
      bytes_ = PoolNewArray<char>(size);
      ok = bytes_ != nullptr && FileRead(bytes_, 1, size, file) == size;
      size_ = size;
    }
    FileClose(file);
    return ok;
  }
  const char* Bytes() const { return bytes_; }
  size_t Size() const { return size_; }

 private:
  char* bytes_ = nullptr;
  size_t size_ = 0;
};

// A key is usable when it is not null and at most kIdentifierTextSize
// characters long.
bool UsableKey(const char* key) {
  return key != nullptr && strnlen(key, kIdentifierTextSize + 1) <= kIdentifierTextSize;
}

bool LoadTable(const char* path, IdentifierTable& table) {
  // The path is the base directory and the map's name: split it again so
  // that the name alone counts as the name from data.
  if (path == nullptr) return false;
  const char* slash = std::strrchr(path, '/');
  const size_t directoryLength = slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
  char directory[kMapPathSize];
  if (directoryLength >= sizeof directory) return false;
  std::memcpy(directory, path, directoryLength);
  directory[directoryLength] = '\0';

  FileText text;
  if (!text.Read(directory, path + directoryLength)) return false;
  return ParseIdentifierMap(text.Bytes(), text.Size(), table);
}

}  // namespace

ZEPIdentifierMaps::ZEPIdentifierMaps() { TickProgress(1); }

void ZEPIdentifierMaps::Load(const char* directory) {
  const size_t length = directory != nullptr ? strnlen(directory, kMaxMapDirectoryLength + 1) : 0;
  if (length == 0 || length > kMaxMapDirectoryLength) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  for (size_t i = 0; i < length; ++i) baseDirectory[i] = directory[i] == '\\' ? '/' : directory[i];
  baseDirectory[length] = '\0';
  if (baseDirectory[length - 1] != '/') RaiseError(ZEP_ERR_SIZE_MISMATCH);

  codeTable.Clear();
  nameTable.Clear();
  TickProgress(1);
  char uidPath[kMapPathSize];
  char namePath[kMapPathSize];
  JoinMapPath(uidPath, baseDirectory, length, kUidMapName, sizeof kUidMapName);
  JoinMapPath(namePath, baseDirectory, length, kNameMapName, sizeof kNameMapName);
  TickProgress(1);
  if (!LoadUidMap(uidPath)) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  TickProgress(1);
  if (!LoadNameMap(namePath)) RaiseError(ZEP_ERR_SIZE_MISMATCH);
  TickProgress(1);
}

bool ZEPIdentifierMaps::LoadUidMap(const char* path) {
  const bool ok = LoadTable(path, codeTable);
  if (ok) TickProgress(1);
  return ok;
}

bool ZEPIdentifierMaps::LoadNameMap(const char* path) { return LoadTable(path, nameTable); }

bool ZEPIdentifierMaps::FindQVID(const char* code, char* out) const {
  if (!UsableKey(code)) return false;
  const char* value = codeTable.Find(code);
  if (value == nullptr) return false;
  const size_t length = std::strlen(value);  // at most 1,023 by the parser
  std::memcpy(out, value, length + 1);
  return true;
}

bool ZEPIdentifierMaps::FindFilePath(const char* identifier, char* out) const {
  if (!UsableKey(identifier)) return false;
  const char* name = nameTable.Find(identifier);
  if (name == nullptr) return false;
  const size_t directoryLength = std::strlen(baseDirectory);
  const size_t nameLength = std::strlen(name);
  if (directoryLength + nameLength >= kIdentifierTextSize) return false;
  std::memcpy(out, baseDirectory, directoryLength);
  std::memcpy(out + directoryLength, name, nameLength + 1);
  return true;
}
