// quarnix3-map's picture, from the real binary: its colours as people with
// a red-green deficiency see them, what it says of each shape as an XML
// parser reads it, what two renderers (librsvg and a browser) draw, and the
// picture on standard output.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "expected_text.h"
#include "map_sample.h"
#include "optional_tools.h"
#include "png_pixels.h"
#include "tool_runner.h"

namespace {

using namespace std::chrono_literals;

// What xmllint's --xpath prints for `expression` over `file`, a path
// relative to the scratch's work folder: a line for each node or for the
// one number or string.
std::string XPath(const tScratch& scratch, const std::string& file, const std::string& expression) {
  const tToolRun run = RunTool(scratch, {.arguments = {"--xpath", expression, file},
                                         .command = {"xmllint"},
                                         .input = "",
                                         .error_output = tErrorOutputMode::Captured});
  EXPECT_EQ(run.exit_status, 0) << expression << ": " << run.error_output;
  return run.output;
}

// The sample dump, drawn to map.svg in a fresh scratch.
void DrawSample(const tScratch& scratch, std::size_t length = SampleLength) {
  SampleDump().WriteTo(scratch.WorkPath("m.raw"), length);
  const tToolRun run = RunMap(scratch, {"--svg", "map.svg", "m.raw"});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
}

// Colours as people with a red-green deficiency see them, by Machado,
// Oliveira and Fernandes' (2009) simulation at severity 1: their matrix on
// linear sRGB, clipped to 0 to 1 and encoded back.
using tColour = std::array<int, 3>;
using tMatrix = std::array<std::array<double, 3>, 3>;
constexpr tMatrix Deuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};
constexpr tMatrix Protanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};

tColour ParseColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') throw std::invalid_argument("not #RRGGBB: " + text);
  tColour colour;
  for (std::size_t k = 0; k < 3; ++k) colour[k] = std::stoi(text.substr(1 + 2 * k, 2), nullptr, 16);
  return colour;
}

std::string ColourText(const tColour& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour[0], colour[1], colour[2]);
  return text;
}

