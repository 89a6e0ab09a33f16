#include "model/utf8_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ValidUtf8, EachByteThatIsNotPartOfACharacterBecomesTheReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct tCase {
    std::string text, valid;
  } const cases[] = {
      {"plain \x01\x7F", "plain \x01\x7F"},  // control characters are UTF-8
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
       "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},  // up to U+10FFFF
      {"x\xFFy\x80", "x" + r + "y" + r},          // bytes that start no character
      {"\xC0\xAF\xC1\xBF", r + r + r + r},        // overlong forms
      {"\xE0\x9F\xBF", r + r + r},                // an overlong three-byte form
      {"\xED\xA0\x80", r + r + r},                // a surrogate
      {"\xF4\x90\x80\x80\xF5", r + r + r + r + r},  // past U+10FFFF
      {"\xE2\x82z\xF0\x9F\x98", r + r + "z" + r + r + r},  // cut short, inside and at the end
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(ValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
    EXPECT_EQ(IsUtf8(c.text), c.text == c.valid) << testing::PrintToString(c.text);
  }
}

}  // namespace
