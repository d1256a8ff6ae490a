/*
 * Keeps one package path and one packager in globals: SetPackage fills them, ClosePackage empties
 * them, and a second SetPackage with a packager still set raises an error.
 */
#include "foundation/active_package.h"

#include <cstring>

#include "foundation/error_model.h"
#include "foundation/file_packager.h"
#include "foundation/small_block_pool.h"

char* PackagePath = nullptr;
QVFilePackager* ActivePackager = nullptr;
int32_t InitOptionWord = 0;

bool SetPackage(const char* path) {
  if (path == nullptr) {
    ClosePackage();
    return false;
  }
  if (ActivePackager != nullptr) ThrowCoreException(ZEP_ERR_PACKAGE_OPEN, ErrorText::Empty);
  // A path may still be held without a packager, when creating the packager gave null last time.
  PoolDeleteArray(PackagePath);
  const size_t length = std::strlen(path);
  PackagePath = PoolNewArray<char>(length + 1);
  if (PackagePath != nullptr) std::memcpy(PackagePath, path, length + 1);
  // Set before the open, so that an interrupt during it leaves the packager
  // for ClosePackage to delete.
  ActivePackager = new QVFilePackager;
  if (ActivePackager == nullptr) return false;
  return ActivePackager->Open(path);
}

void ClosePackage() {
  QVFilePackager* packager = ActivePackager;
  char* path = PackagePath;
  // Both globals are cleared first, so neither points at freed memory while the packager closes.
  ActivePackager = nullptr;
  PackagePath = nullptr;
  delete packager;  // closes it when open
  PoolDeleteArray(path);
}

void SetInitOption(int32_t value) {
  if (value != 0) InitOptionWord = value;
}
