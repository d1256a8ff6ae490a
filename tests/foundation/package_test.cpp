// The package reader: directory records, scrambled records, finds, the
// package's lifecycle and hostile packages.
#include "foundation/file_packager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "file_test_util.h"
#include "foundation/active_package.h"
#include "foundation/error_model.h"
#include "foundation/file_table.h"
#include "foundation/job_state.h"
#include "foundation/zip_reader.h"
#include "qvscramble/data_file_writer.h"
#include "qvscramble/package_writer.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::CountOpenFds;
using qvzep_test::PatternBytes;
using qvzep_test::ReadAll;
using qvzep_test::TempDir;

// Sets name, data and the record flag, and leaves the other fields at their defaults for a test to
// change. The flag concerns the package's record of the entry, not its contents: scrambled
// contents must be passed in as data that ScrambleDataFile has already processed.
PackageEntrySource Entry(const std::string& name, const Bytes& data, bool scrambled = false) {
  PackageEntrySource e;
  e.name = name;
  e.data = data;
  e.scrambledRecord = scrambled;
  return e;
}

// Reads a little-endian value, so the bytes 10 02 00 00 (hex) give 0x210 = 528. The top byte is
// cast first because a byte of 0x80 or more would otherwise be shifted into the sign bit of an
// int. There is no range check: at + 3 must lie inside b.
uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// Stores the low 16 bits, low byte first, and drops the rest: 1025 = 0x0401 becomes the bytes 01
// 04.
void Set16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Little-endian counterpart of Get32. It overwrites four bytes in place and never grows the
// buffer, so the field must already exist.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives each test its own directory and the steps from package bytes to entry contents: Use
// installs a package, then ReadEntry and Findable go through FileOpen as a caller of the file
// layer would.
class PackageTest : public qvzep_test::FileLayerTest {
 protected:
  // Writes the package and sets it as the job's package.
  bool Use(const Bytes& package) {
    // SetPackage throws ZEP_ERR_PACKAGE_OPEN while a package is set, so the previous one has to go
    // first. This is what lets a test call Use repeatedly, each time overwriting the same
    // package.zip.
    ClosePackage();
    dir.Write("package.zip", package);
    // True does not mean that the directory was accepted: a file that exists but is refused also
    // gives true, with ActivePackager->IsOpen() false. Tests therefore check IsOpen separately.
    return SetPackage((dir / "package.zip").c_str());
  }
  // Reads a data file by name from a data directory without files.
  Bytes ReadEntry(const std::string& name, bool* found = nullptr) {
    // No test creates "nothing/", so an open that succeeds here was served by the package and not
    // by a file on disk.
    QVFile file = FileOpen((dir / "nothing/").c_str(), name.c_str(), "rb", true);
    // Reported apart from the bytes because an entry of size 0 and a missing entry both read as
    // empty.
    if (found != nullptr) *found = file.IsOpen();
    Bytes bytes = ReadAll(file);
    FileClose(file);
    return bytes;
  }
  // Asks whether FileOpen succeeds, so an empty entry still counts as findable.
  bool Findable(const std::string& name) {
    bool found = false;
    ReadEntry(name, &found);
    return found;
  }

  TempDir dir;
};

TEST_F(PackageTest, ScrambledRecordsBetweenPlainOnesReadBack) {
  std::vector<PackageEntrySource> entries;
  // The order covers a change from plain to scrambled, the change back, and two scrambled records
  // in a row (3 and 4). A reader that lost its place after a scrambled record would fail on the
  // one behind it.
  const bool scrambled[] = {false, true, false, true, true, false};
  for (int i = 0; i < 6; ++i) {
    // Sizes run 3, 103, ... 503, each with its own pattern seed, so data taken from a neighbouring
    // entry cannot pass for the right one.
    entries.push_back(Entry("dir" + std::to_string(i) + "/Entry" + std::to_string(i) + ".DAT",
                            PatternBytes(100u * i + 3, i), scrambled[i]));
  }
  ASSERT_TRUE(Use(BuildPackage(entries)));
  ASSERT_TRUE(ActivePackager->IsOpen());
  ASSERT_EQ(ActivePackager->EntryCount(), 6);
  for (int i = 0; i < 6; ++i) {
    // Looked up without the directory and in lower case, although the package was built with names
    // like "dir0/Entry0.DAT".
    EXPECT_EQ(ReadEntry("entry" + std::to_string(i) + ".dat"), entries[i].data) << i;
    // Stored base names are lower case from then on; directories keep theirs.
    EXPECT_STREQ(ActivePackager->Entry(i).name,
                 ("dir" + std::to_string(i) + "/entry" + std::to_string(i) + ".dat").c_str());
  }
}

