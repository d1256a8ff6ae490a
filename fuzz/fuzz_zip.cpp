// Arbitrary bytes as the job's package: open it, read every entry whole and
// in pieces through the file layer, close everything.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/active_package.h"
#include "foundation/data_names.h"
#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_packager.h"
#include "foundation/file_table.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInputFile input;
  if (!input.Set(data, size)) return 0;
  ClearErrorState();
  CreateFileTable();
  try {
    SetPackage(input.path().c_str());
    if (ActivePackager != nullptr && ActivePackager->IsOpen()) {
      // Holds 4,160 bytes: the piecewise loop uses only the first 61, while the later read of
      // 1,040 four-byte items can fill it exactly.
      std::vector<uint8_t> buffer(4096 + 64);
      for (int32_t i = 0; i < ActivePackager->EntryCount(); ++i) {
        const char* base = BaseName(ActivePackager->Entry(i).name);
        QVFile file = FileOpen("/nonexistent-data-directory/", base, "rb", true);
        if (file.IsClosed()) continue;
        const uint32_t total = FileSize(file);
        // Counts full 61-byte pieces only, so a short last read is left out: an entry of 150 bytes
        // gives 122. Exceeding the reported size is a crash.
        size_t got = 0;
        while (FileRead(buffer.data(), 1, 61, file) == 61) got += 61;
        if (got > total) __builtin_trap();
        FileSeek(file, static_cast<long>(total / 3), SEEK_SET);
        FileRead(buffer.data(), 4, buffer.size() / 4, file);
        // Five bytes past the end, where even a one-byte read must deliver nothing.
        FileSeek(file, static_cast<long>(total) + 5, SEEK_SET);
        if (FileRead(buffer.data(), 1, 1, file) != 0) __builtin_trap();
        FileClose(file);
      }
    }
  } catch (CoreException) {
  }
  // Placed after the handler, so an error raised part-way through the entries still reaches both
  // closing calls.
  ClosePackage();
  CloseFileTable();
  return 0;
}
