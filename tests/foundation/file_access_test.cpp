// Opening, reading, seeking and closing data files through the file layer.
#include "foundation/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/active_package.h"
#include "foundation/error_model.h"
#include "foundation/file_packager.h"
#include "foundation/file_table.h"
#include "file_test_util.h"
#include "qvscramble/package_writer.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::PatternBytes;
using qvzep_test::ReadAll;
using qvzep_test::TempDir;

class FileAccessTest : public qvzep_test::FileLayerTest {
 protected:
  // Makes the package active for the whole process; the base class closes it in TearDown. A failed
  // assertion here returns from this helper only, and the calling test goes on.
  void UsePackage(const std::vector<PackageEntrySource>& entries) {
    dir.Write("package.zip", BuildPackage(entries));
    ASSERT_TRUE(SetPackage((dir / "package.zip").c_str()));
  }
  static PackageEntrySource Entry(const std::string& name, const Bytes& data) {
    PackageEntrySource e;
    e.name = name;
    e.data = data;
    return e;
  }

  // As a member it is destroyed after TearDown has run, so the package file inside it is closed
  // before the directory is removed.
  TempDir dir;
};

TEST_F(FileAccessTest, NamesFromDataAreLowerCasedAndTheDirectoryIsUsedAsGiven) {
  dir.MakeDirectory("Mixed Case/models");
  const Bytes content = PatternBytes(100, 1);
  dir.Write("Mixed Case/models/face.dat", content);
  // The capitals and the space must survive: only the name is lower-cased, so "Models/Face.DAT"
  // becomes "models/face.dat" below an unchanged "Mixed Case/".
  const std::string directory = dir / "Mixed Case/";

  QVFile file = FileOpen(directory.c_str(), "Models/Face.DAT", "rb", true);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(ReadAll(file), content);
  FileClose(file);
  // Without lower-casing the name is tried as written, and is not there.
  EXPECT_TRUE(FileOpen(directory.c_str(), "Models/Face.DAT", "rb", false).IsClosed());
  // A backslash in a name from data is a separator.
  file = FileOpen(directory.c_str(), "models\\FACE.dat", "rb", true);
  EXPECT_TRUE(file.IsOpen());
  FileClose(file);
}

TEST_F(FileAccessTest, AWholePathIsSplitAtTheDataDirectory) {
  dir.MakeDirectory("Data/sub");
  const Bytes content = PatternBytes(10, 2);
  dir.Write("Data/sub/model.dat", content);
  // The data directory must be recognised with and without its final slash.
  for (std::string directory : {dir / "Data/", dir / "Data"}) {
    SCOPED_TRACE(directory);
    SetDataDirectory(directory.c_str());
    // The part up to "Data/" matches the data directory and keeps its case; the rest,
    // "Sub/Model.DAT", is lower-cased to "sub/model.dat". Lower-casing the whole path would look
    // for a "data" directory that does not exist.
    QVFile file = FileOpen((dir / "Data/Sub/Model.DAT").c_str(), "rb", true);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(ReadAll(file), content);
    FileClose(file);
    // A path outside the data directory is taken whole as a name from data,
    // and an absolute name is refused.
    EXPECT_TRUE(FileOpen((dir / "Data2/sub/model.dat").c_str(), "rb", true).IsClosed());
  }
  // With no data directory set there is nothing to split off, so even the correctly written path
  // counts as an absolute name and is refused.
  SetDataDirectory(nullptr);
  EXPECT_TRUE(FileOpen((dir / "Data/sub/model.dat").c_str(), "rb", false).IsClosed());
}

