// The explorer page as a person uses it, in headless Chromium driven by
// tests/explorer/page_driver.mjs: what it shows of every block equals what
// quarnix3-map --json says, its bytes are the dump's, a saved block is the
// split's file, a number's history and the difference list are what the
// dumps' bytes and quarnix3-diff say, bad input gets the programs' words,
// and the page asks the network for nothing.

#include <gtest/gtest.h>

#include <algorithm>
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

// What the page showed at each step of `plan`, with the page's address and
// the run's console messages, page errors and requests.
struct tPageRun {
  std::string page;
  json results;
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
  return {shown["page"], shown["results"], shown["console"], shown["errors"], shown["requests"]};
}

// Nothing reached the console, the page threw nothing, and it asked for
// nothing but itself (with the fragment it was opened with).
void ExpectQuiet(const tPageRun& run) {
  EXPECT_EQ(run.console, json::array());
  EXPECT_EQ(run.errors, json::array());
  json asked = json::array();
  for (const std::string address : run.requests) asked.push_back(address.substr(0, address.find('#')));
  EXPECT_EQ(asked, json::array({run.page}));
}

std::string Hex8(std::uint32_t value) { return DWordToHex(value); }
std::string Hex4(std::uint32_t value) { return WordToHex(static_cast<std::uint16_t>(value)); }
// A count as the page gives it: hex of at least `digits` digits, and the
// decimal beside it from 10 on: "1A (26)", "07".
std::string Counted(std::uint32_t value, int digits) {
  const std::string hex = HexAtLeast(value, digits);
  return value < 10 ? hex : hex + " (" + std::to_string(value) + ")";
}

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
                  {"Block", Counted(offset % 0x40000 / 1024, 2)},
                  {"Number", number},
                  {"Bytes", bytes == 1024 || bytes == 0
                                ? Counted(bytes, 4)
                                : Hex4(bytes) + " of 0400 (" + std::to_string(bytes) + " of 1024): the dump ends inside it"}};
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

// The bytes one side of the hex view shows, and the offsets it marks as
// changed: in its hex and in its ASCII alike.
struct tHexShown {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> marked;
};
tHexShown HexSide(const json& view, std::size_t side) {
  const json& shown = view["sides"][side];
  EXPECT_EQ(shown["changedText"], shown["changed"]);
  return {shown["bytes"].get<std::vector<std::uint8_t>>(), shown["changed"].get<std::vector<std::uint32_t>>()};
}

// The ASCII a hex view gives bytes: each from 20 to 7E as itself, every
// other one as ".".
std::string Printable(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
  return text;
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
constexpr std::uintmax_t LongestDump = 0x7FFFFFFF;  // 2 GiB - 1

TEST(ExplorerPage, EveryCellShowsWhatTheMapSays) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw\ndump recurring cut.raw " + HexAtLeast(CutLength, 1));
  json steps = json::array();
  std::vector<json> maps;
  for (const std::string dump : {"r.raw", "cut.raw"}) {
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
  const std::string names[] = {"r.raw", "cut.raw"};
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(names[k]);
    const std::vector<tBlock> blocks = Blocks(maps[k]);
    const json& shown = run.results[3 * k + 2];
    ASSERT_EQ(shown.size(), blocks.size());
    for (std::size_t position = 0; position < blocks.size(); ++position)
      EXPECT_EQ(shown[position].get<tFacts>(), ExpectedFacts(maps[k], blocks[position], names[k]))
          << "position " << position;
  }
  for (std::size_t k = 0; k < std::size(hovered); ++k)
    EXPECT_EQ(run.results[7 + k], ExpectedHover(cut[hovered[k]].block)) << "position " << hovered[k];
}

// The split's files and the map's placed blocks of `dump`, written by the
// programs into the scratch's work folder.
void SplitAndPlace(const tScratch& scratch, const std::string& dump) {
  const tToolRun split = RunTool(scratch, {.arguments = {dump}, .input = "\n", .timeout = 60s});
  ASSERT_EQ(split.exit_status, 0);
  const tToolRun map = RunCompanion(scratch, "quarnix3-map", {"--superseded", "old", "--free", "free", dump});
  ASSERT_EQ(map.exit_status, 0) << map.error_output;
}

// The file the programs write of the block at `at`, as the page names it.
std::string OwnName(const tBlock& at) {
  const std::string state = at.block["state"];
  const std::uint32_t offset = at.block["offset"];
  if (state == "header") return "_" + Hex8(offset);
  if (state == "kept") return Hex4(at.block["number"]);
  return Hex4(at.block["number"]) + "@" + Hex8(offset);
}

std::vector<std::uint8_t> Base64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(digits.find(c));
    if ((count += 6) >= 8) bytes.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
  }
  return bytes;
}

