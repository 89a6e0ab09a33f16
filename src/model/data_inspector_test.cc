#include "model/data_inspector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/search_pattern.h"

namespace {

using tRows = std::vector<std::pair<std::string, std::string>>;

tRows Inspected(const std::vector<std::uint8_t>& bytes) {
  tRows rows;
  for (const tInspectorRow& row : InspectBytes(bytes)) rows.emplace_back(row.label, row.value);
  return rows;
}

TEST(DataInspector, ReadsEachWidthInEitherOrder) {
  EXPECT_EQ(Inspected({0xDE, 0xAD, 0xBE, 0xEF, 0x41}),
            (tRows{{"uint8", "DE (222)"},
                   {"int8", "-34"},
                   {"uint16 LE", "ADDE (44510)"},
                   {"int16 LE", "-21026"},
                   {"uint16 BE", "DEAD (57005)"},
                   {"int16 BE", "-8531"},
                   {"uint32 LE", "EFBEADDE (4022250974)"},
                   {"int32 LE", "-272716322"},
                   {"uint32 BE", "DEADBEEF (3735928559)"},
                   {"int32 BE", "-559038737"},
                   {"ASCII", "\"\\xDE\\xAD\\xBE\\xEFA\""},
                   {"UTF-16LE", "\"\uADDE\uEFBE\""}}));
  // At the signed values' edges, with DEL and a C1 control character.
  EXPECT_EQ(Inspected({0x80, 0x00, 0x7F, 0x80}),
            (tRows{{"uint8", "80 (128)"},
                   {"int8", "-128"},
                   {"uint16 LE", "0080 (128)"},
                   {"int16 LE", "128"},
                   {"uint16 BE", "8000 (32768)"},
                   {"int16 BE", "-32768"},
                   {"uint32 LE", "807F0080 (2155806848)"},
                   {"int32 LE", "-2139160448"},
                   {"uint32 BE", "80007F80 (2147516288)"},
                   {"int32 BE", "-2147451008"},
                   {"ASCII", "\"\\x80\\0\\x7F\\x80\""},
                   {"UTF-16LE", "\"\\u0080\u807F\""}}));
}

// Near the end, what the bytes hold is read and the rest is past the end.
TEST(DataInspector, ValuesPastTheEndAreSaidSo) {
  const tRows three = Inspected({0x01, 0x02, 0x03});
  EXPECT_EQ(three[2].second, "0201 (513)");
  EXPECT_EQ(three[7].second, "past the end");
  EXPECT_EQ(three[9].second, "past the end");
  EXPECT_EQ(three[11].second, "\"\u0201\"");  // the odd last byte is left out
  const tRows one = Inspected({0x41});
  EXPECT_EQ(one[0].second, "41 (65)");
  EXPECT_EQ(one[3].second, "past the end");
  EXPECT_EQ(one[10].second, "\"A\"");
  EXPECT_EQ(one[11].second, "past the end");
  for (const auto& [label, value] : Inspected({})) EXPECT_EQ(value, "past the end") << label;
}

TEST(DataInspector, TextShowsSixteenBytesWithEscapes) {
  const std::string ascii = "Say \"hi\"\\\t\r\n\x01 ok, and more";
  const tRows rows = Inspected({ascii.begin(), ascii.end()});
  EXPECT_EQ(rows[10].second, "\"Say \\\"hi\\\"\\\\\\t\\r\\n\\x01 ok\"");
  // A pair of surrogates is one character, also when its second half lies
  // past the 8 units; a lone one, a control character and FFFF are escaped.
  const std::vector<std::uint8_t> utf16 = {'H', 0, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC, 0x0A, 0x00, 0xFF, 0xFF,
                                           0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 'y', 0};
  EXPECT_EQ(Inspected(utf16)[11].second, "\"H\U0001F600\\uDC00\\n\\uFFFF\u00E9\U0001F600\"");
}

TEST(CopyAsText, HexAndCArrayBreakLinesEverySixteenBytes) {
  std::vector<std::uint8_t> bytes;
  for (int k = 0; k < 18; ++k) bytes.push_back(static_cast<std::uint8_t>(k * 15));
  EXPECT_EQ(HexCopyText(bytes),
            "00 0F 1E 2D 3C 4B 5A 69 78 87 96 A5 B4 C3 D2 E1\n"
            "F0 FF");
  EXPECT_EQ(CArrayText(bytes),
            "{\n"
            "    0x00, 0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78, 0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1,\n"
            "    0xF0, 0xFF\n"
            "}");
  const std::vector<std::uint8_t> sixteen(bytes.begin(), bytes.begin() + 16);
  EXPECT_EQ(CArrayText(sixteen),
            "{ 0x00, 0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78, 0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1 }");
  EXPECT_EQ(CArrayText({}), "{ }");
  EXPECT_EQ(HexCopyText({}), "");
  // The search reads both back as the bytes they were copied from.
  for (const std::string& text : {HexCopyText(bytes), CArrayText(bytes)})
    EXPECT_EQ(ReadPattern(tPatternKind::Hex, text).pattern.bytes, bytes) << text;
}

TEST(CopyAsText, ALongSelectionIsRefused) {
  EXPECT_EQ(CopyRefusal(LongestCopy), "");
  EXPECT_EQ(CopyRefusal(LongestCopy + 1),
            "The selection holds 1048577 bytes, too many to copy as text: at most 1048576 (1 MiB).");
}

}  // namespace
