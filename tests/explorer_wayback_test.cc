// The way back in the explorer page, as a person uses it in headless
// Chromium (tests/explorer/page_driver.mjs), held to the programs: a split
// tree dropped or picked beside its dump is listed as quarnix3-diff lists
// it; bytes typed over through the page's keys, and a file dropped on a
// block, save what quarnix3-rebuild writes from a tree holding the same
// edits, and undoing them saves the dump; reads voted report and save what
// quarnix3-merge does; and what the programs refuse is refused in their
// words, writing nothing and leaving what was open as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "explorer_page.h"
#include "fixture_dumps.h"
#include "png_pixels.h"
#include "model/dump_map.h"
#include "text/hex_text.h"
#include "tool_runner.h"

namespace {

using namespace explorer_page;
namespace fs = std::filesystem;
using tBytes = std::vector<std::uint8_t>;

// The lines of `text`, each without its "\n", and with `prefix` (a
// program's name and ": ") taken off where it leads.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix = "") {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line);
  return lines;
}

// What `program` says on standard error, without its name in front and
// its line's end: the words the page must say.
std::string Words(const tToolRun& run, const std::string& program) {
  const std::vector<std::string> lines = Lines(run.error_output, program + ": ");
  EXPECT_EQ(lines.size(), 1u) << run.error_output;
  return lines.empty() ? "" : lines[0];
}

// Splits `dump` in the work folder as quarnix3 does: its tree "_" + dump.
void Split(const tScratch& scratch, const std::string& dump) {
  const tToolRun split = RunTool(scratch, {.arguments = {dump}, .input = "\n", .timeout = 60s});
  ASSERT_EQ(split.exit_status, 0);
  fs::remove(scratch.WorkPath(dump + ".log"));
}

// The kept blocks of the map's JSON, in image order. ChangeTree changes
// the files of the first five.
std::vector<json> KeptBlocks(const json& map) {
  std::vector<json> kept;
  for (const tBlock& at : Blocks(map))
    if (at.block["state"] == "kept") kept.push_back(at.block);
  return kept;
}

json Drop(const std::vector<std::string>& paths, const std::string& on = "body") {
  return {{"drop", paths}, {"on", on}};
}

// A dump split, and its tree changed in every way quarnix3-diff tells: a
// kept block's file changed, one removed, one cut short, a folder (not
// empty, so that a picked folder shows it too) where one was, a header's
// file changed, a file that is no split file's, and one of a number no
// header names.
void ChangeTree(const tScratch& scratch, const json& map) {
  const std::vector<json> kept = KeptBlocks(map);
  ASSERT_GE(kept.size(), 6u);
  const auto file = [&](const json& block) { return scratch.WorkPath("_d.raw/" + Hex4(block["number"])); };
  tBytes changed = ReadBytes(file(kept[1]));
  changed[5] ^= 0x5A;
  changed[900] ^= 0xA5;
  WriteBytes(file(kept[1]), changed);
  fs::remove(file(kept[2]));
  fs::resize_file(file(kept[3]), 1000);
  fs::remove(file(kept[4]));
  fs::create_directory(file(kept[4]));
  WriteFile(file(kept[4]) + "/inside.bin", "x");
  tBytes header = ReadBytes(scratch.WorkPath("_d.raw/_00040000"));
  header[2] ^= 0x01;
  WriteBytes(scratch.WorkPath("_d.raw/_00040000"), header);
  WriteFile(scratch.WorkPath("_d.raw/notes.txt"), "kept beside the tree");
  WriteBytes(scratch.WorkPath("_d.raw/7FFF"), tBytes(1024, 7));
}

// The steps that read what the page says of the tree: its differences,
// the notes on its files, and the marks below A's cells.
json LookAtTree(const std::string& png) {
  return {{{"options", "#difference-list"}}, {{"options", "#tree-notes"}}, {{"geometry", "a"}},
          {{"screenshot", {{"selector", "#map-a canvas"}, {"path", png}}}}};
}

