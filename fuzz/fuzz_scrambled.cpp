// Arbitrary bytes as a data file: the layer must show exactly the plain
// content (the header removed and the window decoded when the bytes carry a
// scrambled header), whether the file is read whole, in pieces or after a
// seek.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/error_model.h"
#include "foundation/file_access.h"
#include "foundation/file_table.h"
#include "foundation/scramble_settings.h"
#include "foundation/scrambled_file.h"
#include "fuzz_input_file.h"

namespace {

// The content the layer should deliver, or false when the open should fail.
bool ExpectedContent(const uint8_t* data, size_t size, std::vector<uint8_t>& content) {
  if (size < static_cast<size_t>(kScrambledHeaderSize) || !IsScrambledHeader(data)) {
    content.assign(data, data + size);
    return true;
  }
  int32_t seed;
  std::memcpy(&seed, data + 16, 4);
  if (seed > kMaxScrambledFileSeed) return false;
  content.assign(data + kScrambledHeaderSize, data + size);
  XorScrambledWindow(content.data(), content.size(), seed);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInputFile input;
  if (!input.Set(data, size)) return 0;
  std::vector<uint8_t> expected;
  const bool opens = ExpectedContent(data, size, expected);
  // The chunk size comes from the input, so that reads cross the window
  // edge at every offset.
  const size_t chunk = size > 0 ? 1 + data[size - 1] % 97 : 1;

  QVFile file = FileOpen(input.directory(), input.name(), "rb", false);
  if (file.IsOpen() != opens) __builtin_trap();
  if (!opens) return 0;
  if (FileSize(file) != expected.size()) __builtin_trap();
  std::vector<uint8_t> read;
  std::vector<uint8_t> buffer(chunk);
  for (;;) {
    const size_t got = FileRead(buffer.data(), 1, chunk, file);
    read.insert(read.end(), buffer.begin(), buffer.begin() + got);
    if (got < chunk) break;
  }
  if (read != expected) __builtin_trap();
  const size_t middle = expected.size() / 2;
  if (FileSeek(file, static_cast<long>(middle), SEEK_SET) != 0) __builtin_trap();
  std::vector<uint8_t> rest(expected.size() - middle + 3);
  const size_t got = FileRead(rest.data(), 1, rest.size(), file);
  if (got != expected.size() - middle ||
      (got > 0 && std::memcmp(rest.data(), expected.data() + middle, got) != 0)) {
    __builtin_trap();
  }
  FileClose(file);
  return 0;
}