// The hex pane and the saved file of a block of each state (a header, a
// kept block, the cut kept block, a superseded one, free ones holding data
// and erased) hold the dump's bytes at its offset, and the saved file is
// the programs' own file of it: the split's, or quarnix3-map's placed one.
TEST(ExplorerPage, ShownAndSavedBytesAreTheDumpsAndThePrograms) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring cut.raw " + HexAtLeast(CutLength, 1));
  SplitAndPlace(scratch, "cut.raw");
  const json map = MapJson(scratch, "cut.raw");
  const std::vector<tBlock> blocks = Blocks(map);
  const std::vector<std::uint8_t> dump = ReadBytes(scratch.WorkPath("cut.raw"));
  const std::size_t chosen[] = {0, 1, 2, 9, 262, 256, 515, 512};
  json steps = json::array({Open(scratch.WorkPath("cut.raw"))});
  for (const std::size_t position : chosen) {
    steps.push_back({{"click_cell", {{"position", position}}}});
    steps.push_back({{"hex", true}});
    steps.push_back({{"save", true}});
  }
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  for (std::size_t k = 0; k < std::size(chosen); ++k) {
    const tBlock& at = blocks[chosen[k]];
    SCOPED_TRACE(OwnName(at));
    const std::vector<std::uint8_t> bytes = Slice(dump, at.block["offset"], at.block["bytes"]);
    const json& view = run.results[2 + 3 * k];
    EXPECT_EQ(HexSide(view, 0).bytes, bytes);
    EXPECT_EQ(view["sides"][0]["text"], Printable(bytes));
    // Each line led by its image offset, a line's bytes on from the last.
    const std::uint32_t per_line = view["perLine"];
    std::vector<std::string> lines;
    for (std::uint32_t start = 0; start < bytes.size(); start += per_line)
      lines.push_back(Hex8(at.block["offset"].get<std::uint32_t>() + start));
    EXPECT_EQ(view["lines"], json(lines));
    const json& saved = run.results[3 + 3 * k];
    EXPECT_EQ(saved["name"], OwnName(at));
    const std::string state = at.block["state"];
    const std::string folder = state == "superseded" ? "old/" : state == "free" ? "free/" : "_cut.raw/";
    const bool erased = state == "free" && at.block["erased"];  // quarnix3-map saves no erased block
    EXPECT_EQ(Base64(saved["bytes"]), erased ? bytes : ReadBytes(scratch.WorkPath(folder + OwnName(at))));
  }
}

// The little-endian entry at `at`, or "not in the dump" where the dump
// ends before its four bytes.
std::string EntryAsRead(const std::vector<std::uint8_t>& dump, std::size_t at) {
  if (at + 4 > dump.size()) return "not in the dump";
  return Hex8(dump[at] | dump[at + 1] << 8 | dump[at + 2] << 16 | static_cast<std::uint32_t>(dump[at + 3]) << 24);
}

// A header's table: each entry as the dump's bytes give it, and the number
// and state the map gives the block it names, for a whole unit and for a
// cut one whose header ends after 3 entries.
TEST(ExplorerPage, HeaderTableGivesEachEntryAndTheBlockItNames) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  const std::uint32_t length = 0x80000 + 14;
  MakeFixture(scratch, "dump recurring h.raw " + HexAtLeast(length, 1));
  const json map = MapJson(scratch, "h.raw");
  const std::vector<tBlock> blocks = Blocks(map);
  const std::vector<std::uint8_t> dump = ReadBytes(scratch.WorkPath("h.raw"));
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("h.raw")),
                                                    {{"click_cell", {{"position", 256}}}},
                                                    {{"table", "#header-table table"}},
                                                    {{"click_cell", {{"position", 512}}}},
                                                    {{"table", "#header-table table"}}}}});
  ExpectQuiet(run);
  for (const std::uint32_t unit : {1u, 2u}) {
    SCOPED_TRACE(unit);
    std::vector<std::vector<std::string>> rows = {{"Entry", "As read", "Number", "Block"}};
    for (std::uint32_t index = 0; index < 256; ++index) {
      const json& block = blocks[unit * 256 + index].block;
      rows.push_back({Counted(index, 2), EntryAsRead(dump, unit * 0x40000 + 4 * index),
                      block.contains("number") ? Hex4(block["number"]) : "none", block["state"]});
    }
    EXPECT_EQ(run.results[2 * unit], json(rows));
  }
}

