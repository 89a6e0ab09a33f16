#include "map/svg_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/dump_format.h"

namespace {

TEST(XmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  struct tCase {
    std::string text, expected;
  } const cases[] = {
      {"plain.raw", "plain.raw"},
      {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d'"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"x\xFFy", "x\xEF\xBF\xBDy"},                      // not UTF-8 at all
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // an overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // cut short
      {std::string("a\x01\x00z", 4), "a\xEF\xBF\xBD\xEF\xBF\xBDz"},  // control characters
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE
  };
  for (const tCase& c : cases) EXPECT_EQ(XmlText(c.text), c.expected) << testing::PrintToString(c.text);
}

// The benchmark's dump: 256 units, blocks 64, 128 and 192 of each free, so
// each row is eight runs, each a shape with its title. Drawn cell by cell
// it would pass 6 MB.
TEST(SvgPicture, DrawsEachRunAsOneShapeAndStaysSmallForALargeDump) {
  constexpr std::uint32_t units = 256;
  std::vector<std::uint8_t> image(units * UnitSize);
  std::uint16_t number = 0;
  for (std::uint32_t unit = 0; unit < units; ++unit) {
    for (std::uint32_t index = 1; index < BlocksPerUnit; ++index) {
      const std::uint16_t entry = index % 64 == 0 ? FreeBlockNumber : number++;
      image[unit * UnitSize + 4 * index] = static_cast<std::uint8_t>(entry);
      image[unit * UnitSize + 4 * index + 1] = static_cast<std::uint8_t>(entry >> 8);
    }
  }
  const tDumpMap map = MapDump(image);
  ASSERT_EQ(map.count(tBlockState::Free), 3 * units);
  const std::string svg = SvgPicture(map, "dump.raw");
  std::size_t shapes = 0;
  for (std::size_t at = svg.find("<rect x=\"", svg.find("<g class=\"header\""));
       at != std::string::npos; at = svg.find("<rect x=\"", at + 1))
    ++shapes;
  EXPECT_EQ(shapes, 8 * units);
  EXPECT_LT(svg.size(), 512u * 1024);
}

}  // namespace
