// Reading every entry of a package of 50 stored entries (64 KiB each):
// through the file layer (package open, a data-file open of each entry by
// name, which tries the disk first, one read of the whole entry) against
// libzip (archive open, each entry opened by index and read whole).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/active_package.h"
#include "foundation/file_access.h"
#include "foundation/small_block_pool.h"
#include "qvscramble/package_writer.h"

namespace {

constexpr int kEntries = 50;
constexpr size_t kEntryBytes = 64 * 1024;

// The package, written once into the temporary directory.
class BenchPackage {
 public:
  BenchPackage() {
    const char* base = std::getenv("TMPDIR");
    // The process id keeps two runs at the same time from sharing a file. An unset or empty TMPDIR
    // falls back to /tmp.
    path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qvzep-bench-" +
           std::to_string(getpid()) + ".zip";
    std::vector<PackageEntrySource> entries;
    uint32_t x = 12345;
    for (int i = 0; i < kEntries; ++i) {
      PackageEntrySource e;
      e.name = "models/entry" + std::to_string(i) + ".dat";
      e.data.resize(kEntryBytes);
      // Takes the top byte of each generator step. x runs on from one entry to the next, so the
      // entries do not all repeat the same bytes.
      for (uint8_t& b : e.data) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
      // The package stores models/entry7.dat, while names keeps entry7.dat, the bare name that
      // FileOpen is given.
      names.push_back("entry" + std::to_string(i) + ".dat");
      entries.push_back(std::move(e));
    }
    const std::vector<uint8_t> bytes = BuildPackage(entries);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // file is complete before a benchmark opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~BenchPackage() { std::remove(path.c_str()); }

  std::string path;
  std::vector<std::string> names;
};

// The first call writes the file, and the static object's destructor removes it at normal program
// exit. Both benchmarks call this before their loops, which keeps the writing out of the timing.
const BenchPackage& Package() {
  static BenchPackage package;
  return package;
}

void BM_PackageRead_Ours(benchmark::State& state) {
  SetAllocatorHooks(nullptr, nullptr);
  const BenchPackage& package = Package();
  std::vector<uint8_t> buffer(kEntryBytes);
  for (auto _ : state) {
    // Opening and closing the package belong to the measured work, as zip_open and zip_discard do
    // in the reference.
    SetPackage(package.path.c_str());
    for (const std::string& name : package.names) {
      // The directory is meant not to exist, so the try on disk finds nothing and the entry comes
      // from the package.
      QVFile file = FileOpen("/nonexistent-data-directory/", name.c_str(), "rb", true);
      // With an element size of 1 the result counts bytes, so a whole entry gives 65,536.
      const size_t got = FileRead(buffer.data(), 1, FileSize(file), file);
      if (got != kEntryBytes) state.SkipWithError("short entry");
      benchmark::DoNotOptimize(buffer.data());
      FileClose(file);
    }
    ClosePackage();
  }
  // One iteration reads 50 * 65,536 = 3,276,800 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * kEntryBytes);
}
BENCHMARK(BM_PackageRead_Ours);

void BM_PackageRead_Ref(benchmark::State& state) {
  const BenchPackage& package = Package();
  std::vector<uint8_t> buffer(kEntryBytes);
  for (auto _ : state) {
    int error = 0;
    zip_t* archive = zip_open(package.path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
      state.SkipWithError("libzip cannot open the package");
      break;
    }
    for (zip_uint64_t i = 0; i < kEntries; ++i) {
      zip_stat_t stat;
      zip_stat_index(archive, i, 0, &stat);
      zip_file_t* entry = zip_fopen_index(archive, i, 0);
      // stat.size is the uncompressed length, so one call asks for the whole entry; the buffer
      // holds exactly kEntryBytes.
      const zip_int64_t got = zip_fread(entry, buffer.data(), stat.size);
      if (got != static_cast<zip_int64_t>(kEntryBytes)) state.SkipWithError("short entry");
      benchmark::DoNotOptimize(buffer.data());
      zip_fclose(entry);
    }
    // Frees the archive without writing anything back, which suits one that was only read.
    zip_discard(archive);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * kEntryBytes);
}
BENCHMARK(BM_PackageRead_Ref);

}  // namespace