TEST_F(PackageTest, AllSizesPlainAndScrambledFromOnePackage) {
  std::vector<PackageEntrySource> entries;
  std::vector<Bytes> contents;
  // Four sizes, each with plain and scrambled contents, make eight entries. The empty file is the
  // edge case; 4096 and 5000 are the larger ones.
  for (size_t size : {0u, 10u, 4096u, 5000u}) {
    for (bool scrambledFile : {false, true}) {
      const Bytes content = PatternBytes(size, static_cast<uint32_t>(size) + scrambledFile);
      // Keeps the readable contents, since the entry itself may hold the scrambled form. The read
      // below must return these bytes in both cases.
      contents.push_back(content);
      const std::string name = "Data/File" + std::to_string(size) + (scrambledFile ? "S" : "P");
      // The third argument is evaluated before the push, so entries.size() is the index of the new
      // entry and records 1, 4 and 7 are scrambled. Those are a scrambled file, a plain one and a
      // scrambled one, which keeps record scrambling independent of content scrambling.
      entries.push_back(Entry(name, scrambledFile ? ScrambleDataFile(content, 11) : content,
                              entries.size() % 3 == 1));
    }
  }
  ASSERT_TRUE(Use(BuildPackage(entries, "archive comment")));
  for (size_t i = 0; i < entries.size(); ++i) {
    // Drops the five characters of "Data/", leaving for example "File10S".
    const std::string base = entries[i].name.substr(5);
    EXPECT_EQ(ReadEntry(base), contents[i]) << base;  // lower-cased on the way
  }
}

TEST_F(PackageTest, EndRecordAtItsPlaceOrFoundByTheScan) {
  const Bytes data = PatternBytes(70, 1);
  // Without a comment the end record is the last 22 bytes; any comment moves it forward and it
  // must be searched for. The third text holds the record's signature, so a search from the back
  // meets a false match first. 65535 is the largest length the 16-bit field can hold, which puts
  // the record 65557 bytes before the end.
  const std::string comments[] = {"", "c", std::string("fake PK\5\6 inside"),
                                  std::string(65535, 'x')};
  for (const std::string& comment : comments) {
    SCOPED_TRACE(comment.size());
    ASSERT_TRUE(Use(BuildPackage({Entry("a.dat", data, true)}, comment)));
    EXPECT_EQ(ReadEntry("a.dat"), data);
  }
}

// One entry over the limit refuses the whole package instead of cutting the list: with 1025
// entries the package is not open, although SetPackage still returns true. Looking up the last
// name shows that the 1024th place is usable.
TEST_F(PackageTest, AtMost1024Entries) {
  for (int count : {1024, 1025}) {
    std::vector<PackageEntrySource> entries;
    for (int i = 0; i < count; ++i) entries.push_back(Entry("e" + std::to_string(i), {}));
    entries.back().data = PatternBytes(5, 2);
    EXPECT_TRUE(Use(BuildPackage(entries)));
    EXPECT_EQ(ActivePackager->IsOpen(), count == 1024) << count;
    EXPECT_EQ(Findable("e" + std::to_string(count - 1)), count == 1024) << count;
  }
}

TEST_F(PackageTest, TheFirstEntryWithTheBaseNameWins) {
  const Bytes first = PatternBytes(10, 3);
  // Both entries reduce to the base name "face.dat". The differing sizes, 10 and 2, show which one
  // was picked.
  ASSERT_TRUE(Use(BuildPackage({Entry("models/Face.DAT", first), Entry("face.dat", {1, 2})})));
  const QVPackageEntryRef ref = ActivePackager->Find("face.dat");
  EXPECT_EQ(ref.index, 0);
  EXPECT_EQ(ref.size, 10u);
  // The directory in the request is ignored and the case is folded, so "other/FACE.dat" reaches
  // "models/Face.DAT".
  EXPECT_EQ(ReadEntry("other/FACE.dat"), first);
  // A directory part alone does not match, nor does an empty name; index -1 is the answer for not
  // found.
  EXPECT_EQ(ActivePackager->Find("models").index, -1);
  EXPECT_EQ(ActivePackager->Find("").index, -1);
}

