// How a data path names the data directory and the package.
#include "api/data_location.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DataLocation, DirectoryOrPackage) {
  const struct {
    const char* path;
    bool ok;
    const char* directory;
    // True when packagePath must be the caller's own pointer. The check compares addresses, not
    // text, so the path string has to live as long as the location is used.
    bool package;
  } cases[] = {
      {"C:/data/", true, "C:/data/", false},
      {"C:/data/heads.zip", true, "C:/data/", true},
      {"C:\\data\\", true, "C:\\data\\", false},
      {"C:/x\\y.zip", true, "C:/", true},  // split at the last '/', even before a '\'
      {"data\\heads.zip", true, "data\\", true},
      {"/", true, "/", false},
      {"heads.zip", false, "", false},
      {"", false, "", false},
  };
  for (const auto& c : cases) {
    DataLocation location;
    EXPECT_EQ(ResolveDataLocation(c.path, location), c.ok) << c.path;
    EXPECT_STREQ(location.directory, c.directory) << c.path;
    EXPECT_EQ(location.packagePath == c.path, c.package) << c.path;
  }
}

TEST(DataLocation, NullAndOverlongPaths) {
  DataLocation location;
  EXPECT_FALSE(ResolveDataLocation(nullptr, location));

  std::string longest = std::string(4094, 'd') + "/";  // 4,095 characters
  ASSERT_TRUE(ResolveDataLocation(longest.c_str(), location));
  EXPECT_EQ(std::string(location.directory), longest);

  // The only '/' comes first, so the directory part would be just "/". The path is still refused,
  // because the limit counts the whole path.
  const std::string tooLong = "/" + std::string(4095, 'd');  // 4,096 characters
  EXPECT_FALSE(ResolveDataLocation(tooLong.c_str(), location));
  // The same location held the 4,095-character directory from the call before, so a refusal has to
  // clear it.
  EXPECT_STREQ(location.directory, "");
  EXPECT_EQ(location.packagePath, nullptr);
}

}  // namespace