TEST_F(FileAccessTest, NamesThatLeaveTheDataDirectoryAreRefused) {
  dir.MakeDirectory("data/models");
  dir.Write("secret.dat", PatternBytes(5, 3));  // what "../secret.dat" would reach
  dir.Write("data/models/face.dat", PatternBytes(5, 4));
  // The entry has the base name that most of the refused names end in. A name that was merely not
  // found on disk would fall back to this entry and open, so a closed handle shows that the name
  // was refused before the package was searched.
  UsePackage({Entry("secret.dat", PatternBytes(5, 5))});
  const std::string data = dir / "data/";
  const std::string abs = dir / "secret.dat";
  // Covers ".." at the start, in the middle and at the end, both kinds of separator, absolute
  // paths, drive letters with and without a slash, and names with no file part.
  const char* refused[] = {"../secret.dat", "models/../../secret.dat", "..\\secret.dat",
                           "models\\..\\..\\secret.dat", abs.c_str(), "/secret.dat",
                           "\\secret.dat", "C:/secret.dat", "c:secret.dat", "..",
                           "models/", "", "models/.."};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    QVFile file = FileOpen(data.c_str(), name, "rb", true);
    EXPECT_TRUE(file.IsClosed());
    // Writing has to be refused as well, since "wb" would create or empty a file outside the
    // directory.
    EXPECT_TRUE(FileOpen(data.c_str(), name, "wb", true).IsClosed());
  }
  // Dots that are not a ".." component are ordinary names.
  dir.Write("data/..b", PatternBytes(3, 6));
  for (const char* name : {"models/./face.dat", "..b", "models/face.dat"}) {
    QVFile file = FileOpen(data.c_str(), name, "rb", true);
    EXPECT_TRUE(file.IsOpen()) << name;
    FileClose(file);
  }
}

TEST_F(FileAccessTest, DirectoriesAreNotFiles) {
  dir.MakeDirectory("data/models");
  // On Linux fopen with "rb" succeeds on a directory and only the reads fail, so the file layer
  // has to check the type itself.
  QVFile file = FileOpen(dir.path().c_str(), "data/models", "rb", true);
  EXPECT_TRUE(file.IsClosed());
}

// Opening a FIFO for reading would wait for a writer for ever; a device is
// no data file either. Both are refused at once, and the package entry of
// the same base name is read instead.
TEST_F(FileAccessTest, FifosAndDevicesAreRefusedWithoutWaiting) {
  dir.MakeDirectory("data");
  ASSERT_EQ(mkfifo((dir / "data/map.txt").c_str(), 0600), 0);
  UsePackage({Entry("map.txt", PatternBytes(6, 10))});
  const std::string data = dir / "data/";
  // Both modes matter: opening a FIFO blocks for reading until a writer comes, and for writing
  // until a reader comes.
  for (const char* mode : {"rb", "wb"}) {
    SCOPED_TRACE(mode);
    QVFile file = FileOpen(data.c_str(), "map.txt", mode, true);
    // A null stream together with entry index 0, the package's only entry, shows that the bytes
    // come from the package and not from the FIFO.
    EXPECT_EQ(file.stream, nullptr);
    if (mode[0] == 'r') {
      EXPECT_EQ(file.entryIndex, 0);
      EXPECT_EQ(ReadAll(file), PatternBytes(6, 10));
    } else {
      EXPECT_TRUE(file.IsClosed());
    }
    FileClose(file);
  }
  // No package entry is called "null", so there is nothing to fall back on and the handle stays
  // closed.
  QVFile device = FileOpen("/dev/", "null", "rb", true);
  EXPECT_TRUE(device.IsClosed());
  QVFile raw;
  // The lower-level open is called directly to show that it makes the check itself, without
  // relying on FileOpen. Reads from /dev/zero would never reach an end.
  EXPECT_FALSE(OpenDiskFile(raw, (dir / "data/map.txt").c_str(), "rb"));
  EXPECT_FALSE(OpenDiskFile(raw, "/dev/zero", "rb"));
  EXPECT_EQ(raw.stream, nullptr);
}

