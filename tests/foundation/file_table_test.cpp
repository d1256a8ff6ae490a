// The job's table of open files.
#include "foundation/file_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/active_package.h"
#include "file_test_util.h"
#include "support/failing_malloc.h"
#include "qvscramble/package_writer.h"

namespace {

using qvzep_test::CountOpenFds;
using qvzep_test::PatternBytes;
using qvzep_test::TempDir;

class FileTableTest : public qvzep_test::FileLayerTest {
 protected:
  // The base SetUp has to run as well, because it takes the descriptor count that TearDown
  // compares with. Twenty files are more than the table's 16 slots can hold.
  void SetUp() override {
    FileLayerTest::SetUp();
    for (int i = 0; i < 20; ++i) {
      dir.Write("f" + std::to_string(i) + ".dat", PatternBytes(16, static_cast<uint32_t>(i)));
    }
  }
  QVFile Open(int i) {
    return FileOpen(dir.path().c_str(), ("f" + std::to_string(i) + ".dat").c_str(), "rb", true);
  }
  // Needs an existing table: it indexes OpenFileTable without a null check.
  static int RecordedSlots() {
    int n = 0;
    for (int i = 0; i < kFileTableSlots; ++i) n += OpenFileTable[i].IsOpen() ? 1 : 0;
    return n;
  }

  TempDir dir;
};

TEST_F(FileTableTest, TheTableClosesWhatTheJobLeftOpen) {
  const int fds = CountOpenFds();
  CreateFileTable();
  ASSERT_NE(OpenFileTable, nullptr);
  EXPECT_EQ(RecordedSlots(), 0);
  std::vector<QVFile> files;
  for (int i = 0; i < 3; ++i) files.push_back(Open(i));
  EXPECT_EQ(RecordedSlots(), 3);
  FileClose(files[1]);  // frees its slot
  EXPECT_EQ(RecordedSlots(), 2);
  EXPECT_EQ(CountOpenFds(), fds + 2);
  // Closes the streams of files 0 and 2 through the table. Their handles in the vector still hold
  // the old pointers and must not be read or closed after this.
  CloseFileTable();
  EXPECT_EQ(OpenFileTable, nullptr);
  EXPECT_EQ(CountOpenFds(), fds);
}

TEST_F(FileTableTest, ASeventeenthFileWorksButIsNotRecorded) {
  const int fds = CountOpenFds();
  CreateFileTable();
  std::vector<QVFile> files;
  for (int i = 0; i < 17; ++i) files.push_back(Open(i));
  EXPECT_EQ(RecordedSlots(), 16);
  uint8_t buffer[16];
  EXPECT_EQ(FileRead(buffer, 1, 16, files[16]), 16u);
  CloseFileTable();
  // The table cannot close a file it has no slot for, so the owner has to do it.
  EXPECT_EQ(CountOpenFds(), fds + 1);  // only the seventeenth is left
  EXPECT_EQ(FileClose(files[16]), 0);
  EXPECT_EQ(CountOpenFds(), fds);
}

TEST_F(FileTableTest, AClosedSlotIsReused) {
  CreateFileTable();
  std::vector<QVFile> files;
  for (int i = 0; i < 16; ++i) files.push_back(Open(i));
  FileClose(files[5]);
  QVFile late = Open(16);
  // Slots are filled in order, so the sixth file had slot 5, which is now the only free one.
  EXPECT_EQ(OpenFileTable[5].stream, late.stream);
  CloseFileTable();
  EXPECT_NE(late.stream, nullptr);  // the handle itself is not touched
}

TEST_F(FileTableTest, PackageEntriesAreNotRecordedButThePackageFileIs) {
  CreateFileTable();
  PackageEntrySource entry;
  entry.name = "entry.dat";
  entry.data = PatternBytes(10, 99);
  dir.Write("package.zip", BuildPackage({entry}));
  ASSERT_TRUE(SetPackage((dir / "package.zip").c_str()));
  // The package file stays open on disk and therefore takes a slot, while entries opened from it
  // have no stream of their own to record.
  EXPECT_EQ(RecordedSlots(), 1);  // the packager's own handle
  QVFile file = FileOpen(dir.path().c_str(), "entry.dat", "rb", true);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(RecordedSlots(), 1);
  ClosePackage();
  EXPECT_EQ(RecordedSlots(), 0);
  CloseFileTable();
}

TEST_F(FileTableTest, WithoutATableNothingIsRecorded) {
  const int fds = CountOpenFds();
  QVFile file = Open(0);
  ASSERT_TRUE(file.IsOpen());
  CloseFileTable();  // nothing to do
  EXPECT_EQ(CountOpenFds(), fds + 1);
  FileClose(file);
  EXPECT_EQ(CountOpenFds(), fds);
}

TEST_F(FileTableTest, ANewTableClosesTheOldOne) {
  const int fds = CountOpenFds();
  CreateFileTable();
  QVFile file = Open(0);
  // The old table's files are closed before it is replaced; otherwise nothing would be left that
  // knows of them. The handle in `file` is stale from here on, so the test does not close it.
  CreateFileTable();
  EXPECT_EQ(CountOpenFds(), fds);
  EXPECT_EQ(RecordedSlots(), 0);
  CloseFileTable();
}

TEST_F(FileTableTest, ATableThatCannotBeAllocatedStaysNull) {
  {
    // Allocation fails only inside this block, so the open after it can get its memory and shows
    // that files work without a table.
    qvzep_test::ScopedFailingMalloc failing;
    CreateFileTable();
    EXPECT_EQ(OpenFileTable, nullptr);
  }
  QVFile file = Open(0);
  EXPECT_TRUE(file.IsOpen());
  FileClose(file);
}

}  // namespace
