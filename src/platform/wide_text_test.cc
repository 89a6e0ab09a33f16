#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/command_line.h"

namespace {

std::optional<std::u16string> Wide(std::string_view text) {
  std::u16string wide = u"left over";
  if (!Utf8ToWide(text, wide)) return std::nullopt;
  return wide;
}

// Decodes `pieces` one after the other, then what is still held back.
std::u16string Shown(const std::vector<std::string>& pieces) {
  tConsoleTextDecoder decoder;
  std::u16string shown, wide = u"left over";
  for (const std::string& piece : pieces) {
    decoder.Decode(piece, wide);
    shown += wide;
  }
  return shown + decoder.TakeHeldBack();
}

// Both directions over text that is UTF-8 and UTF-16 alike: one to four
// bytes per character, a pair for the character past U+FFFF.
TEST(WideText, WellFormedTextGoesBothWaysUnchanged) {
  struct tCase {
    std::string utf8;
    std::u16string utf16;
  } const cases[] = {
      {"", u""},
      {"dump.raw", u"dump.raw"},
      {"\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF.raw", u"\u0434\u0430\u043C\u043F.raw"},
      {"\xC5\x9C.raw", u"\u015C.raw"},
      {"\xEF\xBC\x82" "a\xEF\xBC\x82", u"\uFF02a\uFF02"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xC2\x80\x7F", u"\U0010FFFF\uFFFF\u0080\u007F"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(WideToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(Wide(c.utf8), c.utf16);
  }
}

// A surrogate without its partner has no UTF-8 form; it gets its
// generalized three-byte form, which the way back refuses, so such a name
// can only fail, never name another file.
TEST(WideText, LoneSurrogatesKeepAFormThatIsRefusedOnTheWayBack) {
  struct tCase {
    std::u16string utf16;
    std::string utf8;
  } const cases[] = {
      {u"a\xD800" "b", "a\xED\xA0\x80" "b"},
      {u"\xDC00", "\xED\xB0\x80"},
      {u"\xDBFF", "\xED\xAF\xBF"},
      {u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},  // wrong order: two lone ones
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(WideToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(Wide(c.utf8), std::nullopt);
  }
}

TEST(WideText, NameThatIsNotUtf8IsRefusedWhole) {
  const std::string names[] = {
      "\x80", "a\xFF", "\xC0\xAF",           // stray byte, never a lead, overlong '/'
      "\xE0\x80\xAF", "\xF0\x80\x80\xAF",    // overlong
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",  // past U+10FFFF
      "\xC3", "\xE2\x82", "x\xF0\x9F\x98",   // cut at the end
      "\xC3(", "\xE2\x28\xA1",               // lead without its continuation
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(Wide(name), std::nullopt);
  }
}

// The command line is converted first and split afterwards: only ASCII
// blanks and quotes split, so a fullwidth quote is part of a name.
TEST(WideText, CommandLineSplitsOnlyAtAsciiBlanksAndQuotes) {
  EXPECT_EQ(SplitCommandLine(WideToUtf8(u"q.exe \uFF02S.raw\uFF02 \"\u0434 \u0430\" \u3000x")),
            (std::vector<std::string>{"q.exe", "\xEF\xBC\x82S.raw\xEF\xBC\x82",
                                      "\xD0\xB4 \xD0\xB0", "\xE3\x80\x80x"}));
}

// Pieces cut anywhere, even inside a sequence, show as the whole text did.
TEST(ConsoleTextDecoder, SequenceCutBetweenPiecesIsCompletedByTheNext) {
  const std::string text = "d\xC3\xBCmp \xD0\xB4 \xE2\x82\xAC \xF0\x9F\x98\x80.";
  const std::u16string shown = u"d\u00FCmp \u0434 \u20AC \U0001F600.";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    for (std::size_t second = cut; second <= text.size(); ++second) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut << " and " << second);
      EXPECT_EQ(Shown({text.substr(0, cut), text.substr(cut, second - cut), text.substr(second)}),
                shown);
    }
  }
}

// Every byte that is not part of a well-formed sequence shows as one
// U+FFFD, wherever the pieces were cut; nothing is dropped.
TEST(ConsoleTextDecoder, EveryIllFormedByteShowsAsOneReplacementCharacter) {
  struct tCase {
    std::vector<std::string> pieces;
    std::u16string shown;
  } const cases[] = {
      {{"a\xFF" "b"}, u"a\uFFFD" "b"},
      {{"\xE2\x82", "A"}, u"\uFFFD\uFFFD" "A"},          // held back, then not continued
      {{"\xC0\xAF"}, u"\uFFFD\uFFFD"},                   // overlong
      {{"\xED\xA0\x80"}, u"\uFFFD\uFFFD\uFFFD"},         // a lone surrogate's form
      {{"ok\xF0\x9F\x98"}, u"ok\uFFFD\uFFFD\uFFFD"},     // cut at the very end
      {{"\xF0", "\x9F", "\x98", "\x80"}, u"\U0001F600"},  // one byte per piece
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pieces));
    EXPECT_EQ(Shown(c.pieces), c.shown);
  }
}

TEST(ToSystemPathForm, LongPathsGetThePrefixThatLiftsTheLimit) {
  const std::u16string tail(LongPathThreshold, u'x');
  const std::u16string short_path = u"C:\\" + std::u16string(LongPathThreshold - 4, u'x');
  struct tCase {
    std::u16string full_path;
    std::u16string system_form;
  } const cases[] = {
      {short_path, short_path},
      {short_path + u"y", u"\\\\?\\" + short_path + u"y"},
      {u"C:\\d\\" + tail, u"\\\\?\\C:\\d\\" + tail},
      {u"\\\\server\\share\\" + tail, u"\\\\?\\UNC\\server\\share\\" + tail},
      {u"\\\\?\\C:\\" + tail, u"\\\\?\\C:\\" + tail},
      {u"\\\\.\\NUL", u"\\\\.\\NUL"},
      {u"\\\\.\\pipe\\" + tail, u"\\\\.\\pipe\\" + tail},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.full_path));
    std::u16string path = c.full_path;
    ToSystemPathForm(path);
    EXPECT_EQ(path, c.system_form);
  }
}

}  // namespace
