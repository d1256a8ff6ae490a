// Scrambled data files through the file layer, from disk and from a package.
#include "foundation/scrambled_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "foundation/active_package.h"
#include "foundation/file_access.h"
#include "foundation/scramble_settings.h"
#include "file_test_util.h"
#include "reference_twister.h"
#include "qvscramble/data_file_writer.h"
#include "qvscramble/package_writer.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::PatternBytes;
using qvzep_test::ReadAll;
using qvzep_test::TempDir;

// Appends the low byte first, whatever the byte order of the host: 0x01020304 becomes 04 03 02 01.
void PutLe32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The stored form written from the format's description alone: a standard
// twister engine loaded with the seeded state stands in for the generator.
Bytes ScrambleIndependently(const Bytes& content, int32_t seed) {
  std::mt19937 generator = qvzep_test::ReferenceTwister(static_cast<uint32_t>(seed));
  // Only a positive seed also drops that many outputs. Seed 17 skips 17 words, while 0 and -5
  // start at the first word; -5 still shapes the state through its unsigned value.
  if (seed > 0) generator.discard(static_cast<unsigned long long>(seed));

  // The header takes 20 bytes: 8 fixed ones, two check words and the seed at offsets 16 to 19. The
  // content follows directly.
  Bytes out = {'Q', 'V', 1, 0, 'T', 'U', 'N', 's'};
  PutLe32(out, kScrambledCheckWord1);
  PutLe32(out, kScrambledCheckWord2);
  PutLe32(out, static_cast<uint32_t>(seed));
  // Only whole words within the first 4096 bytes are scrambled. 10 bytes give a window of 8, 4095
  // give 4092 and 5000 give 4096; what lies beyond is copied unchanged.
  const size_t window = std::min<size_t>(content.size(), 4096) / 4 * 4;
  uint32_t word = 0;
  for (size_t j = 0; j < content.size(); ++j) {
    // One generator word serves four content bytes, lowest byte first, so a new one is drawn only
    // at multiples of 4.
    if (j < window && j % 4 == 0) word = static_cast<uint32_t>(generator());
    out.push_back(j < window ? static_cast<uint8_t>(content[j] ^ (word >> (8 * (j % 4))))
                             : content[j]);
  }
  return out;
}

TEST(ScrambledFormat, WriterMatchesTheFormatDescription) {
  // The sizes cover no content, less than one word, a partial last word, and one byte on either
  // side of the full window.
  for (size_t size : {0u, 3u, 10u, 4095u, 4096u, 4097u, 5000u}) {
    for (int32_t seed : {0, 1, 17, 4000, -5}) {
      const Bytes content = PatternBytes(size, static_cast<uint32_t>(size) + seed);
      ASSERT_EQ(ScrambleDataFile(content, seed), ScrambleIndependently(content, seed))
          << size << " bytes, seed " << seed;
    }
  }
}

TEST(ScrambledFormat, WindowXorIsItsOwnInverse) {
  const Bytes content = PatternBytes(5000, 9);
  Bytes bytes = content;
  XorScrambledWindow(bytes.data(), bytes.size(), 321);
  EXPECT_NE(bytes, content);
  // Bytes from 4096 onwards must stay as they were, since the window ends there.
  EXPECT_TRUE(std::equal(bytes.begin() + 4096, bytes.end(), content.begin() + 4096));
  XorScrambledWindow(bytes.data(), bytes.size(), 321);
  EXPECT_EQ(bytes, content);
}

// Where a fixture lives: a disk file in the data directory or a package entry.
enum class Source { Disk, Package };

struct StoredFile {
  Source source;
  bool scrambled;
  size_t size;
};

std::string Describe(const StoredFile& f) {
  return std::string(f.source == Source::Disk ? "disk" : "package") +
         (f.scrambled ? " scrambled " : " plain ") + std::to_string(f.size) + " bytes";
}

// Place hides where a fixture is stored, so the same checks can run on a disk file and on a
// package entry.
class ScrambledFileTest : public qvzep_test::FileLayerTest {
 protected:
  // Puts `stored` under `name` and opens it through the layer. Package
  // entries are opened from a data directory without files.
  QVFile Place(Source source, const std::string& name, const Bytes& stored) {
    if (source == Source::Disk) {
      dir.Write(name, stored);
      return FileOpen(dir.path().c_str(), name.c_str(), "rb", true);
    } else {
      PackageEntrySource entry;
      // The entry sits under data/ while the open below asks for the bare name in empty/, so the
      // file can only come from the package.
      entry.name = "data/" + name;
      entry.data = stored;
      // Package fixtures reuse the one name package.zip, so tests that place several call
      // ClosePackage before the next is written.
      dir.Write("package.zip", BuildPackage({entry}));
      // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used in
      // a function that returns a QVFile.
      EXPECT_TRUE(SetPackage((dir / "package.zip").c_str()));
      return FileOpen((dir / "empty/").c_str(), name.c_str(), "rb", true);
    }
  }