// The first three entries each carry something that could mislead the reader: a local extra field
// of 17 bytes against 5 in the central record, a descriptor after the data, and a scrambled local
// signature. Since the headers are walked in order, "last.dat" reads back only if the space taken
// by the others was counted correctly.
TEST_F(PackageTest, LocalLayoutPlacesTheData) {
  PackageEntrySource extra = Entry("extra.dat", PatternBytes(33, 4), true);
  extra.localExtra = Bytes(17, 0xab);
  extra.centralExtra = Bytes(5, 0xcd);
  PackageEntrySource described = Entry("described.dat", PatternBytes(44, 5));
  described.dataDescriptor = true;
  PackageEntrySource swapped = Entry("swapped.dat", PatternBytes(55, 6), true);
  swapped.scrambledLocalSignature = true;
  PackageEntrySource last = Entry("last.dat", PatternBytes(66, 7));
  ASSERT_TRUE(Use(BuildPackage({extra, described, swapped, last})));
  for (const PackageEntrySource* e : {&extra, &described, &swapped, &last}) {
    EXPECT_EQ(ReadEntry(e->name), e->data) << e->name;
  }
}

// The directory reader walks the local headers from the start of the file:
// each one must begin where the previous entry ended, and any nonzero local
// flags mean that 12 descriptor bytes follow the data.
TEST_F(PackageTest, LocalHeadersAreWalkedInOrderFromTheStart) {
  PackageEntrySource first = Entry("first.dat", PatternBytes(30, 15));
  first.dataDescriptor = true;
  const PackageEntrySource second = Entry("second.dat", PatternBytes(20, 16));
  const Bytes base = BuildPackage({first, second});
  // With no archive comment the end record is the last 22 bytes, and offset 16 in it holds the
  // start of the directory. A central record has 46 fixed bytes before its name, so the second
  // begins 46 + 9 = 55 bytes later; its field at offset 42 is the place of its local header.
  const size_t central = Get32(base, base.size() - 22 + 16);
  const size_t secondCentral = central + 46 + first.name.size();
  const size_t secondLocal = Get32(base, secondCentral + 42);
  // Each change edits a fresh copy of base, and opens says whether the reader must accept the
  // result.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    bool opens;
  } const cases[] = {
      {"as written", [](Bytes&) {}, true},
      {"other flags, descriptor still there", [](Bytes& b) { Set16(b, 6, 0x0800); }, true},
      {"central flags are not looked at", [&](Bytes& b) { Set16(b, central + 8, 0); }, true},
      {"no local flags before a descriptor", [](Bytes& b) { Set16(b, 6, 0); }, false},
      {"a gap before the second header",
       [&](Bytes& b) {
         b.insert(b.begin() + static_cast<long>(secondLocal), 4, 0);
         // The four inserted bytes push the directory back too, so its records now sit 4 further
         // on. Both stored offsets are corrected to match, which leaves the gap itself as the only
         // reason to refuse the package.
         Set32(b, secondCentral + 4 + 42, uint32_t(secondLocal + 4));
         Set32(b, b.size() - 22 + 16, uint32_t(central + 4));
       },
       false},
      {"directory records in another order than the entries",
       [&](Bytes& b) {
         // The records differ in length (55 and 56 bytes), so they are cut out whole and written
         // back in the other order. Their total stays 111 bytes, and the end record's count and
         // directory offset remain right.
         const Bytes firstRecord(b.begin() + static_cast<long>(central),
                                 b.begin() + static_cast<long>(secondCentral));
         const Bytes secondRecord(b.begin() + static_cast<long>(secondCentral),
                                  b.end() - 22);
         Bytes swapped = secondRecord;
         swapped.insert(swapped.end(), firstRecord.begin(), firstRecord.end());
         std::copy(swapped.begin(), swapped.end(), b.begin() + static_cast<long>(central));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes package = base;
    c.change(package);
    // Use succeeds for the refused cases as well; the verdict is in IsOpen.
    ASSERT_TRUE(Use(package));
    EXPECT_EQ(ActivePackager->IsOpen(), c.opens);
    if (c.opens) {
      EXPECT_EQ(ReadEntry("first.dat"), first.data);
      EXPECT_EQ(ReadEntry("second.dat"), second.data);
    }
  }
  // Flags without a descriptor (here: names in UTF-8) put the next header
  // 12 bytes off.
  PackageEntrySource utf8 = Entry("utf8.dat", PatternBytes(12, 7));
  utf8.flags = 0x0800;
  ASSERT_TRUE(Use(BuildPackage({utf8, second})));
  EXPECT_FALSE(ActivePackager->IsOpen());
}

// The data offset counts the name length of the central record and the
// extra-field length of the local header.
TEST_F(PackageTest, DataOffsetTakesTheCentralNameLength) {
  const PackageEntrySource entry = Entry("name.dat", PatternBytes(40, 17));
  Bytes package = BuildPackage({entry});
  // A local name two bytes shorter: the data still starts after the central
  // record's name, not two bytes into it.
  Set16(package, 26, uint32_t(entry.name.size() - 2));
  ASSERT_TRUE(Use(package));
  ASSERT_TRUE(ActivePackager->IsOpen());
  EXPECT_EQ(ReadEntry("name.dat"), entry.data);
}

TEST_F(PackageTest, CompressedEntriesAndNamesOutsideThePackageCannotBeFound) {
  PackageEntrySource deflated = Entry("deflated.dat", PatternBytes(20, 8), true);
  // Method 8 is deflate. The bytes themselves are stored as they are; it is the method number that
  // must keep the entry from being found.
  deflated.method = 8;
  ASSERT_TRUE(Use(BuildPackage({Entry("../escape.dat", {1}), Entry("/abs.dat", {2}),
                                Entry("C:/drive.dat", {3}), Entry("dir\\..\\up.dat", {4}),
                                deflated, Entry("dir\\ok.dat", {5}, true)})));
  for (const char* name : {"escape.dat", "abs.dat", "drive.dat", "up.dat", "deflated.dat"}) {
    EXPECT_FALSE(Findable(name)) << name;
  }
  // Entries that cannot be found do not spoil the package: this one comes after them and is still
  // read. It also shows that a backslash separates the directory from the base name.
  EXPECT_EQ(ReadEntry("ok.dat"), Bytes{5});
}

// A package made by another ZIP writer: Debian's zip, storing, with a
// directory entry and local extra fields longer than the central ones.
TEST_F(PackageTest, PackagesWrittenByZip) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip not installed";
  dir.MakeDirectory("src/Models");
  const Bytes a = PatternBytes(3000, 9);
  const Bytes b = PatternBytes(1, 10);
  dir.Write("src/Models/Head.QVH", a);
  dir.Write("src/b.dat", b);
  const std::string src = dir / "src";
  // Changing into src first keeps the stored names relative. Option -0 stores without compression,
  // which matters because compressed entries cannot be found, and -r adds the directory entry
  // "Models/".
  ASSERT_EQ(std::system(("cd '" + src + "' && zip -q -0 -r ../made.zip Models b.dat").c_str()), 0);
  ASSERT_TRUE(Use(qvzep_test::ReadFileBytes(dir / "made.zip")));
  // The three are "Models/", "Models/Head.QVH" and "b.dat". The directory entry is counted but
  // cannot be found by name.
  EXPECT_EQ(ActivePackager->EntryCount(), 3);
  EXPECT_EQ(ReadEntry("head.qvh"), a);
  EXPECT_EQ(ReadEntry("B.DAT"), b);
  EXPECT_FALSE(Findable("models"));
}

