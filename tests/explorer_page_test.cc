// The explorer page as a person uses it, in headless Chromium driven by
// tests/explorer/page_driver.mjs: what it shows of every block equals what
// quarnix3-map --json says, its bytes are the dump's, a saved block is the
// split's file, a number's history and the difference list are what the
// dumps' bytes and quarnix3-diff say, bad input gets the programs' words,
// and the page asks the network for nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_dumps.h"
#include "model/dump_map.h"
#include "png_pixels.h"
#include "text/hex_text.h"
#include "tool_runner.h"

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
using tFacts = std::map<std::string, std::string>;

// The browser the tests drive: QUARNIX3_BROWSER, else chromium on PATH;
// "" when there is none.
std::string BrowserPath() {
  if (const char* setting = std::getenv("QUARNIX3_BROWSER")) return setting;
  std::unique_ptr<FILE, int (*)(FILE*)> found(popen("command -v chromium", "r"), pclose);
  char line[4096] = {};
  if (!found || !std::fgets(line, sizeof line, found.get())) return "";
  std::string path = line;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

// CI installs the browser; there a missing one fails, elsewhere it skips.
#define SKIP_OR_FAIL_WITHOUT_BROWSER()                                                   \
  if (BrowserPath().empty()) {                                                           \
    if (std::getenv("CI") != nullptr) FAIL() << "chromium is not installed";             \
    GTEST_SKIP() << "chromium is not installed (or set QUARNIX3_BROWSER to a Chromium)"; \
  }

// What the page showed at each step of `plan`, with the run's console
// messages, page errors and requests.
struct tPageRun {
  json results;
  std::string messages;
  json console, errors, requests;
};

tPageRun RunPage(const tScratch& scratch, json plan) {
  const tToolRun run = RunTool(scratch, {.arguments = {QUARNIX3_PAGE_DRIVER, "--browser", BrowserPath(),
                                                       "--page", QUARNIX3_EXPLORER_PAGE, "--scratch", scratch.root()},
                                         .command = {QUARNIX3_NODE},
                                         .input = plan.dump(),
                                         .error_output = tErrorOutputMode::Captured,
                                         .timeout = 100s});
  EXPECT_FALSE(run.timed_out);
  if (run.exit_status != 0) throw std::runtime_error("the page driver failed: " + run.error_output);
  const json shown = json::parse(run.output);
  return {shown["results"], shown["messages"], shown["console"], shown["errors"], shown["requests"]};
}

// Nothing reached the console and the page threw nothing.
void ExpectQuiet(const tPageRun& run) {
  EXPECT_EQ(run.console, json::array());
  EXPECT_EQ(run.errors, json::array());
}

std::string Hex8(std::uint32_t value) { return DWordToHex(value); }
std::string Hex4(std::uint32_t value) { return WordToHex(static_cast<std::uint16_t>(value)); }

json MapJson(const tScratch& scratch, const std::string& dump) {
  const tToolRun run = RunCompanion(scratch, "quarnix3-map", {"--json", dump});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  return json::parse(run.output);
}

// Every block of the map's JSON in image order, with its unit.
struct tBlock {
  json unit, block;
};
std::vector<tBlock> Blocks(const json& map) {
  std::vector<tBlock> blocks;
  for (const json& unit : map["units"])
    for (const json& block : unit["blocks"]) blocks.push_back({unit, block});
  return blocks;
}

// The offset of the block the split keeps for `number`, as the map's
// "recurring" gives it.
std::uint32_t KeptOffset(const json& map, std::uint32_t number) {
  for (const json& entry : map["recurring"])
    if (entry["number"] == number) return entry["kept"];
  throw std::logic_error("the number does not recur");
}

// What the pane should say of a block, built from the map's JSON.
tFacts ExpectedFacts(const json& map, const tBlock& at, const std::string& dump) {
  const json& block = at.block;
  const std::string state = block["state"];
  const std::uint32_t offset = block["offset"], bytes = block["bytes"];
  const std::string number = block.contains("number") ? Hex4(block["number"]) : "none";
  tFacts facts = {{"Dump", "A: " + dump},
                  {"Offset", Hex8(offset)},
                  {"Unit", Hex8(at.unit["offset"])},
                  {"Block", std::to_string(offset % 0x40000 / 1024)},
                  {"Number", number},
                  {"Bytes", bytes == 1024 || bytes == 0 ? std::to_string(bytes)
                                                        : std::to_string(bytes) + " of 1024: the dump ends inside it"}};
  const std::string past = "none: past the end of the dump";
  if (state == "header") {
    facts["Entry"] = at.unit["entry0"].is_null() ? "none: the dump ends inside it"
                                                 : Hex8(at.unit["entry0"]) + " (entry 0)";
  } else {
    facts["Entry"] = state == "absent" ? past : Hex8(block["entry"]);
  }
  const std::map<std::string, std::pair<std::string, std::string>> words = {
      {"header", {"header: block 0 of its unit, whose entries number the unit's blocks", "_" + Hex8(offset)}},
      {"kept", {"kept: the last block of number " + number + ", which the split's file holds", number}},
      {"superseded", {"superseded: a later block of number " + number + " takes its place in the split", ""}},
      {"free", {"", "none: the split writes no free block"}},
      {"absent", {"absent: past the end of the dump", past}},
  };
  std::tie(facts["State"], facts["Split file"]) = words.at(state);
  if (state == "superseded")
    facts["Split file"] = "none: file " + number + " holds the block at " + Hex8(KeptOffset(map, block["number"]));
  if (state == "free") facts["State"] = block["erased"] ? "free: erased, every byte FF" : "free: holding data";
  return facts;
}

// The hover's words for a block: "00040800: kept, entry 00000010, number
// 0010".
std::string ExpectedHover(const json& block) {
  std::string text = Hex8(block["offset"]) + ": " + block["state"].get<std::string>();
  if (block.contains("number"))
    text += ", entry " + Hex8(block["entry"]) + ", number " + Hex4(block["number"]);
  return text;
}

// The bytes a hex pane shows, and the offsets it marks.
struct tHexShown {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> marked;
};
// Lines as "0100  41 42 ... 4F  ABC..."; a byte is marked when both its
// digits are.
tHexShown ReadHexPane(const json& pane) {
  tHexShown shown;
  std::vector<std::vector<bool>> marks;
  for (const json& line : pane["lines"]) {
    const std::string text = line;
    EXPECT_EQ(text.substr(0, 4), HexAtLeast(static_cast<std::uint32_t>(shown.bytes.size()), 4)) << text;
    for (std::size_t column = 6; column + 1 < text.size() && text[column] != ' '; column += 3)
      shown.bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(column, 2), nullptr, 16)));
    marks.emplace_back(text.size(), false);
  }
  for (const json& stretch : pane["marked"])
    for (std::size_t column = stretch[1]; column < stretch[2]; ++column) marks[stretch[0]][column] = true;
  for (std::uint32_t at = 0; at < shown.bytes.size(); ++at) {
    const auto& line = marks[at / 16];
    const std::size_t column = 6 + 3 * (at % 16);
    if (line[column] && line[column + 1]) shown.marked.push_back(at);
  }
  return shown;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t length) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
          bytes.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

