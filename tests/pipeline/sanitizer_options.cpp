// The sanitizers' defaults for the program that loads the shared library
// with dlopen (an environment's ASAN_OPTIONS or TSAN_OPTIONS still has the
// last word).
//
// The library keeps one thread-local value (the identifier generator's
// state). In a library loaded with dlopen it lives in a block that the C
// library allocates with malloc when a thread first reads it. The compiler's
// sanitizer runtimes watch __tls_get_addr to learn these blocks, and take a
// block whose address is 16 past a page boundary for one carrying the C
// library's own header: they then read the allocator's chunk header as that
// header and record a range such as 0x2c5-0x4000013c7. AddressSanitizer's
// leak scan reads that range at exit and dies on it ("Tracer caught signal
// 11"); ThreadSanitizer would clear its shadow. Whether the block lands there
// depends on every allocation before it, so any change to the tests could
// bring it back. Without the watch the blocks are heap blocks like any
// other: the leak scan finds them through the thread's block vector and
// still covers the library and what it keeps, and ThreadSanitizer's malloc
// clears their shadow when they are made.
namespace {
constexpr char kWithoutTlsWatch[] = "intercept_tls_get_addr=0";
}

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return kWithoutTlsWatch;
}

extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_options() {
  return kWithoutTlsWatch;
}
