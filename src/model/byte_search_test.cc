#include "model/byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dump_builder.h"

namespace {

// Two units and 3000 bytes of a third. Block 20 of unit 0 is superseded by
// its block 81, block 6 by block 5 of unit 1; block 10 is free; block 2 of
// unit 2 is cut by the end.
std::vector<std::uint8_t> FixtureDump() {
  tDumpBuilder dump;
  dump.AddUnit().NameAllBlocks(0x100).SetEntry(10, 0xFFFF).SetEntry(20, 0x150);
  dump.AddUnit().NameAllBlocks(0x200).SetEntry(5, 0x105);
  dump.AddUnit().NameAllBlocks(0x300);
  return {dump.bytes().begin(), dump.bytes().begin() + 2 * UnitSize + 3000};
}

void Plant(std::vector<std::uint8_t>& image, std::uint32_t offset, std::vector<std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
}

// Where DE AD BE EF is planted, and which of those places lie wholly in
// kept blocks.
constexpr std::uint32_t InKept = 30 * 1024 + 100;
constexpr std::uint32_t KeptIntoKept = 41 * 1024 - 2;
constexpr std::uint32_t KeptIntoSuperseded = 20 * 1024 - 2;
constexpr std::uint32_t InSuperseded = 6 * 1024 + 500;
constexpr std::uint32_t InFree = 10 * 1024 + 7;
constexpr std::uint32_t SupersededIntoKept = 21 * 1024 - 2;
constexpr std::uint32_t InHeader = UnitSize + 1000;  // entry 250 of unit 1
constexpr std::uint32_t AtTheEnd = 2 * UnitSize + 3000 - 4;

struct tFixture {
  std::vector<std::uint8_t> image;
  tDumpMap map;
};

tFixture Planted() {
  std::vector<std::uint8_t> image = FixtureDump();
  for (const std::uint32_t offset : {InKept, KeptIntoKept, KeptIntoSuperseded, InSuperseded, InFree,
                                     SupersededIntoKept, InHeader, AtTheEnd})
    Plant(image, offset, {0xDE, 0xAD, 0xBE, 0xEF});
  Plant(image, 50 * 1024 + 10, {0xAA, 0xAA, 0xAA});
  Plant(image, 30 * 1024 + 600, {0xC0, 0xFF, 0xEE});
  tDumpMap map = MapDump(image);
  return {std::move(image), std::move(map)};
}

tSearchPattern PatternOf(const std::string& hex) {
  tReadPattern read = ReadPattern(tPatternKind::Hex, hex);
  EXPECT_EQ(read.refusal, "");
  return read.pattern;
}

// The search done the slow way: every offset, every byte compared, and for
// the kept blocks every byte's block looked at.
std::vector<std::uint32_t> EveryMatch(const tFixture& dump, const tSearchPattern& pattern, tSearchScope scope) {
  std::vector<std::uint32_t> offsets;
  const std::size_t length = pattern.bytes.size();
  for (std::size_t start = 0; start + length <= dump.image.size(); ++start) {
    bool match = true;
    for (std::size_t k = 0; k < length && match; ++k) {
      match = pattern.any[k] || dump.image[start + k] == pattern.bytes[k];
      if (scope == tSearchScope::KeptOnly) match = match && dump.map.states[(start + k) / 1024] == tBlockState::Kept;
    }
    if (match) offsets.push_back(static_cast<std::uint32_t>(start));
  }
  return offsets;
}

void ExpectFinds(const tByteSearch& search, const std::vector<std::uint32_t>& every, std::size_t positions) {
  ASSERT_TRUE(search.done());
  EXPECT_EQ(search.total(), every.size());
  const std::size_t listed = std::min<std::size_t>(every.size(), ListedMatches);
  EXPECT_EQ(std::vector<std::uint32_t>(search.listed().begin(), search.listed().end()),
            std::vector<std::uint32_t>(every.begin(), every.begin() + static_cast<std::ptrdiff_t>(listed)));
  std::vector<std::uint8_t> marks(positions);
  for (const std::uint32_t offset : every) marks[offset / 1024] = 1;
  EXPECT_EQ(std::vector<std::uint8_t>(search.marks().begin(), search.marks().end()), marks);
  EXPECT_EQ(search.marked_blocks(), std::count(marks.begin(), marks.end(), 1));
}

TEST(ByteSearch, KeptOnlyFindsTheMatchesWhollyInKeptBlocks) {
  const tFixture dump = Planted();
  const tSearchPattern pattern = PatternOf("DE AD BE EF");
  const auto listed = [&](tSearchScope scope) {
    const tByteSearch search = SearchWhole(dump.image, dump.map, pattern, scope);
    return std::vector<std::uint32_t>(search.listed().begin(), search.listed().end());
  };
  EXPECT_EQ(listed(tSearchScope::WholeDump),
            (std::vector<std::uint32_t>{InSuperseded, InFree, KeptIntoSuperseded, SupersededIntoKept, InKept,
                                        KeptIntoKept, InHeader, AtTheEnd}));
  EXPECT_EQ(listed(tSearchScope::KeptOnly), (std::vector<std::uint32_t>{InKept, KeptIntoKept, AtTheEnd}));
}

// Whatever stretch each step searches, every match is found once: at the
// steps' edges, at the kept runs' edges, with ?? at either end, and with
// matches that overlap.
TEST(ByteSearch, EveryStepSizeFindsWhatTheSlowSearchFinds) {
  const tFixture dump = Planted();
  for (const char* hex : {"DE AD BE EF", "DE ?? BE EF", "?? AD BE EF ??", "AA AA", "EF", "C0 FF EE"}) {
    for (const tSearchScope scope : {tSearchScope::WholeDump, tSearchScope::KeptOnly}) {
      const tSearchPattern pattern = PatternOf(hex);
      const std::vector<std::uint32_t> every = EveryMatch(dump, pattern, scope);
      for (const std::uint32_t step : {0u, 1u, 3u, 1023u, 1024u, 4097u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << hex << (scope == tSearchScope::KeptOnly ? ", kept only" : "")
                                        << ", steps of " << step);
        tByteSearch search(dump.image, dump.map, pattern, scope);
        while (search.Continue(step)) {
        }
        ExpectFinds(search, every, dump.map.states.size());
      }
    }
  }
}

// An all-zero dump searched for 00: the first matches are listed, all are
// counted and marked, and the search's byte of choice is the rare one.
TEST(ByteSearch, ManyMatchesAreCountedAndMarkedBeyondTheList) {
  tDumpBuilder builder;
  builder.AddUnit().NameAllBlocks(1);
  for (std::uint32_t index = 1; index < 256; ++index) builder.FillBlock(index, 0x00);
  tFixture dump{builder.bytes(), {}};
  Plant(dump.image, 77 * 1024 + 5, {0x01});
  dump.map = MapDump(dump.image);
  for (const char* hex : {"00", "00 00 00 01", "00 ?? 00"}) {
    SCOPED_TRACE(hex);
    const tSearchPattern pattern = PatternOf(hex);
    tByteSearch search(dump.image, dump.map, pattern, tSearchScope::KeptOnly);
    while (search.Continue(10000)) {
    }
    ExpectFinds(search, EveryMatch(dump, pattern, tSearchScope::KeptOnly), dump.map.states.size());
  }
  const tByteSearch zeros = SearchWhole(dump.image, dump.map, PatternOf("00"), tSearchScope::KeptOnly);
  EXPECT_EQ(SearchSummary(zeros), "261119 matches of 00 in 255 kept blocks; the first 10000 are listed.");
}

TEST(ByteSearch, SummarySaysWhatWasFoundAndHowFarItGot) {
  const tFixture dump = Planted();
  const auto summary = [&](const char* hex, tSearchScope scope) {
    return SearchSummary(SearchWhole(dump.image, dump.map, PatternOf(hex), scope));
  };
  EXPECT_EQ(summary("DE AD BE EF", tSearchScope::WholeDump), "8 matches of DE AD BE EF in 8 blocks.");
  EXPECT_EQ(summary("DE AD BE EF", tSearchScope::KeptOnly), "3 matches of DE AD BE EF in 3 kept blocks.");
  EXPECT_EQ(summary("c0ffee", tSearchScope::KeptOnly), "1 match of C0 FF EE in 1 kept block.");
  EXPECT_EQ(summary("12 34 56 78", tSearchScope::WholeDump), "No match of 12 34 56 78.");
  EXPECT_EQ(summary("12 34 56 78", tSearchScope::KeptOnly), "No match of 12 34 56 78 in the kept blocks.");
  tByteSearch running(dump.image, dump.map, PatternOf("DE AD BE EF"), tSearchScope::WholeDump);
  running.Continue(UnitSize);
  EXPECT_EQ(running.searched(), UnitSize);
  EXPECT_EQ(SearchSummary(running), "6 matches of DE AD BE EF in 6 blocks so far (49 % searched).");
}

TEST(ByteSearch, AShortImageHoldsOnlyWhatFits) {
  const std::vector<std::uint8_t> image = {0xDE, 0xAD, 0xBE};
  const tDumpMap map = MapDump(image);
  const auto total = [&](const char* hex, tSearchScope scope) {
    return SearchWhole(image, map, PatternOf(hex), scope).total();
  };
  EXPECT_EQ(total("AD BE", tSearchScope::WholeDump), 1u);
  EXPECT_EQ(total("DE AD BE", tSearchScope::WholeDump), 1u);
  EXPECT_EQ(total("DE AD BE EF", tSearchScope::WholeDump), 0u);
  EXPECT_EQ(total("AD BE", tSearchScope::KeptOnly), 0u);  // a header
  const tDumpMap empty_map = MapDump({});
  const tByteSearch empty = SearchWhole({}, empty_map, PatternOf("00"), tSearchScope::WholeDump);
  EXPECT_EQ(empty.total(), 0u);
  EXPECT_EQ(empty.searched(), 0u);
}

TEST(ByteSearch, HitsNameTheirBlockAsTheProgramsDo) {
  const tFixture dump = Planted();
  EXPECT_EQ(HitText(dump.map, InKept), "00007864: 011D (kept), byte 0064");
  EXPECT_EQ(HitText(dump.map, InSuperseded), "000019F4: 0105@00001800 (superseded), byte 01F4");
  EXPECT_EQ(HitText(dump.map, InFree), "00002807: FFFF@00002800 (free), byte 0007");
  EXPECT_EQ(HitText(dump.map, InHeader), "000403E8: _00040000 (header), byte 03E8");
  const tSearchHit hit = HitAt(dump.map, KeptIntoKept);
  EXPECT_EQ(hit.position, 40u);
  EXPECT_EQ(hit.byte, 1022u);
  EXPECT_EQ(hit.state, tBlockState::Kept);
  EXPECT_EQ(hit.number, 0x127);
}

}  // namespace
