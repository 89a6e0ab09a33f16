/*
 * Checks PrintedName against a table of names, separators and expected texts, from bytes left
 * alone to an embedded zero.
 */
#include "model/printed_names.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintedName, EscapesControlCharactersAndBackslashesAlone) {
  struct tCase {
    // A std::string built with a length keeps the zero byte in "n\0l", where a C string would end
    // after "n".
    std::string name;
    char separator;
    std::string printed;
  } const cases[] = {
      {"_d.raw/0010", '/', "_d.raw/0010"},
      {"d\xC3\xBCmp \xFF.raw", '/', "d\xC3\xBCmp \xFF.raw"},  // other bytes as they are
      {"a\nb\rc\td", '/', "a\\nb\\rc\\td"},
      {std::string("\x01\x1F\x7F\x20~", 5), '/', "\\x01\\x1F\\x7F ~"},
      {std::string("n\0l", 3), '/', "n\\x00l"},
      {"back\\slash", '/', "back\\\\slash"},
      {"back\\slash", '\0', "back\\\\slash"},
      {"_d.raw\\0010", '\\', "_d.raw\\0010"},  // the separator is a separator
      {"_d.raw\\x\ty", '\\', "_d.raw\\x\\ty"},
  };
  for (const tCase& c : cases) EXPECT_EQ(PrintedName(c.name, c.separator), c.printed) << c.printed;
}

}  // namespace