// A split tree dropped beside its dump, and then picked with the folder
// button: the page lists what quarnix3-diff DUMP TREE does, in its words
// and order, with its notes; A's map marks the blocks whose files differ
// (a solid bar where the file changed, an open one where the tree lacks
// it), as quarnix3-diff --json names them; choosing a changed file shows
// the dump's block beside the tree's file with the differing bytes
// marked.
TEST(ExplorerWayBack, TreeIsListedAsTheDiffListsIt) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring d.raw");
  Split(scratch, "d.raw");
  const json map = MapJson(scratch, "d.raw");
  ChangeTree(scratch, map);
  const tToolRun diff = RunCompanion(scratch, "quarnix3-diff", {"d.raw", "_d.raw"});
  const tToolRun json_diff = RunCompanion(scratch, "quarnix3-diff", {"--json", "d.raw", "_d.raw"});
  ASSERT_EQ(diff.exit_status, 1) << diff.error_output;
  const json differences = json::parse(json_diff.output)["differences"];
  const std::string pngs[] = {scratch.root() + "/dropped.png", scratch.root() + "/picked.png"};
  const std::vector<std::string> rows = Lines(diff.output);
  const std::string name = Hex4(KeptBlocks(map)[1]["number"]);
  const auto changed = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) { return row.rfind("changed " + name, 0) == 0; });
  ASSERT_NE(changed, rows.end());
  json steps = {Open(scratch.WorkPath("d.raw")), Open(scratch.WorkPath("_d.raw"), "#tree-folder")};
  for (const json& step : LookAtTree(pngs[0])) steps.push_back(step);
  steps.push_back(Drop({scratch.WorkPath("_d.raw")}));
  for (const json& step : LookAtTree(pngs[1])) steps.push_back(step);
  steps.push_back({{"focus", "#difference-list"}});
  steps.push_back({{"press", "Home"}});
  steps.push_back({{"press", "ArrowDown"}, {"count", changed - rows.begin()}});
  steps.push_back({{"hex", true}});
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  tMarks marked;
  for (const json& difference : differences)
    if (difference["kind"] != "only_in_b")
      marked[FilePosition(map, difference["name"])] = difference["kind"] == "changed" ? "changed" : "only here";
  for (const std::size_t at : {std::size_t{2}, std::size_t{7}}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(run.results[at], json(rows));
    EXPECT_EQ(run.results[at + 1], json(Lines(diff.error_output, "quarnix3-diff: ")));
    EXPECT_EQ(MarksShown(ReadPng(pngs[at == 2 ? 0 : 1]), run.results[at + 2], map["units"].size() * 256), marked);
  }
  const std::uint32_t offset = FilePosition(map, name) * 1024;
  const tBytes dump = ReadBytes(scratch.WorkPath("d.raw")), file = ReadBytes(scratch.WorkPath("_d.raw/" + name));
  const json& view = run.results[14];
  EXPECT_EQ(HexSide(view, 0).bytes, Slice(dump, offset, 1024));
  EXPECT_EQ(HexSide(view, 1).bytes, file);
  EXPECT_EQ(HexSide(view, 1).marked, Offsets(Differing(Slice(dump, offset, 1024), file)));
  EXPECT_EQ(view["sides"][1]["title"], "B: _d.raw/" + name);
}

// Where the browser says it runs on Windows, a tree's names match in other
// letters, as the programs' names do there: a changed file named in small
// letters is its block's, and the list is that of the tree before it was
// renamed.
TEST(ExplorerWayBack, TreeNamesMatchInOtherLettersOnWindows) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring d.raw");
  Split(scratch, "d.raw");
  tBytes changed = ReadBytes(scratch.WorkPath("_d.raw/01A7"));
  changed[17] ^= 0x5A;
  WriteBytes(scratch.WorkPath("_d.raw/01A7"), changed);
  WriteFile(scratch.WorkPath("_d.raw/notes.txt"), "kept beside the tree");
  const tToolRun before = RunCompanion(scratch, "quarnix3-diff", {"d.raw", "_d.raw"});
  ASSERT_EQ(before.output, "changed 01A7: bytes 0011-0011\n");
  fs::rename(scratch.WorkPath("_d.raw/01A7"), scratch.WorkPath("_d.raw/01a7"));
  const tPageRun run = RunPage(scratch, {{"platform", "Win32"},
                                         {"steps", {Open(scratch.WorkPath("d.raw")), Drop({scratch.WorkPath("_d.raw")}),
                                                    {{"options", "#difference-list"}}, {{"options", "#tree-notes"}},
                                                    {{"text", "#tree-heading"}}}}});
  ExpectQuiet(run);
  EXPECT_EQ(run.results[2], json(Lines(before.output)));
  EXPECT_EQ(run.results[3], json(Lines(before.error_output, "quarnix3-diff: ")));
  const auto entries = std::distance(fs::directory_iterator(scratch.WorkPath("_d.raw")), fs::directory_iterator());
  EXPECT_EQ(run.results[4], "B: split tree _d.raw/, " + std::to_string(entries) +
                                " entries; names match in other letters, as on Windows");
}

// An edit as the test makes it through the page's keys: the byte gone to,
// the keys typed there (hex digits, or one character after Ctrl+Right in
// the ASCII column), and the byte it leaves.
struct tTypedEdit {
  std::uint32_t offset;
  std::uint8_t value;
  bool ascii;
};

