/*
 * Checks how typed text is read, by tables of kind, input and expected outcome. Check runs a row
 * through ReadPattern, and Outcome folds the result into one string, so accepted and refused
 * inputs can stand in the same table. Refusals are compared word for word, so rewording a message
 * in the reader means changing its rows here. Patterns too long to be shown whole have a test of
 * their own at the end.
 */
#include "model/search_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct tCase {
  tPatternKind kind;
  std::string text;
  std::string read;  // the pattern as PatternText gives it, or the refusal
};

// The sizes are compared for refused results too, as a reader may stop partway through a pattern.
// PatternText indexes `any` by the positions of `bytes`, so it relies on this.
std::string Outcome(const tReadPattern& read) {
  EXPECT_EQ(read.pattern.bytes.size(), read.pattern.any.size());
  return read.refusal.empty() ? PatternText(read.pattern) : read.refusal;
}

void Check(const std::vector<tCase>& cases) {
  for (const tCase& c : cases) {
    // Every row fails at the same line below, so the trace is what tells which kind and input went
    // wrong.
    SCOPED_TRACE(std::string(PatternKindName(c.kind)) + ": " + c.text);
    EXPECT_EQ(Outcome(ReadPattern(c.kind, c.text)), c.read);
  }
}

// The rows mix letter case, separators and prefixes within one input. A single digit is accepted
// only after 0x, where it reads as 05, and a pattern may begin with an open byte as long as a
// fixed one follows.
TEST(SearchPattern, HexReadsEveryUnambiguousSpelling) {
  using enum tPatternKind;
  Check({
      {Hex, "DE AD ?? EF", "DE AD ?? EF"},
      {Hex, "dead??ef", "DE AD ?? EF"},
      {Hex, "  De,aD\n\t??  eF ", "DE AD ?? EF"},
      {Hex, "{ 0xDE, 0xAD, 0x5, 0Xef }", "DE AD 05 EF"},
      {Hex, "{\n    0x00, 0x01,\n    0x02\n}", "00 01 02"},
      {Hex, "?? 01", "?? 01"},
  });
}

// Several rows also pin the order of the checks: "DÉ" has an odd count of bytes but must be
// refused for its character, and " , {} ", which is all separators, must be told the same as empty
// text.
TEST(SearchPattern, HexRefusesWhatCouldMeanTwoThings) {
  using enum tPatternKind;
  Check({
      {Hex, "", "Give the bytes to search for in hex, as DE AD ?? EF."},
      {Hex, " , {} ", "Give the bytes to search for in hex, as DE AD ?? EF."},
      {Hex, "?? ????", "Give at least one byte that is not ??: ?? alone matches everywhere."},
      {Hex, "DE ABC", "\"ABC\" is an odd count of hex digits: give each byte as two digits, as 0A for A."},
      {Hex, "DE A", "\"A\" is an odd count of hex digits: give each byte as two digits, as 0A for A."},
      {Hex, "DE?F", "?F in \"DE?F\" is half a byte: give ?? for a byte that may be anything."},
      {Hex, "DE AX", "X in \"AX\" is not a hex digit: give bytes as DE AD ?? EF, ?? for any byte."},
      {Hex, "DÉ", "É in \"DÉ\" is not a hex digit: give bytes as DE AD ?? EF, ?? for any byte."},
      {Hex, "0xDEAD", "\"0xDEAD\" is more than one byte: give the bytes one by one, in the order they lie in "
                      "the dump, or search for the number as an integer."},
      {Hex, "0x", "\"0x\" is not a byte: give one or two hex digits after 0x, as 0xDE."},
      {Hex, "0xG1", "\"0xG1\" is not a byte: give one or two hex digits after 0x, as 0xDE."},
  });
}

TEST(SearchPattern, TextIsEncodedAsAsciiOrUtf16le) {
  using enum tPatternKind;
  Check({
      {Ascii, "Hi \"x\"", "48 69 20 22 78 22"},
      {Utf16le, "A\u00E9\u20AC\U0001F600", "41 00 E9 00 AC 20 3D D8 00 DE"},
      {Ascii, "", "Give the text to search for."},
      {Utf16le, "", "Give the text to search for."},
      {Ascii, "caf\u00E9", "\u00E9 is not an ASCII character: search for the text as UTF-16LE, or for its "
                           "bytes in hex."},
      {Ascii, "a\xC3", "The text is not UTF-8."},
      {Ascii, "\xC0\xAF", "The text is not UTF-8."},  // "/" in two bytes
      {Utf16le, "\xED\xA0\x80", "The text is not UTF-8."},  // a surrogate's own bytes
  });
}

// Both ends of each range are tried with the first value beyond them. The long row of nines is
// more than 64 bits hold, yet must be refused as too large and not as no number. "1A2B" shows that
// hex is not guessed without its prefix, and "1 2" that blanks are dropped only at the ends.
TEST(SearchPattern, IntegersAreLittleEndianInTheirWidth) {
  using enum tPatternKind;
  const std::string past16 = " does not fit in 16 bits: give -32768 to 65535 (0xFFFF).";
  const std::string past32 = " does not fit in 32 bits: give -2147483648 to 4294967295 (0xFFFFFFFF).";
  const std::string not_a_number = " is not a number: give it in decimal, as 4660, or in hex after 0x, as 0x1234.";
  Check({
      {Int16, "4660", "34 12"},
      {Int16, " 0x1234 ", "34 12"},
      {Int16, "0XabCD", "CD AB"},
      {Int16, "65535", "FF FF"},
      {Int16, "-1", "FF FF"},
      {Int16, "-32768", "00 80"},
      {Int16, "-0", "00 00"},
      {Int16, "+7", "07 00"},
      {Int32, "305419896", "78 56 34 12"},
      {Int32, "0x12345678", "78 56 34 12"},
      {Int32, "4294967295", "FF FF FF FF"},
      {Int32, "-2147483648", "00 00 00 80"},
      {Int32, "-0x10", "F0 FF FF FF"},
      {Int16, "65536", "\"65536\"" + past16},
      {Int16, "-32769", "\"-32769\"" + past16},
      {Int16, "0x10000", "\"0x10000\"" + past16},
      {Int32, "4294967296", "\"4294967296\"" + past32},
      {Int32, "-2147483649", "\"-2147483649\"" + past32},
      {Int32, "99999999999999999999999", "\"99999999999999999999999\"" + past32},
      {Int16, "1A2B", "\"1A2B\"" + not_a_number},
      {Int16, "0x", "\"0x\"" + not_a_number},
      {Int16, "-", "\"-\"" + not_a_number},
      {Int32, "1 2", "\"1 2\"" + not_a_number},
      {Int32, "  ", "Give a number to search for, as 4660 or 0x1234."},
  });
}

// Twenty characters are four past the limit: the text stops at 66, the "f", and "g" to "j" show
// only in the count.
TEST(SearchPattern, TextOfALongPatternShowsItsStartAndLength) {
  const tReadPattern read = ReadPattern(tPatternKind::Ascii, "0123456789abcdefghij");
  EXPECT_EQ(PatternText(read.pattern), "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 ... (20 bytes)");
}

}  // namespace
