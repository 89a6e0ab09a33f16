// The explorer page as a person uses it, in headless Chromium driven by
// tests/explorer/page_driver.mjs: what it shows of every block equals what
// quarnix3-map --json says, its bytes are the dump's, a saved block is the
// split's file, a number's history and the difference list are what the
// dumps' bytes and quarnix3-diff say, bad input gets the programs' words,
// and the page asks the network for nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_dumps.h"
#include "model/dump_map.h"
#include "explorer_page.h"
#include "png_pixels.h"
#include "text/hex_text.h"
#include "tool_runner.h"

namespace {

using namespace explorer_page;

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

// The ASCII a hex view gives bytes: each from 20 to 7E as itself, every
// other one as ".".
std::string Printable(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
  return text;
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

// Bad and odd input, each said in the programs' words with nothing thrown:
// a BEBE dump and one of 2 GiB are refused as quarnix3-map refuses them; an
// empty dump and one of 1 byte are shown as the map shows them, with their
// length in the map's words.
TEST(ExplorerPage, BadAndTinyInputIsToldInTheProgramsWords) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump bebe bebe.raw\nfile empty.raw 0 00\nfile one.raw 1 5A");
  WriteZeros(scratch.WorkPath("big.raw"), std::uintmax_t{1} << 31);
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
  for (const std::string name : {"a.raw", "b.raw"}) WriteZeros(scratch.WorkPath(name), LongestDump);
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
  WriteZeros(scratch.WorkPath("zero.raw"), std::uintmax_t{8191} * 0x40000);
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
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("r.raw")), {{"tab", 16}},
                                                    {{"press", "ArrowRight"}}, {{"press", "ArrowRight"}}, {{"press", "ArrowDown"}},
                                                    {{"facts", true}}, {{"press", "End"}}, {{"facts", true}},
                                                    {{"tab", 8}}, {{"save", "Enter"}},
                                                    {{"type", {{"selector", "#number"}, {"text", "01a7"}}}}, {{"facts", true}},
                                                    {{"type", {{"selector", "#number"}, {"text", "BAD"}}}}, {{"text", "#messages"}},
                                                    {{"type", {{"selector", "#offset"}, {"text", "40c05"}}}}, {{"facts", true}},
                                                    {{"type", {{"selector", "#offset"}, {"text", "C0000"}}}}, {{"text", "#messages"}}}}});
  ExpectQuiet(run);
  json focus = json::array();
  for (const std::string id : {"file-a", "file-b", "tree-folder", "reads", "number", "BUTTON", "offset", "BUTTON",
                               "pattern-kind", "pattern", "kept-only", "BUTTON", "zoom-out", "zoom-fit", "zoom-in", "scroller"})
    focus.push_back({{"id", id}, {"outline", "solid 3px"}});
  EXPECT_EQ(run.results[1], focus);
  EXPECT_EQ(run.results[5]["Offset"], "00040400");  // block 1 of unit 1
  EXPECT_EQ(run.results[7]["Offset"], "0007FC00");
  json after = json::array();
  for (const std::string id : {"save-dump", "SUMMARY", "hex", "copy-hex", "copy-c", "copy-raw", "block-file", "save"})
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
    const auto [x, top] = CellSpot(g, position);
    const int y = top + g["cellHeight"].get<int>() / 2;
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

// Two dumps opened at 1024x700, where the pane goes below the maps, and no
// block chosen yet: the pane holds its one line and the list of
// differences is in view beside the maps; a row chosen by a key fills the
// pane, and the list stays in view.
TEST(ExplorerPage, DifferencesAreInViewBeforeABlockIsChosen) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw\ndump changed c.raw");
  const tPageRun run = RunPage(scratch, {{"viewport", {{"width", 1024}, {"height", 700}, {"deviceScaleFactor", 1}}},
                                         {"steps", {Open(scratch.WorkPath("r.raw")), Open(scratch.WorkPath("c.raw"), "#file-b"),
                                                    {{"in_view", "#difference-list"}}, {{"focus", "#difference-list"}},
                                                    {{"press", "ArrowDown"}}, {{"in_view", "#difference-list"}}}}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[2], json({{"found", true}, {"visible", true}, {"focus", "BODY"}}));
  EXPECT_EQ(run.results[5], json({{"found", true}, {"visible", true}, {"focus", "difference-list"}}));
}