// The recurring dump with the copies of 0010 made alike but for a few
// bytes: the second differs from the first in 0020-002F, the third is the
// second's twin, the kept one differs from it in its first and last byte.
std::vector<std::uint8_t> HistoryDump() {
  std::vector<std::uint8_t> dump = FixtureDump("recurring");
  const auto copy = [&](std::size_t from, std::size_t to) {
    std::copy_n(dump.begin() + static_cast<std::ptrdiff_t>(from), 1024, dump.begin() + static_cast<std::ptrdiff_t>(to));
  };
  copy(0x400, 0xC00);
  for (std::size_t at = 0x20; at <= 0x2F; ++at) dump[0xC00 + at] ^= 0x5A;
  copy(0xC00, 0x40C00);
  copy(0x40C00, 0x80C00);
  dump[0x80C00] ^= 1;
  dump[0x80C00 + 0x3FF] ^= 1;
  return dump;
}

// How a row of the history words where a copy differs from the copy
// before: up to two ranges, a single byte as one offset, more counted.
std::string ChangedWords(const tRanges& ranges) {
  if (ranges.empty()) return "the same bytes as the copy before";
  if (ranges.size() > 2) {
    std::size_t bytes = 0;
    for (const auto& [first, last] : ranges) bytes += last - first + 1;
    return std::to_string(ranges.size()) + " ranges, " + std::to_string(bytes) + " bytes";
  }
  std::string text;
  for (const auto& [first, last] : ranges)
    text += (text.empty() ? "" : ", ") + HexAtLeast(first, 4) + (first == last ? "" : "-" + HexAtLeast(last, 4));
  return text;
}

// A recurring number's copies: one row each in image order, with its
// offset, its state and how it differs from the one before, worked out
// here from the dump's bytes; choosing the last row shows it beside the
// copy before, those bytes marked in both. On the whole dump, and on one
// cut inside 0010's kept copy.
TEST(ExplorerPage, HistoryGivesWhereEachCopyDiffersFromTheOneBefore) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  std::vector<std::uint8_t> whole = HistoryDump();
  // A fourth copy of 0011 that differs from the one before in three
  // places: a row counts them.
  std::copy_n(whole.begin() + 0x40400, 1024, whole.begin() + 0x80800);
  for (const std::size_t at : {0x10, 0x11, 0x20, 0x3FF}) whole[0x80800 + at] ^= 0xFF;
  whole[0x80000 + 4 * 2] = 0x11;
  whole[0x80000 + 4 * 2 + 1] = 0;
  WriteBytes(scratch.WorkPath("h.raw"), whole);
  WriteBytes(scratch.WorkPath("hcut.raw"), Prefix(whole, 0x80C00 + 0x123));
  for (const std::string name : {"h.raw", "hcut.raw"}) {
    SCOPED_TRACE(name);
    const json map = MapJson(scratch, name);
    const std::vector<std::uint8_t> dump = ReadBytes(scratch.WorkPath(name));
    json steps = json::array({Open(scratch.WorkPath(name))});
    for (const json& entry : map["recurring"]) {
      steps.push_back({{"type", {{"selector", "#number"}, {"text", Hex4(entry["number"])}}}});
      steps.push_back({{"texts", "#history h3, #history [role=option]"}});
      steps.push_back({{"click", "#history-list [role=option]:last-child .change"}});
      steps.push_back({{"hex", true}});
    }
    const tPageRun run = RunPage(scratch, {{"steps", steps}});
    ExpectQuiet(run);
    const std::vector<tBlock> blocks = Blocks(map);
    std::size_t k = 1;
    for (const json& entry : map["recurring"]) {
      const std::uint32_t number = entry["number"];
      SCOPED_TRACE(Hex4(number));
      const auto copy = [&](std::size_t at) {
        const std::uint32_t offset = entry["offsets"][at];
        return Slice(dump, offset, std::min<std::size_t>(1024, dump.size() - offset));
      };
      const std::size_t count = entry["offsets"].size();
      std::vector<std::string> lines = {"Number " + Hex4(number) + ": " + std::to_string(count) + " copies in the dump"};
      for (std::size_t at = 0; at < count; ++at) {
        const std::uint32_t offset = entry["offsets"][at];
        const std::string state = blocks[offset / 1024].block["state"];
        lines.push_back(Hex8(offset) + " " + state + " " +
                        (at == 0 ? "the first copy" : ChangedWords(Differing(copy(at - 1), copy(at)))));
      }
      EXPECT_EQ(run.results[k + 1], json(lines));
      const tRanges last = Differing(copy(count - 2), copy(count - 1));
      const tHexShown before = HexSide(run.results[k + 3], 0), after = HexSide(run.results[k + 3], 1);
      EXPECT_EQ(before.bytes, copy(count - 2));
      EXPECT_EQ(after.bytes, copy(count - 1));
      std::vector<std::uint32_t> marked_before, marked_after;
      for (const std::uint32_t at : Offsets(last)) {
        if (at < before.bytes.size()) marked_before.push_back(at);
        if (at < after.bytes.size()) marked_after.push_back(at);
      }
      EXPECT_EQ(before.marked, marked_before);
      EXPECT_EQ(after.marked, marked_after);
      k += 4;
    }
  }
}

