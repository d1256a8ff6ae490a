/*
 * Writes small text maps into temporary directories or a package and checks what ZEPIdentifierMaps
 * makes of them. Load reads both maps and has to come first; FindQVID then turns a code into an
 * identifier, and FindFilePath turns an identifier into a path by putting the loaded directory in
 * front of the mapped name. LoadRaising turns the exception of a failed Load into a number to
 * compare. The package, InternalErrorCode and ProgressCallback outlive a single maps object, so
 * tests reset the code between cases and take the callback out again.
 */
#include "api/identifier_maps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/error_model.h"
#include "foundation/file_test_util.h"
#include "foundation/job_state.h"
#include "qvscramble/package_writer.h"
#include "qvzep.h"

namespace {

using qvzep_test::Bytes;
using qvzep_test::TempDir;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The two map files as the file layer finds them: names lower-cased.
void WriteMaps(const TempDir& dir, const std::string& uid, const std::string& names) {
  dir.Write("uid2qvid.txt", Text(uid));
  dir.Write("qvid2qvhname.txt", Text(names));
}

// Makes a package in the directory with the code map (9100 -> SNON, under
// the given entry name) and the name map (LSHT -> lash.dat), and sets it.
void UseMapsPackage(const TempDir& dir, const std::string& uidEntryName) {
  // The entries go in under mixed-case names, while the files on disk have lower-case ones. Load
  // finds both, so upper and lower case do not matter in a package.
  PackageEntrySource uid;
  uid.name = uidEntryName;
  uid.data = Text("9100,SNON\n");
  PackageEntrySource names;
  names.name = "QVID2QVHName.txt";
  names.data = Text("LSHT,lash.dat\n");
  const std::string package = dir.Write("data.zip", BuildPackage({uid, names}));
  ASSERT_TRUE(SetPackage(package.c_str()));
}

// Loads and returns the internal code raised, or 0.
int LoadRaising(ZEPIdentifierMaps& maps, const std::string& directory) {
  try {
    maps.Load(directory.c_str());
  } catch (CoreException e) {
    return e;
  }
  return 0;
}

class IdentifierMapsTest : public qvzep_test::FileLayerTest {};

TEST_F(IdentifierMapsTest, LoadsBothFilesAndAnswersLookups) {
  TempDir dir;
  // The text mixes a comment line, both kinds of line end, a comma and a blank as separators, a
  // repeated key and a last line without a line end. The comment is dropped and the repeat is
  // kept, which gives 3 pairs; a lookup of 9100 answers with the first, SNON.
  WriteMaps(dir, "# codes\r\n9100,SNON\r\n2900 HA01\r\n9100,SXXX", "LSHT,lash.dat\nHA01 hair/ha01.qvh\n");
  ZEPIdentifierMaps maps;
  ASSERT_EQ(LoadRaising(maps, dir.path()), 0);
  EXPECT_STREQ(maps.BaseDirectory(), dir.path().c_str());
  EXPECT_EQ(maps.CodeTable().Count(), 3);
  EXPECT_EQ(maps.NameTable().Count(), 2);

  char out[kIdentifierTextSize];
  std::strcpy(out, "unchanged");
  EXPECT_TRUE(maps.FindQVID("9100", out));
  EXPECT_STREQ(out, "SNON");
  std::strcpy(out, "unchanged");
  // Keys are compared as text, not as numbers, so a leading zero makes another key.
  EXPECT_FALSE(maps.FindQVID("09100", out));
  EXPECT_FALSE(maps.FindQVID(nullptr, out));
  EXPECT_STREQ(out, "unchanged");
  EXPECT_TRUE(maps.FindFilePath("LSHT", out));
  EXPECT_EQ(std::string(out), dir.path() + "lash.dat");
  EXPECT_TRUE(maps.FindFilePath("HA01", out));
  EXPECT_EQ(std::string(out), dir.path() + "hair/ha01.qvh");
  std::strcpy(out, "unchanged");
  EXPECT_FALSE(maps.FindFilePath("lsht", out));  // keys are case-sensitive
  const std::string longKey(1025, 'K');
  EXPECT_FALSE(maps.FindFilePath(longKey.c_str(), out));
  EXPECT_STREQ(out, "unchanged");
}

TEST_F(IdentifierMapsTest, BackslashesBecomeSlashes) {
  TempDir dir;
  WriteMaps(dir, "9100,SNON\n", "LSHT,lash.dat\n");
  std::string backslashed = dir.path();
  // On a POSIX system a backslash is an ordinary character in a file name, so Load has to turn it
  // into a slash before it opens the files.
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  ZEPIdentifierMaps maps;
  ASSERT_EQ(LoadRaising(maps, backslashed), 0);
  EXPECT_STREQ(maps.BaseDirectory(), dir.path().c_str());
}

TEST_F(IdentifierMapsTest, FailuresRaise46) {
  TempDir dir;
  const std::string longWord(1024, 'w');
  const struct {
    std::string name;
    std::string uid;
    std::string names;
    // False leaves the file out altogether, which is a different case from an empty file.
    bool writeNames;
  } files[] = {
      {"name map missing", "9100,SNON\n", "", false},
      {"empty code map", "", "LSHT,lash.dat\n", true},
      {"empty name map", "9100,SNON\n", "", true},
      {"line too long", longWord + "\n", "LSHT,lash.dat\n", true},
      {"1,001 pairs", [] {
         std::string s;
         for (int i = 0; i < 1001; ++i) s += "code" + std::to_string(i) + " V\n";
         return s;
       }(),
       "LSHT,lash.dat\n", true},
      {"larger than a megabyte", std::string(kMaxIdentifierMapBytes + 1, '#'), "LSHT,lash.dat\n",
       true},
  };
  for (const auto& f : files) {
    TempDir d;
    d.Write("uid2qvid.txt", Text(f.uid));
    if (f.writeNames) d.Write("qvid2qvhname.txt", Text(f.names));
    ZEPIdentifierMaps maps;
    EXPECT_EQ(LoadRaising(maps, d.path()), ZEP_ERR_SIZE_MISMATCH) << f.name;
    EXPECT_STREQ(ErrorMessageBuffer, "EXCEPTION") << f.name;
    InternalErrorCode = 0;
  }

  WriteMaps(dir, "9100,SNON\n", "LSHT,lash.dat\n");
  // The directory exists and holds both maps, so only the absent final slash makes Load refuse it.
  std::string noSlash = dir.path();
  noSlash.pop_back();
  // Joined to the directory this gives 1,010 characters. With a path of 20 characters it is 20 +
  // 989 + 1, two over the limit of 1,008.
  const std::string tooLong = std::string(1009 - dir.path().size(), 'd') + "/";
  for (const std::string& directory :
       {noSlash, std::string(), std::string("C:/data"), dir.path() + tooLong,
        dir.path() + "missing/"}) {
    ZEPIdentifierMaps maps;
    EXPECT_EQ(LoadRaising(maps, directory), ZEP_ERR_SIZE_MISMATCH) << directory;
    InternalErrorCode = 0;
  }
  ZEPIdentifierMaps maps;
  try {
    // Called directly, because LoadRaising takes a std::string, which cannot be made from a null
    // pointer.
    maps.Load(nullptr);
    ADD_FAILURE() << "a null directory loads";
  } catch (CoreException e) {
    EXPECT_EQ(e, ZEP_ERR_SIZE_MISMATCH);
  }
}

// The directory may have up to 1,008 characters; joined with the longer map
// name ("QVID2QVHName.txt") the path has 1,024 characters and its zero. The
// maps come from a package, so the long directories need not exist.
TEST_F(IdentifierMapsTest, DirectoryLengthLimits) {
  TempDir dir;
  UseMapsPackage(dir, "UID2QVID.txt");
  const struct {
    size_t length;
    int raised;
  } cases[] = {{1007, 0}, {1008, 0}, {1009, ZEP_ERR_SIZE_MISMATCH}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // The loop puts a slash at positions divisible by 200, which keeps the parts of the path below
    // the 255 characters many file systems allow for a name. For 1,008 it stops at 1,006; the
    // resize adds one 'd' and the final slash completes the length, so no two slashes meet at the
    // end.
    std::string directory = dir.path();
    while (directory.size() + 2 < c.length) directory += directory.size() % 200 == 0 ? '/' : 'd';
    directory.resize(c.length - 1, 'd');
    directory += '/';
    ASSERT_EQ(directory.size(), c.length);
    ZEPIdentifierMaps maps;
    EXPECT_EQ(LoadRaising(maps, directory), c.raised);
    InternalErrorCode = 0;
    if (c.raised == 0) {
      char out[kIdentifierTextSize];
      EXPECT_TRUE(maps.FindQVID("9100", out));
      EXPECT_STREQ(maps.BaseDirectory(), directory.c_str());
    }
  }
}

TEST_F(IdentifierMapsTest, JoinedPathMustFitTheCallersBuffer) {
  TempDir dir;
  // Directory and name together have 1,023 characters, which with the zero fill the buffer
  // exactly; the name under OVER is one longer. Neither file exists, since a lookup only joins the
  // path.
  const std::string longName(1023 - dir.path().size(), 'n');
  WriteMaps(dir, "9100,SNON\n", "FITS " + longName + "\nOVER " + longName + "x\n");
  ZEPIdentifierMaps maps;
  ASSERT_EQ(LoadRaising(maps, dir.path()), 0);
  char out[kIdentifierTextSize];
  EXPECT_TRUE(maps.FindFilePath("FITS", out));
  EXPECT_EQ(std::strlen(out), 1023u);
  std::strcpy(out, "unchanged");
  EXPECT_FALSE(maps.FindFilePath("OVER", out));
  EXPECT_STREQ(out, "unchanged");
}

TEST_F(IdentifierMapsTest, ReadFromThePackageWhenNotOnDisk) {
  TempDir dir;
  // This entry sits in a "maps/" folder that the requested path does not have, and the other map's
  // entry has no folder, so both are found by file name.
  UseMapsPackage(dir, "maps/UID2QVID.txt");
  ZEPIdentifierMaps maps;
  ASSERT_EQ(LoadRaising(maps, dir.path()), 0);
  char out[kIdentifierTextSize];
  EXPECT_TRUE(maps.FindQVID("9100", out));
  EXPECT_STREQ(out, "SNON");
}

int g_ticks = 0;
int InterruptOnThirdLine(int) {
  // Equality instead of >= asks for the interrupt once, at the sixth report.
  if (++g_ticks == 6) QVZEP_Interrupt();
  return 0;
}

TEST_F(IdentifierMapsTest, InterruptWhileParsingReleasesEverything) {
  TempDir dir;
  WriteMaps(dir, "code1 A\ncode2 B\ncode3 C\ncode4 D\ncode5 E\n", "LSHT,lash.dat\n");
  g_ticks = 0;
  ProgressCallback.store(&InterruptOnThirdLine);
  ZEPIdentifierMaps maps;
  // The callback itself returns normally; it is Load that notices the request while it works and
  // raises the code.
  EXPECT_EQ(LoadRaising(maps, dir.path()), ZEP_ERR_INTERRUPTED);
  ProgressCallback.store(nullptr);
}

}  // namespace
