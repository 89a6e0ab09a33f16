#include "platform/wide_text.h"

#include <gtest/gtest.h>

namespace {

// Well-formed text cut anywhere: what can be converted ends at the last
// character that is whole; the cut character waits for the next piece.
TEST(ConvertibleLength, WellFormedTextIsConvertibleUpToTheCutCharacter) {
  const std::string text = "d\xC3\xBCmp \xD0\xB4 \xE2\x82\xAC \xF0\x9F\x98\x80.";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    std::size_t last_start = cut;  // where the character holding byte `cut` begins
    while (last_start > 0 && last_start < text.size() &&
           (static_cast<unsigned char>(text[last_start]) & 0xC0) == 0x80)
      --last_start;
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    EXPECT_EQ(ConvertibleLength(std::string_view(text).substr(0, cut)), last_start);
  }
}

// Only the start of a well-formed sequence is held back; bytes that can
// never become one are converted at once, so that nothing waits forever.
TEST(ConvertibleLength, OnlyAWellFormedStartIsHeldBack) {
  struct tCase {
    std::string piece;
    std::size_t convertible;
  } const cases[] = {
      {"", 0},
      {"\xF0\x9F\x98", 0},
      {"\xE0\xA0", 0},                 // the smallest three-byte start
      {"\xED\x9F", 0},                 // just below the surrogates
      {"\xF4\x8F\xBF", 0},             // U+10FFFF's start
      {"\xC3\xBC\xBC", 3},             // a whole one, then a stray continuation
      {"\x80", 1},
      {"ab\xBF\xBF\xBF", 5},
      {"\xC0", 1}, {"\xC1", 1}, {"\xF5", 1}, {"\xFF", 1},  // never a lead
      {"\xE0\x9F", 2}, {"\xF0\x8F", 2},  // overlong
      {"\xED\xA0", 2},                   // a surrogate
      {"\xF4\x90\x80", 3},               // past U+10FFFF
      {"\xE2\x28", 2},                   // a lead without its continuation
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.piece));
    EXPECT_EQ(ConvertibleLength(c.piece), c.convertible);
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
  for (std::size_t at = 0; at < std::size(cases); ++at) {
    SCOPED_TRACE(testing::Message() << "case " << at);
    std::u16string path = cases[at].full_path;
    ToSystemPathForm(path);
    EXPECT_EQ(path, cases[at].system_form);
  }
}

// A colon past the drive makes a name a stream of a file.
TEST(HasStreamPart, IsAColonPastTheDrive) {
  struct tCase {
    std::string path;
    bool stream;
  } const cases[] = {
      {"d.raw", false},          {"c:d.raw", false},        {"c:\\old\\d.raw", false},
      {"\\\\?\\C:\\old\\d.raw", false}, {"\\\\.\\C:", false},  {"\\\\server\\share\\d.raw", false},
      {"d.raw:s", true},         {"c:d.raw:s", true},       {"old:s\\d.raw", true},
      {"\\\\?\\C:\\d.raw:s", true},  {"1:d.raw", true},         {"c::", true},
  };
  for (const tCase& c : cases) EXPECT_EQ(HasStreamPart(c.path), c.stream) << c.path;
}

}  // namespace
