#include "core/paths.h"

#include <gtest/gtest.h>

namespace {

// One separator between a folder and a name, none where the folder
// already ends in one or names a drive's current folder; the folder as
// given, up to its end.
TEST(PathInFolder, JoinsAsTheSystemReadsTheFolder) {
  struct tCase {
    std::string folder;
    tPathRules rules;
    std::string path;
  } const cases[] = {
      {"_x.raw", PosixPaths, "_x.raw/0010"},
      {"_x.raw/", PosixPaths, "_x.raw/0010"},
      {"", PosixPaths, "0010"},
      {"old//", PosixPaths, "old//0010"},
      {"/", PosixPaths, "/0010"},
      {"c:", PosixPaths, "c:/0010"},          // a name like another
      {"old\\", PosixPaths, "old\\/0010"},    // a backslash is a character
      {"_x.raw", WindowsPaths, "_x.raw\\0010"},
      {"_x.raw\\", WindowsPaths, "_x.raw\\0010"},
      {"_x.raw/", WindowsPaths, "_x.raw/0010"},
      {"", WindowsPaths, "0010"},
      {"c:", WindowsPaths, "c:0010"},         // drive c's current folder
      {"Z:", WindowsPaths, "Z:0010"},
      {"c:\\", WindowsPaths, "c:\\0010"},     // its root
      {"c:old", WindowsPaths, "c:old\\0010"},
      {"\\", WindowsPaths, "\\0010"},         // the current drive's root, not a UNC name
      {"\\\\server\\share", WindowsPaths, "\\\\server\\share\\0010"},
      {"\\\\?\\C:\\work\\old", WindowsPaths, "\\\\?\\C:\\work\\old\\0010"},
      {"\\\\?\\C:\\work\\old\\", WindowsPaths, "\\\\?\\C:\\work\\old\\0010"},
      {"1:", WindowsPaths, "1:\\0010"},       // no drive
  };
  for (const tCase& c : cases) EXPECT_EQ(PathInFolder(c.folder, "0010", c.rules), c.path) << c.path;
  EXPECT_EQ(PathInFolder("old", "*", WindowsPaths), "old\\*");  // a search pattern
  EXPECT_EQ(PathInFolder("_x.raw", "0010"), std::string("_x.raw") + PathSeparator + "0010");
}

// What is before the last segment is its folder part as given.
TEST(NameStart, IsAfterTheLastSeparatorOrTheDrive) {
  struct tCase {
    std::string path;
    tPathRules rules;
    std::size_t start;
  } const cases[] = {
      {"out.raw", PosixPaths, 0},
      {"old/out.raw", PosixPaths, 4},
      {"old\\out.raw", PosixPaths, 0},
      {"z:fixed.raw", PosixPaths, 0},
      {"old\\out.raw", WindowsPaths, 4},
      {"old/out.raw", WindowsPaths, 4},
      {"z:fixed.raw", WindowsPaths, 2},
      {"z:\\fixed.raw", WindowsPaths, 3},
      {"z:old\\fixed.raw", WindowsPaths, 6},
      {"\\\\?\\C:\\work\\out.raw", WindowsPaths, 12},
  };
  for (const tCase& c : cases) EXPECT_EQ(NameStart(c.path, c.rules), c.start) << c.path;
}

}  // namespace