// What a click, n, a history row and a search's match select is in view,
// at 1024x700, at 1920x1080 and at 200 % zoom (half the CSS pixels, twice
// the device's): the cursor's byte in the pane lies inside the window and
// inside every frame that scrolls around it, and the focus is where the
// next key acts: the map, the list of differences, the history, the search
// field, the list of matches.
TEST(ExplorerPage, WhatIsChosenIsInViewWithTheFocusWhereTheNextKeyActs) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw\ndump changed c.raw");
  const std::vector<std::uint8_t> dump = ReadBytes(scratch.WorkPath("r.raw"));
  std::string pattern;
  for (std::size_t at = 0x4A410; at < 0x4A414; ++at) pattern += (pattern.empty() ? "" : " ") + ByteToHex(dump[at]);
  const json viewports[] = {{{"width", 1024}, {"height", 700}, {"deviceScaleFactor", 1}},
                            {{"width", 1920}, {"height", 1080}, {"deviceScaleFactor", 1}},
                            {{"width", 640}, {"height", 450}, {"deviceScaleFactor", 2}}};
  const json in_view = {{"in_view", "#hex-cursor"}};
  for (const json& viewport : viewports) {
    SCOPED_TRACE(viewport.dump());
    const tPageRun run = RunPage(scratch, {{"viewport", viewport},
                                           {"steps", {Open(scratch.WorkPath("r.raw")), Open(scratch.WorkPath("c.raw"), "#file-b"),
                                                      {{"click_cell", {{"position", 257}}}}, in_view,
                                                      {{"press", "n"}}, in_view,
                                                      {{"type", {{"selector", "#number"}, {"text", "0010"}}}},
                                                      {{"click", "#history-list [role=option]:last-child .change"}}, in_view,
                                                      {{"search", {{"kind", 0}, {"text", pattern}, {"kept", false}}}}, in_view,
                                                      {{"click", "#result-list [role=option]:last-child"}}, in_view}}});
    ExpectQuiet(run);
    const std::pair<std::size_t, std::string> expected[] = {
        {3, "scroller"}, {5, "difference-list"}, {8, "history-list"}, {10, "pattern"}, {12, "result-list"}};
    for (const auto& [step, focus] : expected)
      EXPECT_EQ(run.results[step], json({{"found", true}, {"visible", true}, {"focus", focus}})) << "step " << step;
  }
}

// Two dumps' maps scroll together, row for row, whichever is scrolled; the
// side-by-side bytes of a copy beside the one before step from changed
// byte to changed byte.
TEST(ExplorerPage, MapsScrollTogetherAndTheCursorStepsThroughTheChangedBytes) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  // Maps long enough to scroll: the history's dump, and an empty one,
  // with units of zeros after them.
  std::vector<std::uint8_t> dump = HistoryDump();
  dump.resize(64 * 0x40000);
  WriteBytes(scratch.WorkPath("h.raw"), dump);
  WriteZeros(scratch.WorkPath("long.raw"), 64 * 0x40000);
  const json read = {"#map-a .scroller", "#map-b .scroller"};
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("h.raw")), Open(scratch.WorkPath("long.raw"), "#file-b"),
                                                    {{"scroll", {{"selector", "#map-a .scroller"}, {"top", 120}, {"read", read}}}},
                                                    {{"scroll", {{"selector", "#map-b .scroller"}, {"top", 0}, {"read", read}}}},
                                                    {{"type", {{"selector", "#number"}, {"text", "0010"}}}},
                                                    {{"click", "#history-list [role=option]:last-child .change"}},
                                                    {{"text", "#cursor"}}, {{"focus", "#hex"}}, {{"press", "]"}}, {{"text", "#cursor"}},
                                                    {{"press", "]"}}, {{"text", "#cursor"}}, {{"press", "["}}, {{"text", "#cursor"}}}}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[2], json({120, 120}));
  EXPECT_EQ(run.results[3], json({0, 0}));
  // The kept copy of 0010 differs from the one before in its first and
  // its last byte.
  const std::string at_first = "Cursor A 00080C00, byte 0000 of the block", at_last = "Cursor A 00080FFF, byte 03FF of the block";
  EXPECT_EQ(run.results[6], at_first);
  EXPECT_EQ(run.results[9], at_last);
  EXPECT_EQ(run.results[11], at_last);
  EXPECT_EQ(run.results[13], at_first);
}