// The position of the block whose bytes the split file `name` holds, as
// the map gives it.
std::uint32_t FilePosition(const json& map, const std::string& name) {
  for (const tBlock& at : Blocks(map)) {
    if (at.block["state"] == "header" && "_" + Hex8(at.block["offset"]) == name) return at.block["offset"].get<std::uint32_t>() / 1024;
    if (at.block["state"] == "kept" && Hex4(at.block["number"]) == name) return at.block["offset"].get<std::uint32_t>() / 1024;
  }
  throw std::logic_error("no file " + name);
}

// Two dumps dropped on the page: the list is quarnix3-diff's lines, in its
// order; n and p move through it, and each difference shows both sides'
// bytes with the ranges quarnix3-diff --json gives marked.
TEST(ExplorerPage, DifferenceListIsTheDiffsAndNAndPMoveThroughIt) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring old.raw\ndump changed new.raw");
  const tToolRun lines = RunCompanion(scratch, "quarnix3-diff", {"old.raw", "new.raw"});
  ASSERT_EQ(lines.exit_status, 1) << lines.error_output;
  const tToolRun diff = RunCompanion(scratch, "quarnix3-diff", {"--json", "old.raw", "new.raw"});
  const json differences = json::parse(diff.output)["differences"];
  ASSERT_GE(differences.size(), 3u);
  const json maps[] = {MapJson(scratch, "old.raw"), MapJson(scratch, "new.raw")};
  const std::vector<std::uint8_t> dumps[] = {ReadBytes(scratch.WorkPath("old.raw")), ReadBytes(scratch.WorkPath("new.raw"))};
  json steps = {{{"drop", {scratch.WorkPath("old.raw"), scratch.WorkPath("new.raw")}}},
                {{"texts", "#difference-list [role=option]"}}};
  for (std::size_t k = 0; k < differences.size(); ++k) {
    steps.push_back({{"press", "n"}});
    steps.push_back({{"texts", "#difference-list [aria-selected=true]"}});
    steps.push_back({{"facts", true}});
    steps.push_back({{"hex", true}});
  }
  steps.push_back({{"press", "p"}});
  steps.push_back({{"texts", "#difference-list [aria-selected=true]"}});
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  std::vector<std::string> expected;
  for (std::istringstream text(lines.output); std::getline(text, expected.emplace_back());) {}
  expected.pop_back();
  EXPECT_EQ(run.results[1], json(expected));
  std::size_t at = 2;
  for (std::size_t k = 0; k < differences.size(); ++k) {
    const json& difference = differences[k];
    const std::string name = difference["name"], kind = difference["kind"];
    SCOPED_TRACE(name);
    EXPECT_EQ(run.results[at + 1], json({expected[k]}));
    const std::size_t side = kind == "only_in_b" ? 1 : 0;
    const std::uint32_t position = FilePosition(maps[side], name);
    const tFacts facts = run.results[at + 2];
    EXPECT_EQ(facts.at("Dump"), std::string(side ? "B: new.raw" : "A: old.raw"));
    EXPECT_EQ(facts.at("Offset"), Hex8(position * 1024));
    std::vector<std::uint32_t> marked;
    for (const json& range : difference.value("bytes", json::array()))
      for (std::uint32_t byte = range[0]; byte <= range[1]; ++byte) marked.push_back(byte);
    // A changed file's two copies side by side; a file only one dump has
    // alone.
    const json& view = run.results[at + 3];
    ASSERT_EQ(view["sides"].size(), kind == "changed" ? 2u : 1u);
    for (std::size_t pane = 0; pane < view["sides"].size(); ++pane) {
      const std::size_t dump = kind == "changed" ? pane : side;
      const std::uint32_t offset = FilePosition(maps[dump], name) * 1024;
      const tHexShown shown = HexSide(view, pane);
      EXPECT_EQ(shown.bytes, Slice(dumps[dump], offset, std::min<std::size_t>(1024, dumps[dump].size() - offset)));
      EXPECT_EQ(shown.marked, marked);
    }
    at += 4;
  }
  EXPECT_EQ(run.results[at + 1], json({expected[differences.size() - 2]}));
}

// The marked cells of a map by position, read from a screenshot of its
// canvas down the middle of the lane below each cell: "changed" for a
// solid bar, "only here" for an open one (its top and bottom lines), and
// the lane's pixels (1 black, 0 white) for anything else but an empty lane.
using tMarks = std::map<std::size_t, std::string>;
tMarks MarksShown(const tPixels& pixels, const json& g, std::size_t positions) {
  tMarks marks;
  for (std::size_t position = 0; position < positions; ++position) {
    const int x = g["gridLeft"].get<int>() + static_cast<int>(position % 256) * g["cellWidth"].get<int>() + g["cellWidth"].get<int>() / 2;
    const int lane = g["gridTop"].get<int>() + static_cast<int>(position / 256) * g["rowPitch"].get<int>() + g["cellHeight"].get<int>() + 1;
    std::string seen;
    for (int y = lane; y < lane + 4; ++y) seen += pixels.At(x, y) == 0x000000 ? '1' : pixels.At(x, y) == 0xFFFFFF ? '0' : '?';
    if (seen != "0000") marks[position] = seen == "1111" ? "changed" : seen == "1001" ? "only here" : seen;
  }
  return marks;
}