// The steps that make `edits` through the page's keys: go to each byte's
// offset ("0x..." in the offset field, whose Enter puts the focus in the
// bytes), then type over it; and how many edits the page makes of them,
// one a hex digit or a character.
std::pair<json, std::size_t> Typed(const std::vector<tTypedEdit>& edits) {
  json steps = json::array();
  std::size_t count = 0;
  for (const tTypedEdit& edit : edits) {
    steps.push_back({{"type", {{"selector", "#offset"}, {"text", "0x" + Hex8(edit.offset)}}}});
    if (edit.ascii) {
      steps.push_back({{"chord", {"Control", "ArrowRight"}}});
      steps.push_back({{"keys", {std::string(1, static_cast<char>(edit.value))}}});
      steps.push_back({{"chord", {"Control", "ArrowLeft"}}});
      count += 1;
    } else {
      const std::string digits = HexAtLeast(edit.value, 2);
      steps.push_back({{"keys", {digits.substr(0, 1), std::string(1, static_cast<char>(std::tolower(digits[1])))}}});
      count += 2;
    }
  }
  return {steps, count};
}

// "changed 01A7: bytes 0005-0005, 0100-0103", as quarnix3-diff words a
// file of `name` whose bytes `before` became `after`.
std::string ChangedLine(const std::string& name, const tBytes& before, const tBytes& after) {
  std::string line = "changed " + name + ": bytes ";
  for (const auto& [first, last] : Differing(before, after))
    line += (line.back() == ' ' ? "" : ", ") + HexAtLeast(first, 4) + "-" + HexAtLeast(last, 4);
  return line;
}

// A deterministic sequence of numbers, so that a failure shows again.
struct tRandom {
  std::uint32_t seed = 12345;
  std::uint32_t operator()(std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % n;
  }
};

// The test's own rebuild of `edits`: the split tree copied to `tree` with
// each edit in the file that holds its byte (a kept block's, or its
// header's), and a superseded block's edits in EDITS' NNNN@OOOOOOOO file
// of that block, as the design notes' mapping gives them; what
// quarnix3-rebuild --tree --blocks then writes, and its report.
tToolRun RebuildWith(const tScratch& scratch, const json& map, const std::vector<tTypedEdit>& edits) {
  fs::remove_all(scratch.WorkPath("exp"));
  fs::create_directories(scratch.WorkPath("exp/edits"));
  fs::copy(scratch.WorkPath("_d.raw"), scratch.WorkPath("exp/_d.raw"));
  const tBytes dump = ReadBytes(scratch.WorkPath("d.raw"));
  for (const tTypedEdit& edit : edits) {
    const tBlock at = Blocks(map)[edit.offset / 1024];
    const std::uint32_t start = at.block["offset"];
    const std::string state = at.block["state"];
    const std::string path = state == "header" ? "exp/_d.raw/_" + Hex8(start)
                             : state == "kept" ? "exp/_d.raw/" + Hex4(at.block["number"])
                                               : "exp/edits/" + Hex4(at.block["number"]) + "@" + Hex8(start);
    tBytes bytes = fs::exists(scratch.WorkPath(path)) ? ReadBytes(scratch.WorkPath(path)) : Slice(dump, start, 1024);
    bytes[edit.offset - start] = edit.value;
    WriteBytes(scratch.WorkPath(path), bytes);
  }
  return RunCompanion(scratch, "quarnix3-rebuild", {"--tree", "exp/_d.raw", "--blocks", "exp/edits", "-o", "exp/out.raw", "d.raw"});
}