// The fixture's "recurring" dump with a pattern planted where a search
// must find it or, kept blocks only, leave it: in kept blocks, a
// superseded one and a free one holding data, across the edge of two kept
// blocks and of a kept block and one that is not, and a near miss that
// only ?? matches.
struct tPlanted {
  std::vector<std::uint8_t> dump;
  json map;
};
tPlanted PlantedDump(const tScratch& scratch) {
  std::vector<std::uint8_t> dump = FixtureDump("recurring");
  WriteBytes(scratch.WorkPath("s.raw"), dump);
  const std::vector<tBlock> blocks = Blocks(MapJson(scratch, "s.raw"));
  const auto state = [&](std::size_t position) { return blocks[position].block["state"].get<std::string>(); };
  std::vector<std::size_t> plants = {0x4A400 + 0x10, 0x400 + 5, 0x1400 + 0x100};
  for (std::size_t position = 1; position + 1 < blocks.size(); ++position) {
    if (state(position) == "kept" && state(position + 1) == "kept" && plants.size() == 3) plants.push_back((position + 1) * 1024 - 2);
    if (state(position) == "kept" && state(position + 1) != "kept" && plants.size() == 4) plants.push_back((position + 1) * 1024 - 1);
  }
  EXPECT_EQ(plants.size(), 5u);
  for (const std::size_t at : plants) std::copy_n(std::begin({0xDE, 0xAD, 0xBE, 0xEF}), 4, dump.begin() + static_cast<std::ptrdiff_t>(at));
  const std::uint8_t near[] = {0xDE, 0xAD, 0x00, 0xEF};
  std::copy_n(near, 4, dump.begin() + 0x4A400 + 0x200);
  WriteBytes(scratch.WorkPath("s.raw"), dump);
  return {dump, MapJson(scratch, "s.raw")};
}

// The rows a search's list should have: every offset where `pattern`
// matches (-1 matching any byte), kept blocks only when `kept`, each as
// "00040C05: 01A7 (kept), byte 0005"; and its summary.
std::pair<std::vector<std::string>, std::string> SearchedHere(const tPlanted& planted, const std::vector<int>& pattern,
                                                             bool kept, const std::string& words) {
  const std::vector<tBlock> blocks = Blocks(planted.map);
  std::vector<bool> kept_blocks;
  for (const tBlock& block : blocks) kept_blocks.push_back(block.block["state"] == "kept");
  const auto kept_at = [&](std::size_t at) { return kept_blocks[at / 1024]; };
  std::vector<std::string> rows;
  std::set<std::size_t> marked;
  for (std::size_t at = 0; at + pattern.size() <= planted.dump.size(); ++at) {
    bool match = true;
    for (std::size_t k = 0; k < pattern.size() && match; ++k)
      match = (pattern[k] < 0 || planted.dump[at + k] == pattern[k]) && (!kept || kept_at(at + k));
    if (!match) continue;
    const tBlock& block = blocks[at / 1024];
    rows.push_back(Hex8(static_cast<std::uint32_t>(at)) + ": " + OwnName(block) + " (" + block.block["state"].get<std::string>() +
                   "), byte " + Hex4(at % 1024));
    marked.insert(at / 1024);
  }
  const std::string summary = std::to_string(rows.size()) + " matches of " + words + " in " + std::to_string(marked.size()) +
                              (kept ? " kept" : "") + " blocks.";
  return {rows, summary};
}