// Two dumps compared: below each cell of each map, the mark is what
// quarnix3-diff --json says of the split file the cell holds, a solid bar
// where the name changed and an open one where only that dump has it; no
// other cell is marked.
TEST(ExplorerPage, MarksBelowTheCellsAreTheDiffsKinds) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring old.raw\ndump changed new.raw");
  const tToolRun diff = RunCompanion(scratch, "quarnix3-diff", {"--json", "old.raw", "new.raw"});
  const json differences = json::parse(diff.output)["differences"];
  const json maps[] = {MapJson(scratch, "old.raw"), MapJson(scratch, "new.raw")};
  const std::string pngs[] = {scratch.root() + "/a.png", scratch.root() + "/b.png"};
  // At the narrowest cells, every column of both maps is in view.
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("old.raw")), Open(scratch.WorkPath("new.raw"), "#file-b"),
                                                    {{"press", "-"}}, {{"press", "-"}}, {{"geometry", "a"}}, {{"geometry", "b"}},
                                                    {{"screenshot", {{"selector", "#map-a canvas"}, {"path", pngs[0]}}}},
                                                    {{"screenshot", {{"selector", "#map-b canvas"}, {"path", pngs[1]}}}}}}});
  ExpectQuiet(run);
  const char* const sides[] = {"only_in_a", "only_in_b"};
  for (std::size_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side ? "B" : "A");
    tMarks expected;
    for (const json& difference : differences) {
      const std::string kind = difference["kind"];
      if (kind == "changed") expected[FilePosition(maps[side], difference["name"])] = "changed";
      if (kind == sides[side]) expected[FilePosition(maps[side], difference["name"])] = "only here";
    }
    EXPECT_EQ(MarksShown(ReadPng(pngs[side]), run.results[4 + side], Blocks(maps[side]).size()), expected);
  }
}

// What quarnix3-map says of `dump` on standard error, without its name in
// front: the words the page must say.
std::string MapRefusal(const tScratch& scratch, const std::string& dump) {
  const tToolRun run = RunCompanion(scratch, "quarnix3-map", {dump});
  EXPECT_EQ(run.exit_status, 1);
  const std::string prefix = "quarnix3-map: ";
  EXPECT_EQ(run.error_output.substr(0, prefix.size()), prefix);
  return run.error_output.substr(prefix.size(), run.error_output.size() - prefix.size() - 1);
}

// What the page's caption of dump A should say, from quarnix3-map's text
// report: "A: x.raw: 00000001 bytes (1), 1 unit; the split writes 1 file
// (0 numbers); 0 superseded", a count of 1 with its noun in the singular.
std::string ExpectedCaption(const tScratch& scratch, const std::string& dump) {
  const tToolRun run = RunCompanion(scratch, "quarnix3-map", {dump});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  const auto value = [&](const std::string& label) {
    const std::size_t start = run.output.find(label) + label.size();
    std::string text = run.output.substr(start, run.output.find('\n', start) - start);
    return text.substr(text.find_first_not_of(' '));
  };
  const std::string files = value("Files the split writes:"), numbers = value("Distinct block numbers:");
  return "A: " + dump + ": " + value("Length: ") + "; the split writes " + files + (files == "1" ? " file (" : " files (") +
         numbers + (numbers == "1" ? " number); " : " numbers); ") + value("Superseded occurrences:") + " superseded";
}