// Works first on a packager of its own, then on the global one behind SetPackage. Opening twice
// and closing twice are errors reported by exception, so each try block fails the test if the call
// returns.
TEST_F(PackageTest, PackagerLifecycleCodes) {
  const Bytes package = BuildPackage({Entry("a.dat", {1, 2, 3})});
  dir.Write("package.zip", package);
  QVFilePackager packager;
  ASSERT_TRUE(packager.Open((dir / "package.zip").c_str()));
  try {
    packager.Open((dir / "package.zip").c_str());
    ADD_FAILURE() << "opened twice";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_PACKAGE_OPEN);
    EXPECT_EQ(ErrorMessageBuffer[0], '\0');
  }
  packager.Close();
  try {
    packager.Close();
    ADD_FAILURE() << "closed twice";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_PACKAGE_CLOSED);
  }
  // Find on a closed packager answers -1 instead of throwing.
  EXPECT_EQ(packager.Find("a.dat").index, -1);

  ASSERT_TRUE(SetPackage((dir / "package.zip").c_str()));
  try {
    // Even the same path is refused: a set package is never replaced implicitly and must be closed
    // first.
    SetPackage((dir / "package.zip").c_str());
    ADD_FAILURE() << "second package set";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_PACKAGE_OPEN);
  }
  EXPECT_FALSE(SetPackage(nullptr));  // closes it
  EXPECT_EQ(ActivePackager, nullptr);
  EXPECT_EQ(PackagePath, nullptr);
}