tColour Simulated(const tColour& colour, const tMatrix& matrix) {
  std::array<double, 3> linear;
  for (std::size_t k = 0; k < 3; ++k) {
    const double c = colour[k] / 255.0;
    linear[k] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  tColour seen;
  for (std::size_t row = 0; row < 3; ++row) {
    double v = 0;
    for (std::size_t k = 0; k < 3; ++k) v += matrix[row][k] * linear[k];
    v = std::clamp(v, 0.0, 1.0);
    const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    seen[row] = static_cast<int>(std::lround(encoded * 255));
  }
  return seen;
}

double Distance(const tColour& a, const tColour& b) {
  double sum = 0;
  for (std::size_t k = 0; k < 3; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(sum);
}

// Every pair of the named colours closer than `limit`, seen normally or
// simulated, as "kept/superseded deuteranopia 50".
std::vector<std::string> PairsCloserThan(
    const std::vector<std::pair<std::string, std::string>>& colours, double limit) {
  const std::pair<const char*, const tMatrix*> views[] = {
      {"normal", nullptr}, {"deuteranopia", &Deuteranopia}, {"protanopia", &Protanopia}};
  std::vector<std::string> close;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (std::size_t j = i + 1; j < colours.size(); ++j) {
      for (const auto& [view, matrix] : views) {
        tColour a = ParseColour(colours[i].second), b = ParseColour(colours[j].second);
        if (matrix != nullptr) a = Simulated(a, *matrix), b = Simulated(b, *matrix);
        const double distance = Distance(a, b);
        if (distance < limit)
          close.push_back(colours[i].first + "/" + colours[j].first + " " + view + " " +
                          std::to_string(std::lround(distance)));
      }
    }
  }
  return close;
}

const char* const StateNames[] = {"header", "kept", "superseded", "free", "absent"};

TEST(CliMapSvg, StateColoursStayApartSeenWithARedGreenDeficiency) {
  // The measure as it sees the first palette: its kept green and
  // superseded red are one olive for deuteranopia.
  EXPECT_EQ(ColourText(Simulated(ParseColour("#2E9E4E"), Deuteranopia)), "#928754");
  EXPECT_EQ(ColourText(Simulated(ParseColour("#D83A2A"), Deuteranopia)), "#918222");
  const std::vector<std::pair<std::string, std::string>> first_palette = {
      {"header", "#3060C0"}, {"kept", "#2E9E4E"}, {"superseded", "#D83A2A"},
      {"free", "#D8D8D8"},   {"absent", "#F0D890"}};
  EXPECT_EQ(PairsCloserThan(first_palette, 100),
            (std::vector<std::string>{"kept/superseded deuteranopia 50",
                                      "kept/superseded protanopia 79", "free/absent normal 76",
                                      "free/absent deuteranopia 73", "free/absent protanopia 79"}));

  SKIP_OR_FAIL_WITHOUT("xmllint");
  tScratch scratch;
  DrawSample(scratch);
  std::vector<std::pair<std::string, std::string>> drawn;
  for (const char* state : StateNames) {
    const std::string group = "//*[local-name()='g'][@class='" + std::string(state) + "']";
    std::string fill = XPath(scratch, "map.svg", "string(" + group + "/@fill)");
    if (!fill.empty() && fill.back() == '\n') fill.pop_back();
    drawn.emplace_back(state, fill);
  }
  EXPECT_EQ(PairsCloserThan(drawn, 100), std::vector<std::string>{});
}

TEST(CliMapSvg, TellsTheAxisTheUnitsAndEachShapeByItsTitle) {
  SKIP_OR_FAIL_WITHOUT("xmllint");
  tScratch scratch;
  DrawSample(scratch);
  EXPECT_EQ(XPath(scratch, "map.svg", "//*[@class='axis']/*[local-name()='text']/text()"),
            "Block within the unit\n0\n32\n64\n96\n128\n160\n192\n224\n255\n");
  // Each label over the middle of its block's column: x = 72 + 4 * block + 2.
  EXPECT_EQ(XPath(scratch, "map.svg", "//*[@class='axis']/*[local-name()='text']/@x"),
            " x=\"72\"\n x=\"74\"\n x=\"202\"\n x=\"330\"\n x=\"458\"\n x=\"586\"\n"
            " x=\"714\"\n x=\"842\"\n x=\"970\"\n x=\"1094\"\n");
  EXPECT_EQ(XPath(scratch, "map.svg", "//*[@class='units']/*[local-name()='text']/text()"),
            "Unit offset\n00000000\n00040000\n00080000\n");

  // Every shape: its state, where it lies and what its title says.
  const std::string shapes = "//*[local-name()='rect'][*[local-name()='title']]";
  const int count = std::stoi(XPath(scratch, "map.svg", "count(" + shapes + ")"));
  std::string described;
  for (int k = 1; k <= count; ++k) {
    const std::string shape = "(" + shapes + ")[" + std::to_string(k) + "]";
    described += XPath(scratch, "map.svg",
                       "concat(" + shape + "/../@class, ' ', " + shape + "/@x, ',', " + shape +
                           "/@y, ' ', " + shape + "/@width, 'x', " + shape + "/@height, ': ', " +
                           shape + "/*[local-name()='title'])");
  }
  EXPECT_EQ(described,
            "header 72,100 4x10: unit 00000000, block 0: header\n"
            "header 72,112 4x10: unit 00040000, block 0: header\n"
            "header 72,124 4x10: unit 00080000, block 0: header\n"
            "kept 76,112 4x10: unit 00040000, block 1: kept, number 0011\n"
            "kept 84,112 4x10: unit 00040000, block 3: kept, number 0010\n"
            "kept 92,112 4x10: unit 00040000, block 5: kept, number 0040\n"
            "kept 76,124 8x10: unit 00080000, blocks 1 to 2: kept\n"
            "superseded 76,100 16x10: unit 00000000, blocks 1 to 4: superseded\n"
            "superseded 80,112 4x10: unit 00040000, block 2: superseded, number 0020\n"
            "free 92,100 1004x10: unit 00000000, blocks 5 to 255: free\n"
            "free 88,112 4x10: unit 00040000, block 4: free, number FFFF\n"
            "free 96,112 1000x10: unit 00040000, blocks 6 to 255: free\n"
            "absent 84,124 1012x10: unit 00080000, blocks 3 to 255: absent\n");
}

// The picture's title, shown at its top too, says what the explorer page
// says of the whole dump, a count of one in the singular.
TEST(CliMapSvg, TitleSaysTheWholeDumpAsThePageDoes) {
  SKIP_OR_FAIL_WITHOUT("xmllint");
  const struct {
    std::size_t length;
    std::string title;
  } cases[] = {
      {SampleLength, "m.raw: 00080864 bytes (526436), 3 units; "
                     "the split writes 8 files (5 numbers); 5 superseded"},
      {2 * 1024, "m.raw: 00000800 bytes (2048), 1 unit; "
                 "the split writes 2 files (1 number); 0 superseded"},
      {3, "m.raw: 00000003 bytes (3), 1 unit; the split writes 1 file (0 numbers); 0 superseded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    tScratch scratch;
    DrawSample(scratch, c.length);
    EXPECT_EQ(XPath(scratch, "map.svg",
                    "concat(/*/*[local-name()='title'], '|', //*[local-name()='text'][1])"),
              c.title + "|" + c.title + "\n");
  }
}

// The block a cut dump holds in part is framed, its title telling how much
// of it is there; a dump that ends at a block's end has no such block.
TEST(CliMapSvg, FramesTheBlockACutDumpHoldsInPart) {
  SKIP_OR_FAIL_WITHOUT("xmllint");
  const struct {
    std::size_t length;
    std::string mark;
  } cases[] = {
      {SampleLength, "78.5,122.5: unit 00080000, block 2: cut, 100 of its 1024 bytes in the dump"},
      {3, "70.5,98.5: unit 00000000, block 0: cut, 3 of its 1024 bytes in the dump"},
      {0x80000 + 2 * 1024, ""},
      {0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    tScratch scratch;
    DrawSample(scratch, c.length);
    const std::string cut = "//*[local-name()='g'][@class='cut']";
    EXPECT_EQ(XPath(scratch, "map.svg", "count(" + cut + ")"), c.mark.empty() ? "0\n" : "1\n");
    if (c.mark.empty()) continue;
    EXPECT_EQ(XPath(scratch, "map.svg",
                    "concat(" + cut + "/*[1]/@x, ',', " + cut + "/*[1]/@y, ': ', " + cut +
                        "/*[local-name()='title'])"),
              c.mark + "\n");
  }
}

// What a renderer must show of the sample's picture: a cell of each state
// in its colour (cells of 4 by 10 pixels from (72, 100), a row of 12 pixels
// per unit), the axis's tick over block 32, the frame around the cut block
// 2 of unit 2, and nothing below the last row.
void ExpectSampleDrawn(const tPixels& pixels) {
  struct tSpot {
    const char* what;
    std::uint32_t x, y, colour;
  } const spots[] = {
      {"header", 72 + 0 * 4 + 2, 100 + 2 * 12 + 5, 0x000000},
      {"kept", 72 + 1 * 4 + 2, 100 + 1 * 12 + 5, 0x009E73},
      {"superseded", 72 + 1 * 4 + 2, 100 + 0 * 12 + 5, 0xD55E00},
      {"free", 72 + 10 * 4 + 2, 100 + 0 * 12 + 5, 0xD8D8D8},
      {"absent", 72 + 100 * 4 + 2, 100 + 2 * 12 + 5, 0xF0E442},
      {"tick of block 32", 72 + 32 * 4 + 1, 94, 0x000000},
      {"between ticks", 72 + 40 * 4 + 1, 94, 0xFFFFFF},
      {"black frame of the cut block", 72 + 2 * 4 - 2, 100 + 2 * 12 + 5, 0x000000},
      {"white frame of the cut block", 72 + 2 * 4 - 1, 100 + 2 * 12 + 5, 0xFFFFFF},
      {"the cut block", 72 + 2 * 4 + 2, 100 + 2 * 12 + 5, 0x009E73},
      {"no fourth row", 72 + 2, 100 + 3 * 12 + 5, 0xFFFFFF},
  };
  for (const tSpot& spot : spots)
    EXPECT_EQ(pixels.At(spot.x, spot.y), spot.colour) << spot.what << ": " << std::hex
                                                      << pixels.At(spot.x, spot.y);
}

TEST(CliMapSvg, ParsesAsXmlAndRendersEachStateInItsColour) {
  SKIP_OR_FAIL_WITHOUT("xmllint", "rsvg-convert");
  tScratch scratch;
  // A name with markup characters (and, where names may hold one, a byte
  // that is not UTF-8) must still give a well-formed document.
  const std::string name = TargetIsWindows() ? "a&b'.raw" : "a&b<\xFF>.raw";
  SampleDump().WriteTo(scratch.WorkPath(name), SampleLength);
  const tToolRun run = RunMap(scratch, {"--svg", "map.svg", name});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  const std::string svg = scratch.WorkPath("map.svg");
  ASSERT_EQ(std::system(("xmllint --noout '" + svg + "'").c_str()), 0);
  const std::string png = scratch.WorkPath("map.png");
  ASSERT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg + "'").c_str()), 0);
  ExpectSampleDrawn(ReadPng(png));
}