// Bad and odd input, each said in the programs' words with nothing thrown:
// a BEBE dump and one of 2 GiB are refused as quarnix3-map refuses them; an
// empty dump and one of 1 byte are shown as the map shows them, with their
// length in the map's words.
TEST(ExplorerPage, BadAndTinyInputIsToldInTheProgramsWords) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump bebe bebe.raw\nfile empty.raw 0 00\nfile one.raw 1 5A");
  WriteFile(scratch.WorkPath("big.raw"), "");
  std::filesystem::resize_file(scratch.WorkPath("big.raw"), std::uintmax_t{1} << 31);
  json steps = json::array();
  for (const std::string name : {"bebe.raw", "big.raw", "empty.raw", "one.raw"}) {
    steps.push_back(Open(scratch.WorkPath(name)));
    steps.push_back({{"text", "#messages"}});
    steps.push_back({{"text", "#map-a figcaption"}});
  }
  steps.push_back({{"focus", "#map-a .scroller"}});
  steps.push_back({{"walk", "ArrowRight"}, {"count", 256}});
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[1], MapRefusal(scratch, "bebe.raw"));
  EXPECT_EQ(run.results[2], nullptr);
  EXPECT_EQ(run.results[4], MapRefusal(scratch, "big.raw"));
  EXPECT_EQ(run.results[5], nullptr);
  EXPECT_EQ(run.results[7], "");
  EXPECT_EQ(run.results[8], ExpectedCaption(scratch, "empty.raw"));
  EXPECT_EQ(run.results[10], "");
  EXPECT_EQ(run.results[11], ExpectedCaption(scratch, "one.raw"));
  const json map = MapJson(scratch, "one.raw");
  const std::vector<tBlock> blocks = Blocks(map);
  ASSERT_EQ(run.results[13].size(), blocks.size());
  for (std::size_t position = 0; position < blocks.size(); ++position)
    EXPECT_EQ(run.results[13][position].get<tFacts>(), ExpectedFacts(map, blocks[position], "one.raw"));
}

// A file that is gone when the page reads it is refused as the programs
// refuse it, though the browser gives its size as 0: a link to nothing,
// picked, and a dump deleted while it is dragged onto the page. Neither
// opens as an empty dump.
TEST(ExplorerPage, FileThatIsGoneIsRefusedInTheProgramsWords) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring gone.raw");
  std::filesystem::create_symlink("nowhere.raw", scratch.WorkPath("link.raw"));
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("link.raw")), {{"text", "#messages"}},
                                                    {{"text", "#map-a figcaption"}},
                                                    {{"drop", {scratch.WorkPath("gone.raw")}}, {"gone", {scratch.WorkPath("gone.raw")}}},
                                                    {{"text", "#messages"}}, {{"text", "#map-a figcaption"}}}}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[1], MapRefusal(scratch, "link.raw"));
  EXPECT_EQ(run.results[2], nullptr);
  EXPECT_EQ(run.results[4], MapRefusal(scratch, "gone.raw"));
  EXPECT_EQ(run.results[5], nullptr);
}

// Two dumps of the largest length do not fit the page's memory beside each
// other: the second is refused in the programs' words for it, with why.
TEST(ExplorerPage, SecondDumpPastTheMemoryIsRefused) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  for (const std::string name : {"a.raw", "b.raw"}) {
    WriteFile(scratch.WorkPath(name), "");
    std::filesystem::resize_file(scratch.WorkPath(name), LongestDump);
  }
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("a.raw")), Open(scratch.WorkPath("b.raw"), "#file-b"),
                                                    {{"text", "#messages"}}, {{"text", "#map-a figcaption"}},
                                                    {{"text", "#map-b figcaption"}}}}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[2], "b.raw: Out of memory: the page's memory holds 4 GiB, too little for it beside a.raw");
  EXPECT_EQ(run.results[3], ExpectedCaption(scratch, "a.raw"));
  EXPECT_EQ(run.results[4], nullptr);
}

// An all-zero read of 8,191 units gives number 0000 to 2,088,705 blocks.
// A click on one of them, or on a header, answers at once: its block is in
// the pane by the end of the next frame, in under 100 ms (the median; the
// slowest, on a machine busy with other work, in under 500 ms), and the
// page's memory stays as it was over 100 clicks: the same DOM, the
// JavaScript heap and the renderer within a little of where they were.
TEST(ExplorerPage, ClickOnANumberOfMillionsOfCopiesAnswersAtOnce) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  WriteFile(scratch.WorkPath("zero.raw"), "");
  std::filesystem::resize_file(scratch.WorkPath("zero.raw"), std::uintmax_t{8191} * 0x40000);
  // Copies at the top of the map, far into it, and next to each other;
  // headers, which have no copies, between them.
  const std::vector<std::uint32_t> positions = {300, 257, 5000, 2, 9000, 256, 12000, 12001, 1, 0};
  const std::size_t rounds = 11;  // the memory is taken after the first round and after the last
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("zero.raw")),
                                                    {{"clicks", {{"positions", positions}, {"rounds", rounds}}}}}}});
  ExpectQuiet(run);
  const json& clicks = run.results[1]["clicks"];
  ASSERT_EQ(clicks.size(), rounds * positions.size());
  std::vector<double> times;
  for (std::size_t k = 0; k < clicks.size(); ++k) {
    EXPECT_EQ(clicks[k]["offset"], Hex8(positions[k % positions.size()] * 1024)) << "click " << k;
    times.push_back(clicks[k]["ms"]);
  }
  std::sort(times.begin(), times.end());
  EXPECT_LT(times[times.size() / 2], 100.0);
  EXPECT_LT(times.back(), 500.0);
  const json& first = run.results[1]["memory"][0];
  const json& last = run.results[1]["memory"][1];
  EXPECT_EQ(last["nodes"], first["nodes"]);
  EXPECT_LT(last["heap"].get<double>(), first["heap"].get<double>() + (1 << 20));
  EXPECT_LT(last["resident"].get<double>(), first["resident"].get<double>() + (64 << 20));
}