// A search of a generated dump lists what a search here finds, by block,
// with and without "kept blocks only"; the map marks the blocks that hold
// a match; Enter and Shift+Enter step through the matches from the field,
// and n and p once they are the list in use.
TEST(ExplorerPage, SearchFindsWhatASearchHereFindsAndStepsThroughIt) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  const tPlanted planted = PlantedDump(scratch);
  struct tQuestion {
    std::string text, words;
    std::vector<int> pattern;
    bool kept;
  } const questions[] = {{"DE AD BE EF", "DE AD BE EF", {0xDE, 0xAD, 0xBE, 0xEF}, false},
                         {"de ad ?? ef", "DE AD ?? EF", {0xDE, 0xAD, -1, 0xEF}, false},
                         {"DE AD BE EF", "DE AD BE EF", {0xDE, 0xAD, 0xBE, 0xEF}, true},
                         {"de ad ?? ef", "DE AD ?? EF", {0xDE, 0xAD, -1, 0xEF}, true}};
  const std::string png = scratch.root() + "/found.png";
  json steps = json::array({Open(scratch.WorkPath("s.raw"))});
  for (const tQuestion& question : questions) {
    steps.push_back({{"search", {{"kind", 0}, {"text", question.text}, {"kept", question.kept}}}});
    steps.push_back({{"text", "#results .summary"}});
    steps.push_back({{"options", "#result-list"}});
  }
  steps.push_back({{"search", {{"kind", 0}, {"text", "de ad ?? ef"}, {"kept", false}}}});
  steps.push_back({{"click_cell", {{"position", 200}}}});  // away from every match
  steps.push_back({{"geometry", "a"}});
  steps.push_back({{"screenshot", {{"selector", "#map-a canvas"}, {"path", png}}}});
  steps.push_back({{"focus", "#pattern"}});
  const json chosen = {{"texts", "#result-list [aria-selected=true]"}};
  for (const json& step : {json{{"press", "Enter"}}, json{{"press", "Enter"}}, json{{"chord", {"Shift", "Enter"}}}}) {
    steps.push_back(step);
    steps.push_back(chosen);
  }
  steps.push_back({{"focus", "#map-a .scroller"}});
  steps.push_back({{"press", "n"}});
  steps.push_back(chosen);
  steps.push_back({{"press", "p"}});
  steps.push_back({{"facts", true}});
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  for (std::size_t k = 0; k < std::size(questions); ++k) {
    SCOPED_TRACE(questions[k].text + (questions[k].kept ? ", kept only" : ""));
    const auto [rows, summary] = SearchedHere(planted, questions[k].pattern, questions[k].kept, questions[k].words);
    EXPECT_EQ(run.results[2 + 3 * k], summary);
    EXPECT_EQ(run.results[3 + 3 * k], json(rows));
  }
  const auto [rows, summary] = SearchedHere(planted, {0xDE, 0xAD, -1, 0xEF}, false, "");
  ASSERT_GE(rows.size(), 4u);
  // Below the cells, the search's lane is marked under the blocks that
  // hold a match, and under no other.
  const json& g = run.results[15];
  const tPixels pixels = ReadPng(png);
  std::set<std::size_t> expected, shown;
  for (const std::string& row : rows) expected.insert(std::stoul(row.substr(0, 8), nullptr, 16) / 1024);
  const std::size_t positions = Blocks(planted.map).size();
  for (std::size_t position = 0; position < positions; ++position) {
    const auto [x, top] = CellSpot(g, position);
    if (pixels.At(x, top + g["searchLane"].get<int>() + 1) == 0xA0007A) shown.insert(position);  // the page's ink for a match
  }
  EXPECT_EQ(shown, expected);
  // The first match is chosen once the search ends; Enter goes on, Shift+
  // Enter back, and n and p on the map step through the matches.
  EXPECT_EQ(run.results[19], json({rows[1]}));
  EXPECT_EQ(run.results[21], json({rows[2]}));
  EXPECT_EQ(run.results[23], json({rows[1]}));
  EXPECT_EQ(run.results[26], json({rows[2]}));
  EXPECT_EQ(run.results[28]["Offset"], Hex8(std::stoul(rows[1].substr(0, 8), nullptr, 16) / 1024 * 1024));
}