TEST_F(PackageTest, AMissingPackageLeavesTheDiskAlone) {
  dir.Write("disk.dat", {7, 7});
  // False, yet the packager object exists and the path is recorded. Files on disk must still open
  // in this state.
  EXPECT_FALSE(SetPackage((dir / "missing.zip").c_str()));
  ASSERT_NE(ActivePackager, nullptr);
  EXPECT_FALSE(ActivePackager->IsOpen());
  EXPECT_STREQ(PackagePath, (dir / "missing.zip").c_str());
  QVFile file = FileOpen(dir.path().c_str(), "disk.dat", "rb", true);
  EXPECT_TRUE(file.IsOpen());
  FileClose(file);
  // This lookup goes to "nothing/", so the file on disk does not answer for the absent package.
  EXPECT_FALSE(Findable("disk.dat"));
}

int progressCalls = 0;
// The comma operator counts the call and then yields 0; with that result opening runs to its end.
int CountProgress(int) { return ++progressCalls, 0; }

TEST_F(PackageTest, OpeningReportsProgressAndCanBeInterrupted) {
  dir.Write("package.zip", BuildPackage({Entry("a.dat", {1})}));
  progressCalls = 0;
  ProgressCallback.store(&CountProgress);
  ASSERT_TRUE(SetPackage((dir / "package.zip").c_str()));
  EXPECT_EQ(progressCalls, 4);
  ClosePackage();

  // Taken with no package set, as the level to which both interrupted attempts must return.
  const int fds = CountOpenFds();
  CreateFileTable();
  // The request is already pending when SetPackage starts, so opening has to notice it and throw.
  RequestInterrupt();
  try {
    SetPackage((dir / "package.zip").c_str());
    ADD_FAILURE() << "not interrupted";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_INTERRUPTED);
  }
  // Needed after the throw as well, before the table is closed and the descriptors are counted.
  ClosePackage();
  CloseFileTable();
  EXPECT_EQ(CountOpenFds(), fds);
  // Also without a table: the interrupted packager closes its own file.
  ResetJobState();
  // ResetJobState precedes this so that the second attempt starts from a clean state and meets a
  // new request.
  RequestInterrupt();
  EXPECT_THROW(SetPackage((dir / "package.zip").c_str()), CoreException);
  ClosePackage();
  EXPECT_EQ(CountOpenFds(), fds);
  // The callback is global; clearing it keeps later tests from calling into this counter.
  ProgressCallback.store(nullptr);
}

TEST_F(PackageTest, RepeatedOpenAndCloseLeaveNoDescriptor) {
  dir.Write("package.zip", BuildPackage({Entry("a.dat", PatternBytes(100, 11), true)}));
  const int fds = CountOpenFds();
  for (int i = 0; i < 200; ++i) {
    CreateFileTable();
    ASSERT_TRUE(SetPackage((dir / "package.zip").c_str()));
    QVFile file = FileOpen(dir.path().c_str(), "a.dat", "rb", true);
    ASSERT_TRUE(file.IsOpen());
    // Odd rounds leave the file open on purpose, so closing the package and the table must release
    // its descriptor. Over 200 rounds even an occasional leak would show in the final count.
    if (i % 2 == 0) FileClose(file);
    ClosePackage();
    CloseFileTable();
  }
  EXPECT_EQ(CountOpenFds(), fds);
}

// ---------------------------------------------------------------------------
// Hostile packages

struct Hostile {
  const char* what;
  // Damages a copy of the good package in place; it may also shorten it, down to nothing.
  std::function<void(Bytes&)> spoil;
};