// A trap in the module is said on the page, the module starts afresh, and
// the next dump opens.
TEST(ExplorerPage, TrapInTheModelIsToldAndTheModelStartsAgain) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump two-units t.raw");
  const tPageRun run = RunPage(scratch, {{"trap", "qx_map_dump"},
                                         {"steps", {Open(scratch.WorkPath("t.raw")), {{"text", "#messages"}},
                                                    Open(scratch.WorkPath("t.raw")), {{"text", "#messages"}},
                                                    {{"text", "#map-a figcaption"}}}}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[1], "The model stopped (unreachable); the dumps are closed. Open them again, one at a "
                            "time or smaller ones, to go on.");
  EXPECT_EQ(run.results[3], "");
  EXPECT_EQ(run.results[4], ExpectedCaption(scratch, "t.raw"));
}

// The page asks for nothing but itself while a person opens, looks and
// saves, and its policy stops every connection and every script but its
// own.
TEST(ExplorerPage, MakesNoRequestAndItsPolicyForbidsConnections) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw\ndump changed c.raw");
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("r.raw")), Open(scratch.WorkPath("c.raw"), "#file-b"),
                                                    {{"click_cell", {{"position", 257}}}}, {{"save", true}},
                                                    {{"press", "n"}}, {{"requests", true}}, {{"probe_policy", true}}}}});
  EXPECT_EQ(run.errors, json::array());
  EXPECT_EQ(run.results[5], json({run.page}));
  EXPECT_EQ(run.results[6], json({{"fetched", "TypeError"}, {"injected", "blocked"},
                                  {"violations", {"connect-src", "img-src", "script-src-elem"}}}));
}

// A link that names a block selects it once its dump is given, in A or in
// B, in upper or lower case; a selection goes into the address.
TEST(ExplorerPage, AddressSelectsItsBlockOnceTheDumpIsGiven) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw\ndump changed c.raw");
  const tPageRun in_a = RunPage(scratch, {{"fragment", "offset=00040800"},
                                          {"steps", {Open(scratch.WorkPath("r.raw")), {{"facts", true}},
                                                     {{"click_cell", {{"position", 515}}}}, {{"location", true}}}}});
  ExpectQuiet(in_a);
  EXPECT_EQ(in_a.results[1]["Offset"], "00040800");
  EXPECT_EQ(in_a.results[3], "#offset=00080C00");
  for (const std::string fragment : {"offset=00040C05&in=B", "in=b&offset=40c05"}) {
    SCOPED_TRACE(fragment);
    const tPageRun in_b = RunPage(scratch, {{"fragment", fragment},
                                            {"steps", {Open(scratch.WorkPath("r.raw")), {{"facts", true}},
                                                       Open(scratch.WorkPath("c.raw"), "#file-b"), {{"facts", true}},
                                                       {{"location", true}}}}});
    ExpectQuiet(in_b);
    EXPECT_EQ(in_b.results[1], json::object());
    EXPECT_EQ(in_b.results[3]["Dump"], "B: c.raw");
    EXPECT_EQ(in_b.results[3]["Offset"], "00040C00");
    EXPECT_EQ(in_b.results[4], "#offset=00040C00&in=B");
  }
}