// Where two byte strings differ, as "0010-003F, 0200-0203", worked out
// here from the bytes.
using tRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
tRanges Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  tRanges ranges;
  for (std::uint32_t at = 0; at < std::max(a.size(), b.size()); ++at) {
    const bool differs = at >= a.size() || at >= b.size() || a[at] != b[at];
    if (!differs) continue;
    if (!ranges.empty() && ranges.back().second + 1 == at) ranges.back().second = at;
    else ranges.emplace_back(at, at);
  }
  return ranges;
}
std::string RangesText(const tRanges& ranges) {
  std::string text;
  for (const auto& [first, last] : ranges)
    text += (text.empty() ? "" : ", ") + HexAtLeast(first, 4) + "-" + HexAtLeast(last, 4);
  return text;
}
std::vector<std::uint32_t> Offsets(const tRanges& ranges) {
  std::vector<std::uint32_t> offsets;
  for (const auto& [first, last] : ranges)
    for (std::uint32_t at = first; at <= last; ++at) offsets.push_back(at);
  return offsets;
}

json Open(const std::string& path, const std::string& input = "#file-a") {
  return {{"open", {path}}, {"input", input}};
}

// The dumps the tests build: recurring numbers within and across units,
// free blocks holding data and one erased, a header entry with high bits,
// and a cut last unit whose cut block is the kept copy of 0010.
constexpr std::uint32_t CutLength = 0x80000 + 3 * 1024 + 7;

TEST(ExplorerPage, EveryCellShowsWhatTheMapSays) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw\ndump recurring cut.raw " + HexAtLeast(CutLength, 1) +
                           "\ndump changed c.raw");
  json steps = json::array();
  std::vector<json> maps;
  for (const std::string dump : {"r.raw", "cut.raw", "c.raw"}) {
    maps.push_back(MapJson(scratch, dump));
    steps.push_back(Open(scratch.WorkPath(dump)));
    steps.push_back({{"focus", "#map-a .scroller"}});
    steps.push_back({{"walk", "ArrowRight"}, {"count", Blocks(maps.back()).size()}});
  }
  // Hovered: a header, kept blocks (one cut), superseded ones, free ones
  // erased and holding data, an entry with high bits, absent blocks.
  const std::vector<tBlock> cut = Blocks(maps[1]);
  const std::size_t hovered[] = {0, 1, 3, 4, 9, 10, 256, 262, 297, 512, 514, 515, 516, 767};
  steps.push_back(Open(scratch.WorkPath("cut.raw")));
  for (const std::size_t position : hovered) steps.push_back({{"hover_cell", {{"position", position}}}});
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  const std::string names[] = {"r.raw", "cut.raw", "c.raw"};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k]);
    const std::vector<tBlock> blocks = Blocks(maps[k]);
    const json& shown = run.results[3 * k + 2];
    ASSERT_EQ(shown.size(), blocks.size());
    for (std::size_t position = 0; position < blocks.size(); ++position)
      EXPECT_EQ(shown[position].get<tFacts>(), ExpectedFacts(maps[k], blocks[position], names[k]))
          << "position " << position;
  }
  for (std::size_t k = 0; k < std::size(hovered); ++k)
    EXPECT_EQ(run.results[10 + k], ExpectedHover(cut[hovered[k]].block)) << "position " << hovered[k];
}

}  // namespace
