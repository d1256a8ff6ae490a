// ZEPIdentifierMaps: the two naming tables of a job's data files.
//
// "UID2QVID.txt" maps the codes of the host and the pipeline (hair and
// glasses style numbers in decimal) to identifiers; "QVID2QVHName.txt" maps
// identifiers and fixed data codes ("90005", "HMAT", ...) to file names in
// the data directory. Both are loaded once per job.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/identifier_table.h"
#include "foundation/small_block_pool.h"

constexpr size_t kIdentifierTextSize = 1024;      // callers' output buffers
constexpr size_t kMaxMapDirectoryLength = 1008;

class ZEPIdentifierMaps : public PoolObject {
 public:
  // Empty tables; passes a progress checkpoint.
  ZEPIdentifierMaps();
  ZEPIdentifierMaps(const ZEPIdentifierMaps&) = delete;
  ZEPIdentifierMaps& operator=(const ZEPIdentifierMaps&) = delete;

  // Loads both files from the directory (1 to 1,008 characters; '\\' is
  // read as '/'; it must end in '/'). Any failure raises internal code 46:
  // a bad directory, a file that cannot be opened or read, is empty or
  // larger than 1 MB, or breaks the limits of the text form.
  void Load(const char* directory);

  bool LoadUidMap(const char* path);
  bool LoadNameMap(const char* path);

  // out (kIdentifierTextSize bytes) receives the identifier of the first
  // pair of the code table whose key equals code exactly.
  bool FindQVID(const char* code, char* out) const;
  // out (kIdentifierTextSize bytes) receives baseDirectory followed by the
  // file name of the first pair of the name table whose key equals
  // identifier. False when the joined path would not fit.
  // Both return false and leave out unchanged when the key is null, longer
  // than 1,024 characters or not in the table.
  bool FindFilePath(const char* identifier, char* out) const;

  const char* BaseDirectory() const { return baseDirectory; }
  const IdentifierTable& CodeTable() const { return codeTable; }
  const IdentifierTable& NameTable() const { return nameTable; }

 private:
  IdentifierTable codeTable;  // code -> identifier
  IdentifierTable nameTable;  // identifier or data code -> file name
  char baseDirectory[kIdentifierTextSize] = {};
};