// Symbolic links are followed only while they stay inside the data
// directory.
TEST_F(FileAccessTest, LinksLeadingOutOfTheDataDirectoryAreNotFollowed) {
  dir.MakeDirectory("data/models");
  dir.MakeDirectory("outside");
  dir.Write("outside/secret.qvh", PatternBytes(7, 11));
  dir.Write("data/models/face.dat", PatternBytes(7, 12));
  // A relative target counts from the directory holding the link, so "up" leads to the temporary
  // directory and "up/outside/secret.qvh" to the file outside the data directory.
  ASSERT_EQ(symlink("..", (dir / "data/up").c_str()), 0);
  ASSERT_EQ(symlink("../outside/secret.qvh", (dir / "data/secret.qvh").c_str()), 0);
  ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "data/abs").c_str()), 0);
  ASSERT_EQ(symlink("models", (dir / "data/inside").c_str()), 0);
  ASSERT_EQ(symlink("models/face.dat", (dir / "data/alias.dat").c_str()), 0);
  // The data directory itself may be reached through a link.
  ASSERT_EQ(symlink((dir / "data").c_str(), (dir / "linked").c_str()), 0);

  // No package is active here, so a refused link cannot be hidden by a package entry. The last two
  // cases show that a link to the data directory itself is accepted, while "up" below it is still
  // refused.
  const struct {
    std::string directory;
    const char* name;
    bool opens;
  } cases[] = {
      {dir / "data/", "up/outside/secret.qvh", false},
      {dir / "data/", "secret.qvh", false},
      {dir / "data/", "abs/secret.qvh", false},
      {dir / "data/", "inside/face.dat", true},
      {dir / "data/", "alias.dat", true},
      {dir / "linked/", "models/face.dat", true},
      {dir / "linked/", "up/outside/secret.qvh", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory + c.name);
    QVFile file = FileOpen(c.directory.c_str(), c.name, "rb", true);
    EXPECT_EQ(file.IsOpen(), c.opens);
    if (c.opens) {
      // Salt 12 belongs to face.dat and salt 11 to the file outside, so the content proves which
      // file the link reached.
      EXPECT_EQ(ReadAll(file), PatternBytes(7, 12));
    }
    FileClose(file);
  }
}

TEST_F(FileAccessTest, PathLengthLimitComesBeforeAnyTry) {
  // The disk refuses names this long; the package entry of the same base
  // name shows whether the path was tried.
  UsePackage({Entry("model.dat", PatternBytes(8, 7))});
  const std::string base = "/model.dat";
  // 8191 characters is the longest path accepted; one more is refused.
  for (size_t length : {8191u, 8192u}) {
    std::string name;
    while (name.size() + base.size() < length) name += "d/";
    // Cuts the run of "d/" to the exact length. For 8191 the loop stops at 8182 characters, this
    // leaves 8181, and the 10 of "/model.dat" bring it to 8191.
    name.resize(length - base.size(), 'd');
    name += base;
    ASSERT_EQ(name.size(), length);
    QVFile file = FileOpen(nullptr, name.c_str(), "rb", true);
    EXPECT_EQ(file.IsOpen(), length == 8191u) << length;
    FileClose(file);
    // The same total split over both arguments: 8181 letters, a slash and the 9 characters of
    // "model.dat" make 8191. The limit therefore applies to directory and name together.
    const std::string directory = std::string(length - base.size(), 'd') + "/";
    file = FileOpen(directory.c_str(), "model.dat", "rb", true);
    EXPECT_EQ(file.IsOpen(), length == 8191u) << length;
    FileClose(file);
  }
}

TEST_F(FileAccessTest, DiskFileShadowsThePackageEntry) {
  const Bytes onDisk = PatternBytes(40, 8);
  const Bytes inPackage = PatternBytes(50, 9);
  dir.Write("model.dat", onDisk);
  // The entry matches "model.dat" despite its folder and capital letter, so both sources could
  // serve the first open and only the order of the search decides. The different sizes, 40 and 50
  // bytes, keep them apart.
  UsePackage({Entry("heads/Model.dat", inPackage)});
  QVFile file = FileOpen(dir.path().c_str(), "model.dat", "rb", true);
  EXPECT_EQ(file.entryIndex, -1);
  EXPECT_EQ(ReadAll(file), onDisk);
  FileClose(file);
  // From a directory without the file the package entry is read.
  file = FileOpen((dir / "elsewhere/").c_str(), "Heads/MODEL.DAT", "rb", true);
  EXPECT_EQ(file.entryIndex, 0);
  EXPECT_EQ(FileSize(file), 50u);
  EXPECT_EQ(ReadAll(file), inPackage);
  FileClose(file);
}