// The test's own reading of `bytes` (from the cursor to the block's end)
// as the data inspector's rows.
std::vector<std::vector<std::string>> InspectedHere(const std::vector<std::uint8_t>& bytes) {
  const auto number = [&](unsigned width, bool little) -> std::optional<std::uint32_t> {
    if (bytes.size() < width) return std::nullopt;
    std::uint32_t value = 0;
    for (unsigned k = 0; k < width; ++k) value |= std::uint32_t{bytes[k]} << (8 * (little ? k : width - 1 - k));
    return value;
  };
  const auto unsigned_text = [](std::optional<std::uint32_t> value, int width) {
    return value ? HexAtLeast(*value, 2 * width) + " (" + std::to_string(*value) + ")" : "past the end";
  };
  const auto signed_text = [](std::optional<std::uint32_t> value, int width) {
    if (!value) return std::string("past the end");
    const std::int64_t half = std::int64_t{1} << (8 * width - 1);
    return std::to_string(*value >= half ? std::int64_t{*value} - 2 * half : std::int64_t{*value});
  };
  std::vector<std::vector<std::string>> rows;
  for (const int width : {1, 2, 4}) {
    for (const bool little : {true, false}) {
      if (width == 1 && !little) continue;
      const std::string order = width == 1 ? "" : little ? " LE" : " BE";
      rows.push_back({"uint" + std::to_string(8 * width) + order, unsigned_text(number(width, little), width)});
      rows.push_back({"int" + std::to_string(8 * width) + order, signed_text(number(width, little), width)});
    }
  }
  std::string ascii = "\"";
  for (std::size_t k = 0; k < std::min<std::size_t>(16, bytes.size()); ++k) {
    const std::uint8_t byte = bytes[k];
    if (byte == '"' || byte == '\\') ascii += std::string("\\") + static_cast<char>(byte);
    else if (byte >= 0x20 && byte < 0x7F) ascii += static_cast<char>(byte);
    else ascii += byte == 0 ? "\\0" : "\\x" + ByteToHex(byte);
  }
  rows.push_back({"ASCII", ascii + "\""});
  // The planted text holds no pair of surrogates and no control
  // character, and U+FFFE, which is no character.
  std::string utf16 = "\"";
  for (std::size_t k = 0; k + 1 < std::min<std::size_t>(16, bytes.size()); k += 2) {
    const std::uint32_t unit = bytes[k] | bytes[k + 1] << 8;
    if (unit == '"' || unit == '\\') utf16 += std::string("\\") + static_cast<char>(unit);
    else if (unit >= 0xFFFE) utf16 += "\\u" + Hex4(unit);
    else if (unit < 0x80) utf16 += static_cast<char>(unit);
    else if (unit < 0x800) utf16 += {static_cast<char>(0xC0 | unit >> 6), static_cast<char>(0x80 | (unit & 0x3F))};
    else utf16 += {static_cast<char>(0xE0 | unit >> 12), static_cast<char>(0x80 | (unit >> 6 & 0x3F)),
                   static_cast<char>(0x80 | (unit & 0x3F))};
  }
  rows.push_back({"UTF-16LE", utf16 + "\""});
  return rows;
}

// Go to offset takes 0x and lands on the byte, the bytes taking the keys;
// the data inspector at the cursor reads what the test reads there, up to
// the block's end; shift and the arrows select, and the selection is
// copied as a C array, as hex text and as the bytes themselves.
TEST(ExplorerPage, InspectorAndCopyGiveTheBytesAtTheCursor) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  std::vector<std::uint8_t> dump = FixtureDump("recurring");
  const std::uint8_t planted[] = {0xE9, 0x00, 0x48, 0x00, 0xFE, 0xFF, 0x69, 0x00, 0x22, 0x00, 0x5C, 0x00, 0x7A, 0x00, 0xA9, 0x00};
  std::copy_n(planted, std::size(planted), dump.begin() + 0x4A421);
  WriteBytes(scratch.WorkPath("i.raw"), dump);
  json steps = {Open(scratch.WorkPath("i.raw")), {{"type", {{"selector", "#offset"}, {"text", "0x4A421"}}}},
                {{"in_view", "#hex-cursor"}}, {{"text", "#cursor"}}, {{"table", "#inspector table"}},
                {{"type", {{"selector", "#offset"}, {"text", "4a7fe"}}}}, {{"table", "#inspector table"}},
                {{"type", {{"selector", "#offset"}, {"text", "0x4A421"}}}}, {{"chord", {"Shift", "ArrowDown"}}},
                {{"chord", {"Shift", "ArrowRight"}}}, {{"chord", {"Shift", "ArrowRight"}}}, {{"text", "#cursor"}},
                {{"click", "#copy-c"}}, {{"click", "#copy-hex"}}, {{"click", "#copy-raw"}}, {{"copied", 3}}};
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[2], json({{"found", true}, {"visible", true}, {"focus", "hex"}}));
  EXPECT_EQ(run.results[3], "Cursor A 0004A421, byte 0021 of the block");
  EXPECT_EQ(run.results[4], json(InspectedHere(Slice(dump, 0x4A421, 0x4A800 - 0x4A421))));
  EXPECT_EQ(run.results[6], json(InspectedHere(Slice(dump, 0x4A7FE, 2))));
  // A line down and two bytes on, whatever the line's width.
  const std::string cursor = run.results[11];
  const std::size_t length = std::stoul(cursor.substr(cursor.find("; ") + 2), nullptr, 16) ;
  ASSERT_TRUE(length == 19 || length == 11 || length == 7) << cursor;
  const std::vector<std::uint8_t> selected = Slice(dump, 0x4A421, length);
  EXPECT_EQ(cursor, "Cursor A " + Hex8(0x4A421 + length - 1) + ", byte " + Hex4(0x21 + length - 1) + " of the block; " +
                        Counted(length, 1) + " bytes selected, 0004A421-" + Hex8(0x4A421 + length - 1));
  const json& copied = run.results[15];
  ASSERT_EQ(copied.size(), 3u);
  std::string c_array = "{ ", hex;
  for (std::size_t k = 0; k < selected.size(); ++k) {
    c_array += (k ? ", 0x" : "0x") + ByteToHex(selected[k]);
    hex += (k ? (k % 16 ? " " : "\n") : "") + ByteToHex(selected[k]);
  }
  if (selected.size() > 16) {
    c_array = "{\n";
    for (std::size_t k = 0; k < selected.size(); ++k)
      c_array += (k % 16 ? " " : "    ") + ("0x" + ByteToHex(selected[k])) + (k + 1 < selected.size() ? "," : "") +
                 (k % 16 == 15 || k + 1 == selected.size() ? "\n" : "");
    c_array += "}";
  } else {
    c_array += " }";
  }
  EXPECT_EQ(copied[0]["text"], c_array);
  EXPECT_EQ(copied[1]["text"], hex);
  EXPECT_EQ(Base64(copied[2]["types"]["web application/octet-stream"]), selected);
  EXPECT_EQ(Base64(copied[2]["types"]["text/plain"]), std::vector<std::uint8_t>(hex.begin(), hex.end()));
}