TEST_F(PackageTest, HostilePackagesFailCleanly) {
  // Two plain entries, so that every field below is stored as it reads.
  const Bytes base = BuildPackage({Entry("a.dat", PatternBytes(40, 12)),
                                   Entry("b.dat", PatternBytes(40, 13))});
  const size_t end = base.size() - 22;
  // The offsets used below follow the ZIP layout. End record: 10 entry count, 16 directory offset,
  // 20 comment length. Central record: 20 compressed size, 28, 30 and 32 the lengths of name,
  // extra field and comment, 42 local header offset. Local header: 26 name length, 28 extra
  // length.
  const size_t central = Get32(base, end + 16);
  const size_t local = 0;
  const Hostile cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"21 bytes", [](Bytes& b) { b.resize(21); }},
      {"cut in the end record", [](Bytes& b) { b.resize(b.size() - 1); }},
      {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }},
      {"end record alone", [](Bytes& b) { b.erase(b.begin(), b.end() - 22); }},
      {"1025 entries", [&](Bytes& b) { Set16(b, end + 10, 1025); }},
      {"more entries than records", [&](Bytes& b) { Set16(b, end + 10, 3); }},
      {"directory past the end", [&](Bytes& b) { Set32(b, end + 16, uint32_t(b.size())); }},
      {"directory offset 0xffffffff", [&](Bytes& b) { Set32(b, end + 16, 0xffffffffu); }},
      {"comment longer than the file", [&](Bytes& b) { Set16(b, end + 20, 1); }},
      {"central signature", [&](Bytes& b) { b[central + 2] = 9; }},
      {"name past the directory", [&](Bytes& b) { Set16(b, central + 28, 0xffff); }},
      {"extra past the directory", [&](Bytes& b) { Set16(b, central + 30, 0xffff); }},
      {"comment past the directory", [&](Bytes& b) { Set16(b, central + 32, 0xffff); }},
      {"local header past the end",
       [&](Bytes& b) { Set32(b, central + 42, uint32_t(b.size()) - 10); }},
      {"local offset overflows", [&](Bytes& b) { Set32(b, central + 42, 0xfffffff0u); }},
      {"size 0xffffffff", [&](Bytes& b) { Set32(b, central + 20, 0xffffffffu); }},
      {"size past the end", [&](Bytes& b) { Set32(b, central + 20, uint32_t(b.size())); }},
      {"offset plus size overflow 32 bits",
       [&](Bytes& b) {
         // The sum is 0x100000000, which is 0 in 32 bits. A check that added in 32 bits would take
         // the entry to end inside the file.
         Set32(b, central + 42, 0x80000000u);
         Set32(b, central + 20, 0x80000000u);
       }},
      {"local signature", [&](Bytes& b) { b[local + 3] = 7; }},
      {"local extra past the end", [&](Bytes& b) { Set16(b, local + 28, 0xffff); }},
      {"local name past the end", [&](Bytes& b) { Set16(b, local + 26, 0xffff); }},
      {"record scrambled by its signature only", [&](Bytes& b) { b[central + 2] = 2, b[central + 3] = 1; }},
  };
  const int fds = CountOpenFds();
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes package = base;
    c.spoil(package);
    CreateFileTable();
    // Setting the package succeeds because the file exists; the damage must show as a packager
    // that is not open and finds nothing, without an exception.
    EXPECT_TRUE(Use(package));
    EXPECT_FALSE(ActivePackager->IsOpen());
    EXPECT_FALSE(Findable("a.dat"));
    EXPECT_FALSE(Findable("b.dat"));
    ClosePackage();
    CloseFileTable();
    // Checked after each case, so a leaked descriptor is reported under the case that caused it.
    EXPECT_EQ(CountOpenFds(), fds);
  }
  // Every prefix of a package with a scrambled record and a comment.
  const Bytes full =
      BuildPackage({Entry("a.dat", PatternBytes(40, 14), true), Entry("b.dat", {1})}, "note");
  // Stops one byte short of the full package. Cutting 1 to 4 bytes removes part of "note" while
  // the end record stays whole, and that must be refused too, because the stored comment length no
  // longer fits.
  for (size_t length = 0; length < full.size(); ++length) {
    ASSERT_TRUE(Use(Bytes(full.begin(), full.begin() + static_cast<long>(length))));
    ASSERT_FALSE(ActivePackager->IsOpen()) << length;
  }
  ClosePackage();
  EXPECT_EQ(CountOpenFds(), fds);
}

}  // namespace
