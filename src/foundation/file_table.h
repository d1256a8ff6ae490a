// The job's table of open files: up to 16 disk handles opened through the
// file layer, so that whatever a failed job left open is closed at its end.
// Package entries are never recorded (they have no stream of their own).
#pragma once

#include "foundation/file_access.h"

constexpr int kFileTableSlots = 16;

// The job's table, null when there is none.
extern QVFile* OpenFileTable;

// Makes a table of 16 closed handles. A table left from an earlier job is
// closed first. When the table cannot be allocated it stays null and nothing
// is recorded.
void CreateFileTable();
// Closes every handle still recorded and frees the table.
void CloseFileTable();
// Records a copy of the handle in the first slot that is not open. With all
// 16 slots open the handle is not recorded (it still works).
void RegisterFile(const QVFile& file);
// Forgets the handle's stream in every slot that holds it (without closing).
void UnregisterFile(const QVFile& file);