TEST_F(FileAccessTest, WritingNeverLooksIntoThePackageNorChecksTheForm) {
  UsePackage({Entry("only-in-package.dat", PatternBytes(30, 10))});
  // The directory does not exist, so the file cannot be created; a fallback to the package would
  // show up as an open handle.
  EXPECT_TRUE(FileOpen((dir / "missing/").c_str(), "only-in-package.dat", "wb", true).IsClosed());
  QVFile file = FileOpen(dir.path().c_str(), "only-in-package.dat", "wb", true);
  ASSERT_TRUE(file.IsOpen());
  // The kind stays unknown because a file opened for writing has no content to examine yet.
  EXPECT_EQ(file.kind, kFileKindUnknown);
  EXPECT_EQ(file.entryIndex, -1);
  EXPECT_EQ(FileClose(file), 0);
  EXPECT_TRUE(qvzep_test::ReadFileBytes(dir / "only-in-package.dat").empty());
}

TEST_F(FileAccessTest, ReadsCountWholeItems) {
  const Bytes content = PatternBytes(1000, 11);
  dir.Write("items.dat", content);
  UsePackage({Entry("entry.dat", content)});
  // The same checks run on a disk file and on a package entry, which must behave alike to the
  // caller.
  for (const char* name : {"items.dat", "entry.dat"}) {
    SCOPED_TRACE(name);
    QVFile file = FileOpen(dir.path().c_str(), name, "rb", true);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(FileSize(file), 1000u);
    ASSERT_EQ(FileSeek(file, 978, SEEK_SET), 0);
    uint8_t items[40];
    // 22 bytes hold five whole items of 4 and 2 bytes more. The count is 5, yet all 22 bytes are
    // copied and the position moves to the end, so the next read of a single byte gives 0.
    EXPECT_EQ(FileRead(items, 4, 10, file), 5u);  // 22 bytes left
    EXPECT_EQ(std::memcmp(items, content.data() + 978, 22), 0);
    EXPECT_EQ(FileRead(items, 1, 1, file), 0u);
    ASSERT_EQ(FileSeek(file, 0, SEEK_SET), 0);
    int16_t shorts[3];
    FileReadInt16Array(shorts, 3, file);
    int32_t ints[2];
    EXPECT_EQ(FileReadInt32Array(ints, 2, file), 2u);
    // The three shorts take bytes 0 to 5, so shorts[2] starts at 4; the two ints follow at 6 and
    // 10, so ints[1] starts at 10.
    int16_t expectShort;
    int32_t expectInt;
    std::memcpy(&expectShort, content.data() + 4, 2);
    std::memcpy(&expectInt, content.data() + 10, 4);
    EXPECT_EQ(shorts[2], expectShort);  // values as stored, little-endian
    EXPECT_EQ(ints[1], expectInt);
    FileClose(file);
  }
}

TEST_F(FileAccessTest, PackageEntriesReadNothingPastTheirEnd) {
  const Bytes first = PatternBytes(100, 12);
  const Bytes second = PatternBytes(100, 13);
  UsePackage({Entry("first.dat", first), Entry("second.dat", second)});
  QVFile file = FileOpen(dir.path().c_str(), "first.dat", "rb", true);
  // Seeking beyond the 100 bytes succeeds, as fseek does on a disk file; it is the following read
  // that must deliver nothing.
  ASSERT_EQ(FileSeek(file, 150, SEEK_SET), 0);
  uint8_t buffer[50];
  EXPECT_EQ(FileRead(buffer, 1, 50, file), 0u);  // not the entry's first bytes again
  EXPECT_EQ(FileSeek(file, -1, SEEK_SET), -1);
  ASSERT_EQ(FileSeek(file, 90, SEEK_SET), 0);
  EXPECT_EQ(FileRead(buffer, 1, 50, file), 10u);  // never into the next entry
  EXPECT_EQ(std::memcmp(buffer, first.data() + 90, 10), 0);
  EXPECT_EQ(FileRead(buffer, 1, 50, file), 0u);
  FileClose(file);
}