  TempDir dir;
};

TEST_F(ScrambledFileTest, EveryFixtureReadsBackByteIdentical) {
  for (Source source : {Source::Disk, Source::Package}) {
    for (bool scrambled : {false, true}) {
      for (size_t size : {0u, 10u, 4096u, 5000u}) {
        const StoredFile f{source, scrambled, size};
        SCOPED_TRACE(Describe(f));
        const Bytes content = PatternBytes(size, static_cast<uint32_t>(size));
        const Bytes stored = scrambled ? ScrambleDataFile(content, 77) : content;
        // Chunks of 1 and 7 bytes end in the middle of words, 4096 matches the window, and 100000
        // asks for more than any fixture holds.
        for (size_t chunk : {1u, 7u, 4096u, 100000u}) {
          ClosePackage();
          QVFile file = Place(source, "sample.dat", stored);
          ASSERT_TRUE(file.IsOpen());
          EXPECT_EQ(file.kind, scrambled ? kFileKindScrambled : kFileKindPlain);
          EXPECT_EQ(FileSize(file), size);
          EXPECT_EQ(FileTell(file), 0);
          EXPECT_EQ(ReadAll(file, chunk), content) << "chunk " << chunk;
          EXPECT_EQ(FileTell(file), static_cast<long>(size));
          // Back to a position inside the window, then read to the end.
          const long middle = static_cast<long>(size / 2);
          // The file has been read to its end, so this has to bring back earlier content. For 10
          // bytes the middle is 5, inside the second word, so decoding must also work from a
          // position that is not a multiple of 4.
          ASSERT_EQ(FileSeek(file, middle, SEEK_SET), 0);
          EXPECT_EQ(FileTell(file), middle);
          EXPECT_EQ(ReadAll(file), Bytes(content.begin() + middle, content.end()));
          FileClose(file);
        }
      }
    }
  }
}

