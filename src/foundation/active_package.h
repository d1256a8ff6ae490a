// Process-wide package state of the file layer (one job at a time).
#pragma once

#include <cstdint>

class QVFilePackager;

extern char* PackagePath;                // copy of the package path; null when none
extern QVFilePackager* ActivePackager;   // null when no package is set
extern int32_t InitOptionWord;           // the last nonzero SetInitOption value

// Sets the job's package and opens it; true when the package file could be
// opened. The packager stays set when the open fails (it then finds nothing,
// so every data file is read from disk alone). A package already set raises
// code 17: ClosePackage comes first. A null path runs ClosePackage.
bool SetPackage(const char* path);
// Closes and deletes the package and forgets its path. Call it before
// CloseFileTable at the end of a job.
void ClosePackage();
// Keeps a nonzero value; 0 leaves the word unchanged.
void SetInitOption(int32_t value);
