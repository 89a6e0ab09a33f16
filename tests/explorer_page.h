#pragma once

// What the explorer page's tests share: the browser they drive, the page
// driver's run of a plan (tests/explorer/page_driver.mjs) and what every
// run must leave (no console message, no page error, no request), and
// the programs' answers the page is held to.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "png_pixels.h"
#include "text/hex_text.h"
#include "tool_runner.h"

namespace explorer_page {

using json = nlohmann::json;
using namespace std::chrono_literals;
using tFacts = std::map<std::string, std::string>;

// The browser the tests drive: QUARNIX3_BROWSER, else chromium on PATH;
// "" when there is none.
inline std::string BrowserPath() {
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

inline tPageRun RunPage(const tScratch& scratch, json plan) {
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
inline void ExpectQuiet(const tPageRun& run) {
  EXPECT_EQ(run.console, json::array());
  EXPECT_EQ(run.errors, json::array());
  json asked = json::array();
  for (const std::string address : run.requests) asked.push_back(address.substr(0, address.find('#')));
  EXPECT_EQ(asked, json::array({run.page}));
}

inline std::string Hex8(std::uint32_t value) { return DWordToHex(value); }
inline std::string Hex4(std::uint32_t value) { return WordToHex(static_cast<std::uint16_t>(value)); }
// A count as the page gives it: hex of at least `digits` digits, and the
// decimal beside it from 10 on: "1A (26)", "07".
inline std::string Counted(std::uint32_t value, int digits) {
  const std::string hex = HexAtLeast(value, digits);
  return value < 10 ? hex : hex + " (" + std::to_string(value) + ")";
}

inline json MapJson(const tScratch& scratch, const std::string& dump) {
  const tToolRun run = RunCompanion(scratch, "quarnix3-map", {"--json", dump});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  return json::parse(run.output);
}

// Every block of the map's JSON in image order, with its unit.
struct tBlock {
  json unit, block;
};
inline std::vector<tBlock> Blocks(const json& map) {
  std::vector<tBlock> blocks;
  for (const json& unit : map["units"])
    for (const json& block : unit["blocks"]) blocks.push_back({unit, block});
  return blocks;
}

// The bytes one side of the hex view shows, and the offsets it marks as
// changed: in its hex and in its ASCII alike.
struct tHexShown {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> marked;
};
inline tHexShown HexSide(const json& view, std::size_t side) {
  const json& shown = view["sides"][side];
  EXPECT_EQ(shown["changedText"], shown["changed"]);
  return {shown["bytes"].get<std::vector<std::uint8_t>>(), shown["changed"].get<std::vector<std::uint32_t>>()};
}

inline std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t length) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
          bytes.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

// Where two byte strings differ, as "0010-003F, 0200-0203", worked out
// here from the bytes.
using tRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
inline tRanges Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  tRanges ranges;
  for (std::uint32_t at = 0; at < std::max(a.size(), b.size()); ++at) {
    const bool differs = at >= a.size() || at >= b.size() || a[at] != b[at];
    if (!differs) continue;
    if (!ranges.empty() && ranges.back().second + 1 == at) ranges.back().second = at;
    else ranges.emplace_back(at, at);
  }
  return ranges;
}
inline std::vector<std::uint32_t> Offsets(const tRanges& ranges) {
  std::vector<std::uint32_t> offsets;
  for (const auto& [first, last] : ranges)
    for (std::uint32_t at = first; at <= last; ++at) offsets.push_back(at);
  return offsets;
}

inline json Open(const std::string& path, const std::string& input = "#file-a") {
  return {{"open", {path}}, {"input", input}};
}

inline std::vector<std::uint8_t> Base64(const std::string& text) {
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

// What quarnix3-map says of `dump` on standard error, without its name in
// front: the words the page must say.
inline std::string MapRefusal(const tScratch& scratch, const std::string& dump) {
  const tToolRun run = RunCompanion(scratch, "quarnix3-map", {dump});
  EXPECT_EQ(run.exit_status, 1);
  const std::string prefix = "quarnix3-map: ";
  EXPECT_EQ(run.error_output.substr(0, prefix.size()), prefix);
  return run.error_output.substr(prefix.size(), run.error_output.size() - prefix.size() - 1);
}

// What the page's caption of dump A should say, from quarnix3-map's text
// report: "A: x.raw: 00000001 bytes (1), 1 unit; the split writes 1 file
// (0 numbers); 0 superseded", a count of 1 with its noun in the singular.
inline std::string ExpectedCaption(const tScratch& scratch, const std::string& dump) {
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

// The position of the block whose bytes the split file `name` holds, as
// the map gives it.
inline std::uint32_t FilePosition(const json& map, const std::string& name) {
  for (const tBlock& at : Blocks(map)) {
    if (at.block["state"] == "header" && "_" + Hex8(at.block["offset"]) == name) return at.block["offset"].get<std::uint32_t>() / 1024;
    if (at.block["state"] == "kept" && Hex4(at.block["number"]) == name) return at.block["offset"].get<std::uint32_t>() / 1024;
  }
  throw std::logic_error("no file " + name);
}

// Where block `position` lies on a map's canvas, by the map's geometry
// `g`: the middle of its cell across, and its row's top.
struct tCellSpot {
  int x, top;
};
inline tCellSpot CellSpot(const json& g, std::size_t position) {
  return {g["gridLeft"].get<int>() + static_cast<int>(position % 256) * g["cellWidth"].get<int>() + g["cellWidth"].get<int>() / 2,
          g["gridTop"].get<int>() + static_cast<int>(position / 256) * g["rowPitch"].get<int>()};
}

// The marked cells of a map by position, read from a screenshot of its
// canvas down the middle of the lane below each cell: "changed" for a
// solid bar, "only here" for an open one (its top and bottom lines), and
// the lane's pixels (1 black, 0 white) for anything else but an empty lane.
using tMarks = std::map<std::size_t, std::string>;
inline tMarks MarksShown(const tPixels& pixels, const json& g, std::size_t positions) {
  tMarks marks;
  for (std::size_t position = 0; position < positions; ++position) {
    const auto [x, top] = CellSpot(g, position);
    const int lane = top + g["cellHeight"].get<int>() + 1;
    std::string seen;
    for (int y = lane; y < lane + 4; ++y) seen += pixels.At(x, y) == 0x000000 ? '1' : pixels.At(x, y) == 0xFFFFFF ? '0' : '?';
    if (seen != "0000") marks[position] = seen == "1111" ? "changed" : seen == "1001" ? "only here" : seen;
  }
  return marks;
}

}  // namespace explorer_page