// A dump of `units` units whose blocks each have a number of their own,
// and with `changed` a byte of every block but the headers flipped: as
// many differences as blocks.
std::vector<std::uint8_t> NamedDump(std::uint32_t units, bool changed) {
  std::vector<std::uint8_t> dump(std::size_t{units} * 0x40000);
  for (std::size_t at = 0; at < dump.size(); ++at) dump[at] = static_cast<std::uint8_t>(at * 7 + at / 1024);
  for (std::uint32_t unit = 0; unit < units; ++unit) {
    for (std::uint32_t index = 0; index < 256; ++index) {
      const std::uint32_t entry = index == 0 ? 0 : unit * 255 + index;
      for (int k = 0; k < 4; ++k) dump[unit * 0x40000 + 4 * index + k] = static_cast<std::uint8_t>(entry >> (8 * k));
      if (changed && index != 0) dump[unit * 0x40000 + index * 1024 + 100] ^= 1;
    }
  }
  return dump;
}

// With 2,040 differences, the page's Tab stops are the same few as with
// one: each list is one stop, whatever it holds.
TEST(ExplorerPage, TabStopsStayFewWhateverTheNumberOfDifferences) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  WriteBytes(scratch.WorkPath("a.raw"), NamedDump(8, false));
  WriteBytes(scratch.WorkPath("b.raw"), NamedDump(8, true));
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("a.raw")), Open(scratch.WorkPath("b.raw"), "#file-b"),
                                                    {{"press", "n"}}, {{"text", "#differences .count"}},
                                                    {{"focus", "#file-a"}}, {{"tab_stops", 100}}}}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[3], "(2040)");
  EXPECT_EQ(run.results[5], json({"file-b", "tree-folder", "reads", "number", "BUTTON", "offset", "BUTTON", "pattern-kind",
                                  "pattern", "kept-only", "BUTTON", "zoom-out", "zoom-fit", "zoom-in", "scroller", "scroller",
                                  "difference-filter", "difference-list", "save-dump", "SUMMARY", "hex", "previous-change",
                                  "next-change", "copy-hex", "copy-c", "copy-raw", "block-file", "save", "file-a"}));
}

// A file refused, or a reading cancelled, leaves the dump open in its
// slot as it was, and the block selected in it: a BEBE file, one of 2 GiB,
// a link to nothing, and a dump whose reading is cancelled. Each refusal
// is said in the programs' words.
TEST(ExplorerPage, RefusalsLeaveTheOpenDumpAsItWas) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw\ndump bebe bebe.raw");
  WriteZeros(scratch.WorkPath("big.raw"), std::uintmax_t{1} << 31);
  WriteZeros(scratch.WorkPath("slow.raw"), LongestDump);
  std::filesystem::create_symlink("nowhere.raw", scratch.WorkPath("link.raw"));
  const json look = {{{"text", "#messages"}}, {{"text", "#map-a figcaption"}}, {{"facts", true}}};
  json steps = {Open(scratch.WorkPath("r.raw")), {{"click_cell", {{"position", 257}}}}, {{"facts", true}}};
  for (const json& step : {Open(scratch.WorkPath("bebe.raw")), Open(scratch.WorkPath("big.raw")), Open(scratch.WorkPath("link.raw")),
                           json{{"cancel_open", scratch.WorkPath("slow.raw")}}}) {
    steps.push_back(step);
    for (const json& seen : look) steps.push_back(seen);
  }
  steps.push_back({{"text", "#status"}});
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  const std::string refusals[] = {MapRefusal(scratch, "bebe.raw"), MapRefusal(scratch, "big.raw"), MapRefusal(scratch, "link.raw"), ""};
  const tFacts selected = run.results[2];
  EXPECT_EQ(selected.at("Offset"), "00040400");
  for (std::size_t k = 0; k < std::size(refusals); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(run.results[4 + 4 * k], refusals[k]);
    EXPECT_EQ(run.results[5 + 4 * k], ExpectedCaption(scratch, "r.raw"));
    EXPECT_EQ(run.results[6 + 4 * k].get<tFacts>(), selected);
  }
  EXPECT_EQ(run.results[19], "Reading slow.raw was cancelled; dump A, r.raw, is as it was.");
}