// Random bytes typed over kept blocks (one in the ASCII column), over a
// superseded block and a header's entry, through the page's keys, with
// the split tree open: the list of edits gives each block and where it
// changed in the diff's words, the page asks before it is left, and the
// saved dump is byte for byte what quarnix3-rebuild writes from a tree
// holding the same edits, with its report; the changed blocks are offered
// under the split's names. A header's edit that gives a free block a
// number makes it kept on the map at once. Undoing every edit saves the
// dump itself, and the page no longer asks before it is left; redoing them
// saves the first save again.
TEST(ExplorerWayBack, EditsTypedSaveWhatTheRebuildWrites) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring d.raw");
  Split(scratch, "d.raw");
  const json map = MapJson(scratch, "d.raw");
  const tBytes dump = ReadBytes(scratch.WorkPath("d.raw"));
  std::vector<std::uint32_t> kept, superseded, free;
  for (const tBlock& at : Blocks(map)) {
    const std::string state = at.block["state"];
    (state == "kept" ? kept : state == "superseded" ? superseded : state == "free" ? free : kept).push_back(at.block["offset"]);
    if (state != "kept" && state != "superseded" && state != "free") kept.pop_back();
  }
  ASSERT_FALSE(superseded.empty());
  ASSERT_FALSE(free.empty());
  tRandom random;
  std::vector<tTypedEdit> edits;
  for (int k = 0; k < 4; ++k) edits.push_back({kept[random(kept.size())] + random(1024), static_cast<std::uint8_t>(random(256)), false});
  edits.push_back({kept[random(kept.size())] + random(1024), 'Q', true});
  edits.push_back({superseded[0] + random(1024), static_cast<std::uint8_t>(random(256)), false});
  edits.push_back({0x40000 + 4 * (kept[0] % 0x40000 / 1024) + 2, static_cast<std::uint8_t>(random(256)), false});
  // The first free block of unit 0, named 1234 by its header's entry.
  const std::uint32_t renamed = free[0];
  ASSERT_LT(renamed, 0x40000u);
  edits.push_back({4 * (renamed / 1024), 0x34, false});
  edits.push_back({4 * (renamed / 1024) + 1, 0x12, false});
  const auto [typed, count] = Typed(edits);
  const std::string png = scratch.root() + "/map.png";
  json steps = {Open(scratch.WorkPath("d.raw")), Drop({scratch.WorkPath("_d.raw")}), {{"leaving", true}}};
  for (const json& step : typed) steps.push_back(step);
  for (const json& step : json::array({{{"type", {{"selector", "#offset"}, {"text", Hex8(renamed)}}}}, {{"facts", true}},
                                       {{"geometry", "a"}}, {{"screenshot", {{"selector", "#map-a canvas"}, {"path", png}}}},
                                       {{"options", "#edit-list"}}, {{"leaving", true}}, {{"save", "#save-dump"}},
                                       {{"text", "#saved-report"}}, {{"options", "#saved-list"}}, {{"leaving", true}},
                                       {{"focus", "#saved-list"}}, {{"press", "End"}}, {{"save", "#save-changed"}},
                                       {{"focus", "#hex"}}, {{"chord", {"Control", "z"}}, {"count", count}},
                                       {{"options", "#edit-list"}}, {{"leaving", true}}, {{"save", "#save-dump"}}, {{"text", "#saved-report"}},
                                       {{"chord", {"Control", "y"}}, {"count", count}}, {{"save", "#save-dump"}}}))
    steps.push_back(step);
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  const std::size_t at = 3 + typed.size();
  const auto result = [&](std::size_t k) -> const json& { return run.results[at + k]; };
  EXPECT_EQ(run.results[2], false);
  EXPECT_EQ(result(1)["State"], "kept: the last block of number 1234, which the split's file holds");
  const auto [x, top] = CellSpot(result(2), renamed / 1024);
  EXPECT_EQ(ReadPng(png).At(x, top + result(2)["cellHeight"].get<int>() / 2), 0x009E73u);  // kept, in the map's palette
  tBytes edited = dump;
  for (const tTypedEdit& edit : edits) edited[edit.offset] = edit.value;
  json lines = json::array();
  for (std::uint32_t start = 0; start < dump.size(); start += 1024) {
    if (std::equal(dump.begin() + start, dump.begin() + start + 1024, edited.begin() + start)) continue;
    const json block = Blocks(map)[start / 1024].block;
    const std::string name = block["state"] == "header" ? "_" + Hex8(start)
                             : block["state"] == "kept" ? Hex4(block["number"]) : Hex4(block["number"]) + "@" + Hex8(start);
    lines.push_back(ChangedLine(name, Slice(dump, start, 1024), Slice(edited, start, 1024)));
  }
  EXPECT_EQ(result(4), lines);
  EXPECT_EQ(result(5), true);
  const tToolRun rebuilt = RebuildWith(scratch, map, edits);
  ASSERT_EQ(rebuilt.exit_status, 0) << rebuilt.error_output;
  EXPECT_EQ(result(6)["name"], "d-rebuilt.raw");
  EXPECT_EQ(ReadBytes(result(6)["path"]), ReadBytes(scratch.WorkPath("exp/out.raw")));
  EXPECT_EQ(result(7).get<std::string>() + "\n", rebuilt.output);
  std::vector<std::string> offered = Lines(rebuilt.output);
  offered.pop_back();
  EXPECT_EQ(result(8), json(offered));
  EXPECT_EQ(result(9), false);
  const std::string last = offered.back();
  const std::uint32_t last_offset = std::stoul(last.substr(last.size() - 8), nullptr, 16);
  EXPECT_EQ(result(12)["name"], last.substr(0, last.find(' ')));
  EXPECT_EQ(Base64(result(12)["bytes"]), Slice(ReadBytes(scratch.WorkPath("exp/out.raw")), last_offset, 1024));
  EXPECT_EQ(result(15), json::array());
  EXPECT_EQ(result(16), false);  // every edit undone after a save: A is its file again
  EXPECT_EQ(ReadBytes(result(17)["path"]), dump);
  EXPECT_EQ(result(18), "0 blocks differ from d.raw");
  EXPECT_EQ(ReadBytes(result(20)["path"]), ReadBytes(scratch.WorkPath("exp/out.raw")));
}