TEST_F(ScrambledFileTest, TenContentBytes) {
  const Bytes content = PatternBytes(10, 1);
  for (Source source : {Source::Disk, Source::Package}) {
    ClosePackage();
    QVFile file = Place(source, "ten.dat", ScrambleDataFile(content, 5));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(FileSize(file), 10u);
    ASSERT_NE(file.cache, nullptr);
    EXPECT_EQ(Bytes(file.cache, file.cache + 10), content);  // 8 decoded, 2 stored plain
    // The rest of the cache must be zero, not header bytes or leftovers.
    EXPECT_TRUE(std::all_of(file.cache + 10, file.cache + kFileCacheSize,
                            [](uint8_t b) { return b == 0; }));
    uint8_t buffer[20];
    // Asks for more than there is: the count is the 10 bytes delivered, not the 20 requested.
    EXPECT_EQ(FileRead(buffer, 1, 20, file), 10u);
    EXPECT_EQ(Bytes(buffer, buffer + 10), content);
    ASSERT_EQ(FileSeek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(FileTell(file), 0);
    FileClose(file);
  }
}

TEST_F(ScrambledFileTest, OneReadOfFiveThousandBytesCrossesTheWindow) {
  const Bytes content = PatternBytes(5000, 2);
  for (Source source : {Source::Disk, Source::Package}) {
    ClosePackage();
    QVFile file = Place(source, "big.dat", ScrambleDataFile(content, 4000));
    Bytes buffer(5000);
    // 4096 bytes come from the scrambled window and 904 from the plain tail, in a single call.
    EXPECT_EQ(FileRead(buffer.data(), 1, 5000, file), 5000u);
    EXPECT_EQ(buffer, content);
    FileClose(file);
  }
}

TEST_F(ScrambledFileTest, ItemsAreCountedWholeAtTheEnd) {
  const Bytes content = PatternBytes(122, 3);
  for (Source source : {Source::Disk, Source::Package}) {
    ClosePackage();
    QVFile file = Place(source, "items.dat", ScrambleDataFile(content, 1));
    ASSERT_EQ(FileSeek(file, 100, SEEK_SET), 0);
    uint32_t items[10];
    // 22 bytes hold five whole 4-byte items and 2 bytes over. The partial item is not counted, so
    // only 20 bytes are compared.
    EXPECT_EQ(FileRead(items, 4, 10, file), 5u);  // 22 bytes left
    EXPECT_EQ(std::memcmp(items, content.data() + 100, 20), 0);
    FileClose(file);
  }
}

TEST_F(ScrambledFileTest, HeaderLookalikesAreReadAsPlainFromTheirFirstByte) {
  const Bytes content = PatternBytes(300, 4);
  // One byte from each part of the header that is checked; 8 is the first byte of the first check
  // word and 15 the last byte of the second.
  struct Case {
    const char* what;
    size_t byte;  // changed in a real header
  } cases[] = {{"magic", 2}, {"tag", 7}, {"first check word", 8}, {"second check word", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stored = ScrambleDataFile(content, 3);
    // Flipping a bit guarantees a changed byte whatever value was there.
    stored[c.byte] ^= 0x40;
    QVFile file = Place(Source::Disk, "lookalike.dat", stored);
    EXPECT_EQ(file.kind, kFileKindPlain);
    // As a plain file it keeps its header as content, so the size is 300 + 20 = 320 bytes.
    EXPECT_EQ(FileSize(file), stored.size());
    EXPECT_EQ(ReadAll(file), stored);
    FileClose(file);
  }
  // A header cut short is plain too.
  const Bytes full = ScrambleDataFile(content, 3);
  // 19 bytes are one short of the full header.
  const Bytes shortHeader(full.begin(), full.begin() + 19);
  QVFile file = Place(Source::Disk, "short.dat", shortHeader);
  EXPECT_EQ(file.kind, kFileKindPlain);
  EXPECT_EQ(ReadAll(file), shortHeader);
  FileClose(file);
}

TEST_F(ScrambledFileTest, SeedsAboveTheLimitFailTheOpen) {
  const Bytes content = PatternBytes(64, 5);
  // The limit itself is still accepted; only larger seeds are refused.
  QVFile limit = Place(Source::Disk, "limit.dat", ScrambleDataFile(content, kMaxScrambledFileSeed));
  ASSERT_TRUE(limit.IsOpen());
  EXPECT_EQ(ReadAll(limit), content);
  FileClose(limit);

  // The seed is patched into a finished file, low byte first, so the test itself never has to run
  // the generator that far.
  Bytes stored = ScrambleDataFile(content, 0);
  stored[16] = 0xff;  // seed 0x7fffffff: two billion words to drop
  stored[17] = 0xff;
  stored[18] = 0xff;
  stored[19] = 0x7f;
  EXPECT_TRUE(Place(Source::Disk, "huge.dat", stored).IsClosed());
  EXPECT_TRUE(Place(Source::Package, "huge.dat", stored).IsClosed());
}

TEST_F(ScrambledFileTest, SeeksBeforeTheContentFail) {
  QVFile file = Place(Source::Disk, "seek.dat", ScrambleDataFile(PatternBytes(50, 6), 2));
  // Positions count content bytes, without the header. With 50 bytes, -51 from the end would be
  // position -1 and fails, -10 gives 40, and 5 more gives 45. A failed seek does not stop later
  // ones from working.
  EXPECT_EQ(FileSeek(file, -1, SEEK_SET), -1);
  EXPECT_EQ(FileSeek(file, -51, SEEK_END), -1);
  EXPECT_EQ(FileSeek(file, -10, SEEK_END), 0);
  EXPECT_EQ(FileTell(file), 40);
  EXPECT_EQ(FileSeek(file, 5, SEEK_CUR), 0);
  EXPECT_EQ(FileTell(file), 45);
  FileClose(file);
}

TEST_F(ScrambledFileTest, CopiesOwnTheirCache) {
  const Bytes content = PatternBytes(100, 7);
  // On the heap so that the original can be destroyed while its copies live on. All three objects
  // refer to the same open stream, so FileClose is called just once, through copy.
  QVFile* original = new QVFile(Place(Source::Disk, "copy.dat", ScrambleDataFile(content, 9)));
  QVFile copy(*original);
  QVFile assigned;
  assigned = *original;
  ASSERT_NE(copy.cache, original->cache);
  ASSERT_NE(assigned.cache, original->cache);
  delete original;  // frees its cache, leaves the stream open
  EXPECT_EQ(ReadAll(copy), content);
  FileClose(copy);
}

}  // namespace