// Each message stays until the person acts or a newer one about the same
// thing comes: the merge's refusal of three files dropped to be voted
// outlasts their reading, and a go-to's refusal goes at the next key. The
// difference list is narrowed to a kind, and n steps through what it
// shows.
TEST(ExplorerPage, MessagesStayUntilThePersonActsAndTheListNarrowsToAKind) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring old.raw\ndump changed new.raw\ndump two-units third.raw");
  const tToolRun lines = RunCompanion(scratch, "quarnix3-diff", {"old.raw", "new.raw"});
  std::vector<std::string> changed, only_in_a;
  for (std::istringstream text(lines.output); std::getline(text, changed.emplace_back());) {
    if (changed.back().rfind("only in A:", 0) == 0) only_in_a.push_back(changed.back());
    if (changed.back().rfind("changed ", 0) != 0) changed.pop_back();
  }
  changed.pop_back();
  ASSERT_EQ(only_in_a.size(), 1u);
  const tToolRun merged = RunCompanion(scratch, "quarnix3-merge", {"-o", "out.raw", "old.raw", "new.raw", "third.raw"});
  const std::string program = "quarnix3-merge: ";
  ASSERT_EQ(merged.error_output.substr(0, program.size()), program);
  const tPageRun run = RunPage(scratch, {{"steps", {{{"drop", {scratch.WorkPath("old.raw"), scratch.WorkPath("new.raw")}}},
                                                    {{"drop", {scratch.WorkPath("old.raw"), scratch.WorkPath("new.raw"),
                                                               scratch.WorkPath("third.raw")}}},
                                                    {{"text", "#messages"}},
                                                    {{"type", {{"selector", "#offset"}, {"text", "zz"}}}}, {{"text", "#messages"}},
                                                    {{"focus", "#map-a .scroller"}}, {{"press", "ArrowRight"}}, {{"text", "#messages"}},
                                                    {{"select", {{"selector", "#difference-filter"}, {"value", "changed"}}}},
                                                    {{"texts", "#difference-list [role=option]"}},
                                                    {{"select", {{"selector", "#difference-filter"}, {"value", "onlyA"}}}},
                                                    {{"texts", "#difference-list [role=option]"}}, {{"press", "n"}},
                                                    {{"texts", "#difference-list [aria-selected=true]"}}}}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[2].get<std::string>() + "\n", merged.error_output.substr(program.size()));
  EXPECT_EQ(run.results[4], "\"zz\" is not an offset: give up to 8 hex digits, as 00040800 or 0x40800.");
  EXPECT_EQ(run.results[7], "");
  EXPECT_EQ(run.results[9], json(changed));
  EXPECT_EQ(run.results[11], json(only_in_a));
  EXPECT_EQ(run.results[13], json(only_in_a));
}

// The value of a CSS colour as the page gives it, "rgb(0, 230, 255)" or
// "rgba(0, 230, 255, 0.8)", laid over `ground` as a pixel shows it.
std::uint32_t Pixel(const std::string& colour, std::uint32_t ground) {
  double parts[4] = {0, 0, 0, 1};
  std::sscanf(colour.c_str() + colour.find('(') + 1, "%lf, %lf, %lf, %lf", &parts[0], &parts[1], &parts[2], &parts[3]);
  std::uint32_t pixel = 0;
  for (int k = 0; k < 3; ++k) {
    const double under = (ground >> (16 - 8 * k)) & 0xFF;
    pixel = pixel << 8 | static_cast<std::uint32_t>(parts[k] * parts[3] + under * (1 - parts[3]) + 0.5);
  }
  return pixel;
}