// The text of a refusal after its path: "wrong length: ..." of
// "_d.raw/0040: wrong length: ...".
std::string AfterPath(const std::string& refusal) { return refusal.substr(refusal.find(": ") + 2); }

// A file dropped on a kept block, and one given with the block's file
// button to a superseded one, save what quarnix3-rebuild writes with them
// as the tree's file and a --blocks file; a file of the wrong size is
// refused in the rebuild's words, and nothing of it is kept.
TEST(ExplorerWayBack, FileGivenToABlockSavesWhatTheRebuildWrites) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  MakeFixture(scratch, "dump recurring d.raw");
  Split(scratch, "d.raw");
  const json map = MapJson(scratch, "d.raw");
  const json kept = KeptBlocks(map)[1];
  const std::vector<tBlock> blocks = Blocks(map);
  const tBlock superseded = *std::find_if(blocks.begin(), blocks.end(), [](const tBlock& at) { return at.block["state"] == "superseded"; });
  const std::string kept_name = Hex4(kept["number"]);
  const std::uint32_t superseded_offset = superseded.block["offset"];
  tBytes dropped = ReadBytes(scratch.WorkPath("_d.raw/" + kept_name)), given = Slice(ReadBytes(scratch.WorkPath("d.raw")), superseded_offset, 1024);
  std::fill(dropped.begin() + 10, dropped.begin() + 20, 0x5A);
  std::fill(given.begin() + 100, given.begin() + 103, 0xA5);
  WriteBytes(scratch.WorkPath("block.bin"), dropped);
  WriteBytes(scratch.WorkPath("given.bin"), given);
  WriteBytes(scratch.WorkPath("short.bin"), tBytes(1000, 1));
  const std::string zone = "#drop-area .zone[data-drop=block]";
  const tPageRun run = RunPage(scratch, {{"steps", {Open(scratch.WorkPath("d.raw")), Drop({scratch.WorkPath("_d.raw")}),
                                                    {{"type", {{"selector", "#offset"}, {"text", Hex8(kept["offset"])}}}},
                                                    Drop({scratch.WorkPath("block.bin")}, zone), Drop({scratch.WorkPath("short.bin")}, zone),
                                                    {{"text", "#messages"}}, {{"options", "#edit-list"}},
                                                    {{"type", {{"selector", "#offset"}, {"text", Hex8(superseded_offset)}}}},
                                                    Open(scratch.WorkPath("given.bin"), "#block-file"), {{"save", "#save-dump"}},
                                                    {{"text", "#saved-report"}}}}});
  ExpectQuiet(run);
  fs::create_directories(scratch.WorkPath("exp/edits"));
  fs::copy(scratch.WorkPath("_d.raw"), scratch.WorkPath("exp/_d.raw"));
  WriteBytes(scratch.WorkPath("exp/_d.raw/" + kept_name), tBytes(1000, 1));
  const tToolRun refused = RunCompanion(scratch, "quarnix3-rebuild", {"--tree", "exp/_d.raw", "-o", "exp/out.raw", "d.raw"});
  EXPECT_EQ(run.results[5], "short.bin: " + AfterPath(Words(refused, "quarnix3-rebuild")));
  EXPECT_EQ(run.results[6], json({ChangedLine(kept_name, ReadBytes(scratch.WorkPath("_d.raw/" + kept_name)), dropped)}));
  WriteBytes(scratch.WorkPath("exp/_d.raw/" + kept_name), dropped);
  WriteBytes(scratch.WorkPath("exp/edits/" + Hex4(superseded.block["number"]) + "@" + Hex8(superseded_offset)), given);
  const tToolRun rebuilt = RunCompanion(scratch, "quarnix3-rebuild", {"--tree", "exp/_d.raw", "--blocks", "exp/edits", "-o", "exp/out.raw", "d.raw"});
  ASSERT_EQ(rebuilt.exit_status, 0) << rebuilt.error_output;
  EXPECT_EQ(ReadBytes(run.results[9]["path"]), ReadBytes(scratch.WorkPath("exp/out.raw")));
  EXPECT_EQ(run.results[10].get<std::string>() + "\n", rebuilt.output);
}