// From the keyboard alone: every control in turn takes a visible focus;
// the map's keys move the selection; the save button saves; the go-to
// forms find a number and an offset, and say when there is none.
TEST(ExplorerPage, KeyboardAloneReachesEverythingWithVisibleFocus) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw");
  SplitAndPlace(scratch, "r.raw");
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("r.raw")), {{"tab", 14}},
                                                    {{"press", "ArrowRight"}}, {{"press", "ArrowRight"}}, {{"press", "ArrowDown"}},
                                                    {{"facts", true}}, {{"press", "End"}}, {{"facts", true}},
                                                    {{"tab", 6}}, {{"save", "Enter"}},
                                                    {{"type", {{"selector", "#number"}, {"text", "01a7"}}}}, {{"facts", true}},
                                                    {{"type", {{"selector", "#number"}, {"text", "BAD"}}}}, {{"text", "#messages"}},
                                                    {{"type", {{"selector", "#offset"}, {"text", "40c05"}}}}, {{"facts", true}},
                                                    {{"type", {{"selector", "#offset"}, {"text", "C0000"}}}}, {{"text", "#messages"}}}}});
  ExpectQuiet(run);
  json focus = json::array();
  for (const std::string id : {"file-a", "file-b", "number", "BUTTON", "offset", "BUTTON", "pattern-kind", "pattern",
                               "kept-only", "BUTTON", "zoom-out", "zoom-fit", "zoom-in", "scroller"})
    focus.push_back({{"id", id}, {"outline", "solid 3px"}});
  EXPECT_EQ(run.results[1], focus);
  EXPECT_EQ(run.results[5]["Offset"], "00040400");  // block 1 of unit 1
  EXPECT_EQ(run.results[7]["Offset"], "0007FC00");
  json after = json::array();
  for (const std::string id : {"SUMMARY", "hex", "copy-hex", "copy-c", "copy-raw", "save"})
    after.push_back({{"id", id}, {"outline", "solid 3px"}});
  EXPECT_EQ(run.results[8], after);
  EXPECT_EQ(run.results[9]["name"], "FFFF@0007FC00");  // free, holding data
  EXPECT_EQ(Base64(run.results[9]["bytes"]), ReadBytes(scratch.WorkPath("free/FFFF@0007FC00")));
  EXPECT_EQ(run.results[11]["Offset"], "0004A400");
  EXPECT_EQ(run.results[13], "No block of r.raw has number 0BAD.");
  EXPECT_EQ(run.results[15]["Offset"], "00040C00");
  EXPECT_EQ(run.results[17], "Offset 000C0000 is past the end of r.raw, which ends at 000BFFFF.");
}

// A screenshot of the map shows each state's cell in the palette the model
// gives the programs' picture, and so does one zoomed in.
TEST(ExplorerPage, MapIsDrawnInThePicturesPalette) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring cut.raw " + HexAtLeast(CutLength, 1));
  const std::string pngs[] = {scratch.root() + "/map.png", scratch.root() + "/zoomed.png"};
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("cut.raw")), {{"geometry", "a"}},
                                                    {{"screenshot", {{"selector", "#map-a canvas"}, {"path", pngs[0]}}}},
                                                    {{"press", "+"}}, {{"press", "+"}}, {{"geometry", "a"}},
                                                    {{"screenshot", {{"selector", "#map-a canvas"}, {"path", pngs[1]}}}}}}});
  ExpectQuiet(run);
  EXPECT_GT(run.results[5]["cellWidth"], run.results[1]["cellWidth"]);
  const json map = MapJson(scratch, "cut.raw");
  const std::vector<tBlock> blocks = Blocks(map);
  const std::pair<std::size_t, tBlockState> cells[] = {
      {0, tBlockState::Header}, {1, tBlockState::Superseded}, {9, tBlockState::Kept},
      {10, tBlockState::Free}, {262, tBlockState::Free}, {513, tBlockState::Kept}, {767, tBlockState::Absent}};
  const tPixels shots[] = {ReadPng(pngs[0]), ReadPng(pngs[1])};
  for (const auto& [position, state] : cells) for (const std::size_t zoomed : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "position " << position << (zoomed ? ", zoomed in" : ""));
    const json& g = run.results[zoomed ? 5 : 1];
    const tPixels& pixels = shots[zoomed];
    ASSERT_EQ(blocks[position].block["state"], StateName(state));
    const int x = g["gridLeft"].get<int>() + static_cast<int>(position % 256) * g["cellWidth"].get<int>() + g["cellWidth"].get<int>() / 2;
    const int y = g["gridTop"].get<int>() + static_cast<int>(position / 256) * g["rowPitch"].get<int>() + g["cellHeight"].get<int>() / 2;
    EXPECT_EQ(pixels.At(x, y), std::stoul(StateColour(state) + 1, nullptr, 16)) << std::hex << pixels.At(x, y);
  }
}

// At 200 % zoom (half the CSS width, twice the pixels) two maps and the
// pane still fit the window: the pane goes below the maps, nothing needs
// the page to scroll sideways.
TEST(ExplorerPage, LayoutHoldsAtTwiceTheZoom) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw\ndump changed c.raw");
  const tPageRun run = RunPage(scratch, {{"viewport", {{"width", 640}, {"height", 450}, {"deviceScaleFactor", 2}}},
                                         {"steps", {Open(scratch.WorkPath("r.raw")), Open(scratch.WorkPath("c.raw"), "#file-b"),
                                                    {{"click_cell", {{"position", 3}}}}, {{"layout", true}}}}});
  ExpectQuiet(run);
  const json& layout = run.results[3];
  EXPECT_LE(layout["scrollWidth"], layout["width"]);
  EXPECT_LE(layout["maps"]["right"], layout["width"]);
  EXPECT_LE(layout["pane"]["right"], layout["width"]);
  EXPECT_GE(layout["pane"]["top"], layout["maps"]["bottom"]);
}

}  // namespace