// Whether two pixels are the same but for what rounding a blend leaves.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
  return true;
}

// Under a contrast theme (Chromium's emulation of a dark one) the legend
// keeps the map's palette, the map its ground and marks in the system's
// colours, the chosen difference the system's highlight, and a changed
// byte the system's mark.
TEST(ExplorerPage, ContrastThemeKeepsLegendMarksAndChoiceInSight) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring old.raw\ndump changed new.raw");
  // The last difference is a changed file's, whose mark no frame covers:
  // n chooses the first.
  const tToolRun diff = RunCompanion(scratch, "quarnix3-diff", {"--json", "old.raw", "new.raw"});
  const json marked = json::parse(diff.output)["differences"].back();
  ASSERT_EQ(marked["kind"], "changed");
  const std::string pngs[] = {scratch.root() + "/window.png", scratch.root() + "/map.png"};
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("old.raw")), Open(scratch.WorkPath("new.raw"), "#file-b"),
                                                    {{"press", "n"}}, {{"forced_colors", "dark"}},
                                                    {{"system_colours", {"Canvas", "CanvasText", "Highlight", "Mark"}}},
                                                    {{"screenshot", {{"path", pngs[0]}}}},
                                                    {{"screenshot", {{"selector", "#map-a canvas"}, {"path", pngs[1]}}}},
                                                    {{"geometry", "a"}}, {{"texts", "#legend li"}}, {{"box", "#legend li > :first-child"}},
                                                    {{"box", "#difference-list [aria-selected=true]"}}, {{"box", "#hex mark.changed"}}}}});
  ExpectQuiet(run);
  const json& system = run.results[4];
  const std::uint32_t canvas = Pixel(system["Canvas"], 0), text = Pixel(system["CanvasText"], 0);
  ASSERT_NE(canvas, text);
  const tPixels window = ReadPng(pngs[0]), map = ReadPng(pngs[1]);
  const auto Middle = [&](const json& box, double across = 0.5, double down = 0.5) {
    return window.At(static_cast<int>(box["left"].get<double>() * (1 - across) + box["right"].get<double>() * across),
                     static_cast<int>(box["top"].get<double>() * (1 - down) + box["bottom"].get<double>() * down));
  };
  const std::vector<std::string> legend = run.results[8];
  const std::size_t kept = std::find(legend.begin(), legend.end(), "kept") - legend.begin();
  ASSERT_LT(kept, legend.size());
  EXPECT_EQ(Middle(run.results[9][kept]), std::stoul(StateColour(tBlockState::Kept) + 1, nullptr, 16));
  // The changed file's mark below its cell, and the ground beside it.
  const json& g = run.results[7];
  const std::uint32_t position = FilePosition(MapJson(scratch, "old.raw"), marked["name"]);
  const auto [x, top] = CellSpot(g, position);
  const int lane = top + g["cellHeight"].get<int>() + 2;
  EXPECT_EQ(map.At(x, lane), text);
  EXPECT_EQ(map.At(x + 20 * g["cellWidth"].get<int>(), lane), canvas);
  EXPECT_PRED2(Near, Middle(run.results[10][0], 0.98, 0.2), Pixel(system["Highlight"], canvas));
  EXPECT_EQ(Middle(run.results[11][0], 0.5, 0.05), Pixel(system["Mark"], canvas));
}

// While files are dragged over the page, the drop area fills the window.
TEST(ExplorerPage, DropAreaFillsTheWindowWhileFilesAreDragged) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring r.raw");
  const tPageRun run = RunPage(scratch, {{"viewport", {{"width", 1024}, {"height", 700}, {"deviceScaleFactor", 1}}},
                                         {"steps", {{{"drag_over", {scratch.WorkPath("r.raw")}}}, Open(scratch.WorkPath("r.raw")),
                                                    {{"drag_over", {scratch.WorkPath("r.raw")}}}, {{"texts", "#drop-area .zone:not([hidden])"}}}}});
  ExpectQuiet(run);
  const json whole = {{"left", 0}, {"top", 0}, {"right", 1024}, {"bottom", 700}, {"shown", true}};
  EXPECT_EQ(run.results[0], whole);
  EXPECT_EQ(run.results[2], whole);
  EXPECT_EQ(run.results[3], json({"Drop here to open as A", "Drop here to open as B", "Drop reads here to vote them, two or more"}));
}

}  // namespace