// Three reads of one dump, with bits flipped at places of their own:
// two damaged at different places, and a third whose flips meet the
// first's at one byte, which then has three values.
struct tReads {
  tBytes dump;
  std::vector<std::string> names = {"r1.raw", "r2.raw", "r3.raw", "r4.raw"};
};
tReads WriteReads(const tScratch& scratch) {
  MakeFixture(scratch, "dump recurring r1.raw");
  tReads reads{ReadBytes(scratch.WorkPath("r1.raw"))};
  const auto damaged = [&](std::uint32_t first, std::uint32_t stride, std::uint8_t flip) {
    tBytes read = reads.dump;
    for (std::uint32_t at = first; at < read.size(); at += stride) read[at] ^= flip;
    return read;
  };
  tBytes second = damaged(4, 40961, 0x10), third = damaged(8, 65537, 0x01);
  WriteBytes(scratch.WorkPath("r2.raw"), second);
  WriteBytes(scratch.WorkPath("r4.raw"), third);
  third[4 + 40961] ^= 0x20;  // r2 flipped it too, another way
  WriteBytes(scratch.WorkPath("r3.raw"), third);
  return reads;
}

// What quarnix3-merge makes of `names`, with read `prefer` (or none)
// preferred, into OUT "r1-merged.raw": its report's lines, its JSON, its
// words on standard error, and OUT's bytes (none where it wrote none).
struct tMerged {
  std::vector<std::string> lines;
  json facts;
  std::string words;
  tBytes out;
};
tMerged Merge(const tScratch& scratch, const std::vector<std::string>& names, int prefer = 0) {
  std::vector<std::string> options = {"-o", "r1-merged.raw"};
  if (prefer) options.insert(options.begin(), {"--prefer", std::to_string(prefer)});
  std::vector<std::string> json_options = options;
  json_options.insert(json_options.begin(), "--json");
  tMerged merged;
  fs::remove(scratch.WorkPath("r1-merged.raw"));
  std::vector<std::string> arguments = json_options;
  arguments.insert(arguments.end(), names.begin(), names.end());
  const tToolRun json_run = RunCompanion(scratch, "quarnix3-merge", arguments);
  merged.facts = json::parse(json_run.output);
  fs::remove(scratch.WorkPath("r1-merged.raw"));
  arguments = options;
  arguments.insert(arguments.end(), names.begin(), names.end());
  const tToolRun run = RunCompanion(scratch, "quarnix3-merge", arguments);
  merged.lines = Lines(run.output);
  merged.words = run.error_output.empty() ? "" : Words(run, "quarnix3-merge");
  if (fs::exists(scratch.WorkPath("r1-merged.raw"))) merged.out = ReadBytes(scratch.WorkPath("r1-merged.raw"));
  fs::remove(scratch.WorkPath("r1-merged.raw"));
  return merged;
}

// The steps that read what the page says of a vote: its findings (the
// merge's lines but the summary), the summary, and the marks below A's
// cells.
json LookAtVote(const std::string& png) {
  return {{{"options", "#vote-list"}}, {{"text", "#vote-summary"}}, {{"geometry", "a"}},
          {{"screenshot", {{"selector", "#map-a canvas"}, {"path", png}}}}};
}

void ExpectVoteShown(const tPageRun& run, std::size_t at, const std::string& png, const tMerged& merged) {
  std::vector<std::string> findings = merged.lines;
  const std::string summary = findings.back();
  findings.pop_back();
  EXPECT_EQ(run.results[at], json(findings));
  EXPECT_EQ(run.results[at + 1], summary);
  tMarks marked;
  for (const json& block : merged.facts["differing"])
    marked[block["offset"].get<std::uint32_t>() / 1024] = block["no_majority"].empty() ? "changed" : "1100";
  EXPECT_EQ(MarksShown(ReadPng(png), run.results[at + 2], (merged.facts["blocks"].get<std::size_t>() + 255) / 256 * 256), marked);
}

// Every offset of `ranges` as quarnix3-merge's JSON gives them.
std::vector<std::uint32_t> JsonOffsets(const json& ranges) {
  tRanges pairs;
  for (const json& range : ranges) pairs.emplace_back(range[0], range[1]);
  return Offsets(pairs);
}