TEST_F(FileAccessTest, EntryHandlesShareTheStreamAndReseek) {
  const Bytes a = PatternBytes(3000, 14);
  const Bytes b = PatternBytes(3000, 15);
  UsePackage({Entry("a.dat", a), Entry("b.dat", b)});
  QVFile fa = FileOpen(dir.path().c_str(), "a.dat", "rb", true);
  QVFile fb = FileOpen(dir.path().c_str(), "b.dat", "rb", true);
  Bytes readA;
  Bytes readB;
  // Reads alternate between the two handles, so each must keep its own position and move the
  // shared stream there before reading. Without that, a.dat would go on where b.dat stopped. 3000
  // is 38 times 77 plus 74, so the last read with data is a short one.
  uint8_t buffer[77];
  for (;;) {
    const size_t ga = FileRead(buffer, 1, sizeof buffer, fa);
    readA.insert(readA.end(), buffer, buffer + ga);
    const size_t gb = FileRead(buffer, 1, sizeof buffer, fb);
    readB.insert(readB.end(), buffer, buffer + gb);
    if (ga == 0 && gb == 0) break;
  }
  EXPECT_EQ(readA, a);
  EXPECT_EQ(readB, b);
  FileClose(fa);
  FileClose(fb);
}

TEST_F(FileAccessTest, PackageSeeksFromAnywhereButTheStartRaise50) {
  UsePackage({Entry("a.dat", PatternBytes(10, 16))});
  QVFile file = FileOpen(dir.path().c_str(), "a.dat", "rb", true);
  // A package entry accepts positions counted from its start only, even when the offset of 0 would
  // move nothing or go to the end.
  for (int origin : {SEEK_CUR, SEEK_END}) {
    try {
      FileSeek(file, 0, origin);
      ADD_FAILURE() << "no raise for origin " << origin;
    } catch (CoreException e) {
      EXPECT_EQ(e, ZEP_ERR_PACKAGE_SEEK);
      EXPECT_EQ(InternalErrorCode, 50);
      EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION");
    }
  }
  // The raise leaves the handle open, so it still has to be closed.
  FileClose(file);
}

TEST_F(FileAccessTest, ClosingTwiceClosesOnceAndEntriesCloseNoStream) {
  dir.Write("disk.dat", PatternBytes(10, 17));
  UsePackage({Entry("entry.dat", PatternBytes(10, 18))});
  // Taken after the package is opened, so its descriptor is already included. CountOpenFds also
  // counts "." and ".." and its own directory handle, so only differences between two counts mean
  // anything.
  const int fds = qvzep_test::CountOpenFds();
  QVFile disk = FileOpen(dir.path().c_str(), "disk.dat", "rb", true);
  EXPECT_EQ(qvzep_test::CountOpenFds(), fds + 1);
  EXPECT_EQ(FileClose(disk), 0);
  // The first close must have reset the handle: passing the same stream to fclose twice is
  // undefined behaviour. A handle that is already closed still reports success.
  EXPECT_EQ(FileClose(disk), 0);
  EXPECT_TRUE(disk.IsClosed());
  EXPECT_EQ(qvzep_test::CountOpenFds(), fds);

  QVFile entry = FileOpen(dir.path().c_str(), "entry.dat", "rb", true);
  // The entry is read through the stream the package already holds, so opening it costs no
  // descriptor and closing it must not close that stream.
  EXPECT_EQ(qvzep_test::CountOpenFds(), fds);
  ASSERT_TRUE(entry.IsOpen());
  EXPECT_EQ(FileClose(entry), 0);
  EXPECT_TRUE(entry.IsClosed());
  EXPECT_EQ(qvzep_test::CountOpenFds(), fds);
}

TEST_F(FileAccessTest, EntryHandlesCloseWithTheirPackage) {
  UsePackage({Entry("entry.dat", PatternBytes(10, 19))});
  QVFile entry = FileOpen(dir.path().c_str(), "entry.dat", "rb", true);
  ASSERT_TRUE(entry.IsOpen());
  // The handle is not passed to this call, yet it must count as closed afterwards. Reads then give
  // 0 and the position is -1, and neither raises an error.
  ClosePackage();
  EXPECT_TRUE(entry.IsClosed());
  uint8_t buffer[10];
  EXPECT_EQ(FileRead(buffer, 1, 10, entry), 0u);
  EXPECT_EQ(FileTell(entry), -1);
}

TEST_F(FileAccessTest, SizesAreMeasuredAtOpen) {
  dir.Write("thousand.dat", PatternBytes(1000, 20));
  QVFile file = FileOpen(dir.path().c_str(), "thousand.dat", "rb", true);
  EXPECT_EQ(FileSize(file), 1000u);
  EXPECT_EQ(DiskFileSize(file), 1000u);
  FileClose(file);
}

}  // namespace