// The picture as a person sees it: drawn by a real browser, headless, to a
// screenshot of the picture's size.
TEST(CliMapSvg, BrowserDrawsEachStateTheAxisAndTheCutBlock) {
  SKIP_OR_FAIL_WITHOUT("chromium");
  tScratch scratch;
  DrawSample(scratch);
  const std::string profile = scratch.root() + "/browser-profile";
  std::filesystem::create_directory(profile);
  // The picture is 1112 pixels wide, 100 + 12 per unit + 10 high.
  std::vector<std::string> arguments = {
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--hide-scrollbars", "--force-device-scale-factor=1", "--user-data-dir=" + profile,
      "--window-size=1112,146", "--screenshot=" + scratch.root() + "/map.png",
      "file://" + scratch.WorkPath("map.svg")};
  // Its sandbox refuses to run as root.
  if (geteuid() == 0) arguments.insert(arguments.begin(), "--no-sandbox");
  tToolProcess browser(scratch, {.arguments = arguments,
                                 .command = {"chromium"},
                                 .input = "",
                                 .error_output = tErrorOutputMode::Captured});  // its noise
  ASSERT_TRUE(browser.ExitsWithin(45s)) << "the browser did not finish";
  const tToolRun run = browser.Wait();
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  const tPixels pixels = ReadPng(scratch.root() + "/map.png");
  ASSERT_EQ(pixels.width, 1112u);
  ASSERT_EQ(pixels.height, 146u);
  ExpectSampleDrawn(pixels);
}

// `--svg -` puts the picture's very bytes on standard output, in place of
// the report; the other outputs are written as ever.
TEST(CliMapSvg, PictureOnStandardOutputTakesThePlaceOfTheReport) {
  tScratch scratch;
  DrawSample(scratch);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--svg", "-", "--superseded", "old", "m.raw"},
        std::vector<std::string>{"--svg=-", "--superseded", "old", "m.raw"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const tToolRun run = RunMap(scratch, arguments);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, ReadFile(scratch.WorkPath("map.svg")));
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(ListDirectory(scratch.work()), (std::vector<std::string>{"m.raw", "map.svg", "old"}));
  }
}

}  // namespace