// Reads voted in the page, held to quarnix3-merge: three with a byte of
// three values (the report and the map's marks as the merge's, its block's
// reads side by side with each read's outvoted bytes and the bytes
// without a majority marked; nothing saved, in the merge's words, until a
// read is chosen for them, then its OUT), three damaged at different
// places (its OUT, the vote shown left as it was by a vote refused), and
// two picked with the reads button, with a read chosen.
TEST(ExplorerWayBack, VoteReportsAndSavesWhatTheMergeDoes) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  const tReads reads = WriteReads(scratch);
  WriteBytes(scratch.WorkPath("short.raw"), Slice(reads.dump, 0, reads.dump.size() - 1024));
  const auto Path = [&](const std::string& name) { return scratch.WorkPath(name); };
  const tMerged unresolved = Merge(scratch, {"r1.raw", "r2.raw", "r3.raw"}), preferred = Merge(scratch, {"r1.raw", "r2.raw", "r3.raw"}, 2);
  const tMerged apart = Merge(scratch, {"r1.raw", "r2.raw", "r4.raw"}), two = Merge(scratch, {"r2.raw", "r4.raw"}, 1);
  const tToolRun lengths = RunCompanion(scratch, "quarnix3-merge", {"-o", "r1-merged.raw", "r1.raw", "short.raw", "r2.raw"});
  const json no_majority = *std::find_if(unresolved.facts["differing"].begin(), unresolved.facts["differing"].end(),
                                         [](const json& block) { return !block["no_majority"].empty(); });
  const std::string row = Hex8(no_majority["offset"]) + ":";
  const auto chosen = std::find_if(unresolved.lines.begin(), unresolved.lines.end(), [&](const std::string& line) { return line.rfind(row, 0) == 0; });
  const std::string pngs[] = {scratch.root() + "/1.png", scratch.root() + "/2.png", scratch.root() + "/3.png"};
  json steps = json::array({Drop({Path("r1.raw"), Path("r2.raw"), Path("r3.raw")})});
  for (const json& step : LookAtVote(pngs[0])) steps.push_back(step);
  for (const json& step : json::array({{{"focus", "#vote-list"}}, {{"press", "Home"}}, {{"press", "ArrowDown"}, {"count", chosen - unresolved.lines.begin()}},
                                       {{"hex", true}}, {{"attempt", "#save-merged"}}, {{"text", "#messages"}},
                                       {{"select", {{"selector", "#prefer"}, {"value", "2"}}}}, {{"options", "#vote-list"}},
                                       {{"save", "#save-merged"}}, Drop({Path("r1.raw"), Path("r2.raw"), Path("r4.raw")})}))
    steps.push_back(step);
  for (const json& step : LookAtVote(pngs[1])) steps.push_back(step);
  steps.push_back(Drop({Path("r1.raw"), Path("short.raw"), Path("r2.raw")}));
  steps.push_back({{"text", "#messages"}});
  steps.push_back({{"options", "#vote-list"}});
  steps.push_back({{"save", "#save-merged"}});
  steps.push_back({{"open", {Path("r2.raw"), Path("r4.raw")}}, {"input", "#reads"}});
  steps.push_back({{"select", {{"selector", "#prefer"}, {"value", "1"}}}});
  steps.push_back({{"save", "#save-merged"}});
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  ExpectVoteShown(run, 1, pngs[0], unresolved);
  const json& view = run.results[8];
  const tBytes sides[] = {reads.dump, ReadBytes(Path("r2.raw")), ReadBytes(Path("r3.raw"))};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const json& side = view["sides"][k];
    EXPECT_EQ(side["bytes"], json(Slice(sides[k], no_majority["offset"], 1024)));
    std::vector<std::uint32_t> outvoted;
    for (const json& read : no_majority["outvoted"])
      if (read["read"] == k + 1) outvoted = JsonOffsets(read["bytes"]);
    EXPECT_EQ(side["changed"], json(outvoted));
    EXPECT_EQ(side["unsure"], json(JsonOffsets(no_majority["no_majority"])));
  }
  EXPECT_EQ(run.results[9], 0);
  EXPECT_EQ(run.results[10], unresolved.words);
  EXPECT_EQ(run.results[12], json(std::vector<std::string>(preferred.lines.begin(), preferred.lines.end() - 1)));
  EXPECT_EQ(run.results[13]["name"], "r1-merged.raw");
  EXPECT_EQ(ReadBytes(run.results[13]["path"]), preferred.out);
  ExpectVoteShown(run, 15, pngs[1], apart);
  EXPECT_EQ(run.results[20], Words(lengths, "quarnix3-merge"));
  EXPECT_EQ(run.results[21], run.results[15]);
  EXPECT_EQ(ReadBytes(run.results[22]["path"]), apart.out);
  EXPECT_EQ(ReadBytes(run.results[25]["path"]), two.out);
  EXPECT_FALSE(apart.out.empty());
  EXPECT_FALSE(two.out.empty());
}

