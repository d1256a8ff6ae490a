// The identifier-map parser on arbitrary text, and lookups of keys taken
// from the same input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "api/identifier_table.h"
#include "foundation/small_block_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetAllocatorHooks(nullptr, nullptr);
    return true;
  }();
  (void)ready;
  IdentifierTable table;
  const char* text = reinterpret_cast<const char*>(data);
  ParseIdentifierMap(text, size, table);
  for (int32_t i = 0; i < table.Count(); ++i) {
    const char* found = table.Find(table.Key(i));
    if (found == nullptr || std::strlen(found) > kMaxIdentifierLineChars) __builtin_trap();
  }
  return 0;
}
