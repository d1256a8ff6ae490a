#include "foundation/file_table.h"

QVFile* OpenFileTable = nullptr;

void CreateFileTable() {
  CloseFileTable();
  OpenFileTable = new QVFile[kFileTableSlots];
}

void CloseFileTable() {
  QVFile* table = OpenFileTable;
  OpenFileTable = nullptr;  // the closes below must not touch the table
  if (table == nullptr) return;
  for (int i = 0; i < kFileTableSlots; ++i) {
    if (table[i].IsOpen()) FileClose(table[i]);
  }
  delete[] table;
}

void RegisterFile(const QVFile& file) {
  if (OpenFileTable == nullptr) return;
  for (int i = 0; i < kFileTableSlots; ++i) {
    QVFile& slot = OpenFileTable[i];
    if (slot.IsOpen()) continue;
    // The table only ever closes streams: it keeps no copy of the cache.
    PoolDeleteArray(slot.cache);
    slot.cache = nullptr;
    slot.entryIndex = -1;  // disk handles only
    slot.entrySize = file.entrySize;
    slot.position = file.position;
    slot.diskSize = file.diskSize;
    slot.cacheSize = file.cacheSize;
    slot.kind = file.kind;
    slot.stream = file.stream;
    return;
  }
}

void UnregisterFile(const QVFile& file) {
  if (OpenFileTable == nullptr || file.stream == nullptr) return;
  for (int i = 0; i < kFileTableSlots; ++i) {
    if (OpenFileTable[i].stream == file.stream) OpenFileTable[i].stream = nullptr;
  }
}