// Each refusal writes nothing and leaves what was open as it was, A's
// caption and its selected block's facts: reads of unequal lengths, one in
// the BEBE form and one file given twice are refused in the merge's words;
// three reads the memory cannot hold beside A, before they are read; a
// save of a tree whose file is cut short, in the rebuild's words; and
// while A holds edits not saved, another dump or a vote that would take
// its place, the edits kept.
TEST(ExplorerWayBack, RefusalsWriteNothingAndLeaveWhatWasOpen) {
  SKIP_OR_FAIL_WITHOUT_BROWSER();
  tScratch scratch;
  const tReads reads = WriteReads(scratch);
  tBytes bebe = reads.dump;
  bebe[0] = 0xBA;
  bebe[1] = 0xBE;
  WriteBytes(scratch.WorkPath("bebe.raw"), bebe);
  WriteBytes(scratch.WorkPath("short.raw"), Slice(reads.dump, 0, reads.dump.size() - 1024));
  for (const char* big : {"big1.raw", "big2.raw", "big3.raw"}) {
    WriteZeros(scratch.WorkPath(big), 0x7FFFFFFF);
    fs::last_write_time(scratch.WorkPath(big), fs::last_write_time(scratch.WorkPath(big)) + std::chrono::seconds(big[3] - '0'));
  }
  // A file dropped twice reaches the page under another name, as a link
  // to it reaches the merge.
  fs::create_hard_link(scratch.WorkPath("r1.raw"), scratch.WorkPath("r1 (1).raw"));
  Split(scratch, "r1.raw");
  const json map = MapJson(scratch, "r1.raw");
  fs::resize_file(scratch.WorkPath("_r1.raw/" + Hex4(KeptBlocks(map)[1]["number"])), 1000);
  const auto Path = [&](const std::string& name) { return scratch.WorkPath(name); };
  const json look = {{{"text", "#messages"}}, {{"text", "#map-a figcaption"}}, {{"facts", true}}};
  json steps = {Open(Path("r1.raw")), {{"type", {{"selector", "#offset"}, {"text", Hex8(KeptBlocks(map)[2]["offset"])}}}}};
  for (const json& step : look) steps.push_back(step);
  for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
           {"r1.raw", "short.raw", "r2.raw"}, {"r1.raw", "r2.raw", "bebe.raw"}, {"r1.raw", "r2.raw", "r1.raw"}, {"big1.raw", "big2.raw", "big3.raw"}}) {
    json paths = json::array();
    for (const std::string& name : names) paths.push_back(Path(name));
    steps.push_back({{"drop", paths}, {"on", "body"}});
    for (const json& step : look) steps.push_back(step);
  }
  steps.push_back(Drop({Path("_r1.raw")}));
  steps.push_back({{"attempt", "#save-dump"}});
  for (const json& step : look) steps.push_back(step);
  steps.push_back({{"focus", "#hex"}});
  steps.push_back({{"keys", {"5", "a"}}});
  steps.push_back({{"options", "#edit-list"}});
  steps.push_back(Open(Path("r2.raw")));
  for (const json& step : look) steps.push_back(step);
  steps.push_back(Drop({Path("r1.raw"), Path("r2.raw"), Path("r3.raw")}));
  for (const json& step : look) steps.push_back(step);
  steps.push_back({{"options", "#edit-list"}});
  const tPageRun run = RunPage(scratch, {{"steps", steps}});
  ExpectQuiet(run);
  const auto MergeWords = [&](std::vector<std::string> names) {
    names.insert(names.begin(), {"-o", "out.raw"});
    return Words(RunCompanion(scratch, "quarnix3-merge", names), "quarnix3-merge");
  };
  const std::string refusals[] = {
      MergeWords({"r1.raw", "short.raw", "r2.raw"}), MergeWords({"r1.raw", "r2.raw", "bebe.raw"}),
      MergeWords({"r1.raw", "r2.raw", "r1 (1).raw"}),
      "big1.raw, big2.raw, big3.raw: Out of memory: the page's memory holds 4 GiB, too little for 3 reads beside r1.raw",
      Words(RunCompanion(scratch, "quarnix3-rebuild", {"--tree", "_r1.raw", "-o", "out.raw", "r1.raw"}), "quarnix3-rebuild"),
      "r2.raw: not opened: A holds edits of r1.raw that are not saved; save the dump, or undo them, first.",
      "r1.raw: not opened: A holds edits of r1.raw that are not saved; save the dump, or undo them, first."};
  const std::size_t shown[] = {6, 10, 14, 18, 23, 30, 34};
  const std::string caption = run.results[3];
  EXPECT_EQ(caption, ExpectedCaption(scratch, "r1.raw"));
  for (std::size_t k = 0; k < std::size(shown); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(run.results[shown[k]], refusals[k]);
    EXPECT_EQ(run.results[shown[k] + 1], caption);
    EXPECT_EQ(run.results[shown[k] + 2], run.results[4]);
  }
  EXPECT_EQ(run.results[22], 0);
  EXPECT_EQ(run.results[28].size(), 1u);
  EXPECT_EQ(run.results[37], run.results[28]);
  EXPECT_FALSE(fs::exists(Path("out.raw")));
}

}  // namespace
