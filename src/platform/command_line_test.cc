/*
 * Feeds whole command lines to SplitCommandLine and compares the words, from plain blanks to odd
 * quotes and UTF-8 names.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace {

// A quote inside a word does not end it, so ab"c d"e is one word, and an unclosed quote runs to
// the end of the line. An empty line gives no words, while "" gives an empty one.
TEST(CommandLine, SplitsAtBlanksAndControlCharactersAndDropsQuotes) {
  struct tCase {
    const char* line;
    std::vector<std::string> words;
  } const cases[] = {
      {"quarnix3.exe dump.raw", {"quarnix3.exe", "dump.raw"}},
      {"  quarnix3.exe\t dump.raw  other ", {"quarnix3.exe", "dump.raw", "other"}},
      {"q \"my dumps\\k700 flash.raw\"", {"q", "my dumps\\k700 flash.raw"}},
      {"q ab\"c d\"e", {"q", "abc de"}},
      {"q \"\" x", {"q", "", "x"}},
      {"\"C:\\Program Files\\q.exe\" d", {"C:\\Program Files\\q.exe", "d"}},
      {"q \"unclosed quote", {"q", "unclosed quote"}},
      {"q\x01x\x1F" "y", {"q", "x", "y"}},
      // Only ASCII blanks and quotes split: a fullwidth quote (U+FF02) or an
      // ideographic space (U+3000) is part of a name.
      {"q \xEF\xBC\x82S.raw\xEF\xBC\x82 \"\xD0\xB4 \xD0\xB0\" \xE3\x80\x80x",
       {"q", "\xEF\xBC\x82S.raw\xEF\xBC\x82", "\xD0\xB4 \xD0\xB0", "\xE3\x80\x80x"}},
      {"", {}},
  };
  for (const tCase& c : cases) {
    // PrintToString escapes control characters, so a row holding \x01 can be read in the trace.
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    EXPECT_EQ(SplitCommandLine(c.line), c.words);
  }
}

}  // namespace
