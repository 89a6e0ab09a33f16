#include "model/dump_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "dump_builder.h"
#include "split_model.h"

namespace {

// The first `length` bytes of the dump, as a loader leaves them.
std::vector<std::uint8_t> ImageOf(const tDumpBuilder& dump, std::size_t length) {
  return {dump.bytes().begin(), dump.bytes().begin() + static_cast<std::ptrdiff_t>(length)};
}

// The split's files worked out in memory are those of the model, whatever
// the length: numbers recurring in one unit and across units, a free
// block, and cuts inside a header, a used block and a free block.
TEST(DumpWalk, SplitFilesInMemoryAreTheModelsTree) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0010).SetEntry(2, 0x0011).SetEntry(3, 0x0010).SetEntry(9, 0x12340000);
  dump.AddUnit().SetEntry(1, 0x0011).SetEntry(2, 0x0010).SetEntry(4, 0x0020);
  const std::size_t lengths[] = {0x80000, 0x40000 + 2, 0x40000 + 2 * 1024 + 5, 0x40000 + 3 * 1024 + 7,
                                 1024, 1, 0};
  for (const std::size_t length : lengths) {
    SCOPED_TRACE(testing::Message() << "length 0x" << std::hex << length);
    const std::vector<std::uint8_t> image = ImageOf(dump, length);
    tFileContents files;
    for (const auto& [name, bytes] : SplitFilesOf(image))
      files[name].assign(bytes.begin(), bytes.end());
    EXPECT_EQ(files, ExpectedBlockFiles({dump.bytes().begin(), dump.bytes().begin() + length}));
  }
}

// What each position says, at the places where a cut image makes it
// partial: a header holding only part of entry 0, a cut block, a block
// wholly past the end.
TEST(DumpWalk, PositionsTellWhatTheImageHolds) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(0, 0x01020304).SetEntry(1, 0xABCD0042).SetEntry(2, 0xFFFFFFFF);
  dump.AddUnit();
  const auto length = static_cast<std::uint32_t>(0x40000 + 3);
  const std::vector<std::uint8_t> image = ImageOf(dump, length);
  std::vector<tBlockPosition> positions;
  for (tDumpWalk walk(image); walk.Next();) positions.push_back(walk.position());
  ASSERT_EQ(positions.size(), 512u);
  const tBlockPosition& header = positions[0];
  EXPECT_EQ(header.entry, 0x01020304u);
  EXPECT_EQ(header.name.view(), "_00000000");
  const tBlockPosition& used = positions[1];
  EXPECT_EQ(used.offset, 0x400u);
  EXPECT_EQ(used.entry, 0xABCD0042u);
  EXPECT_EQ(used.number, 0x0042);
  EXPECT_EQ(used.name.view(), "0042");
  EXPECT_TRUE(positions[2].IsFree());
  EXPECT_TRUE(positions[2].name.empty());
  const tBlockPosition& cut_header = positions[256];
  EXPECT_EQ(cut_header.unit_offset, 0x40000u);
  EXPECT_EQ(cut_header.bytes, 3u);
  EXPECT_FALSE(cut_header.entry.has_value());  // entry 0 is not whole
  EXPECT_EQ(cut_header.name.view(), "_00040000");
  const tBlockPosition& past = positions[257];
  EXPECT_FALSE(past.IsPresent());
  EXPECT_FALSE(past.entry.has_value());
  EXPECT_FALSE(past.IsWritten());
}

TEST(KeptBlocks, TheLatestPresentOccurrenceIsKept) {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0010).SetEntry(3, 0x0010);
  dump.AddUnit().SetEntry(2, 0x0010);
  EXPECT_EQ(tKeptBlocks(ImageOf(dump, 0x80000)).OffsetOf(0x0010), 0x40800u);
  // Cut before the second unit's block 2: the split never sees it.
  const std::vector<std::uint8_t> cut = ImageOf(dump, 0x40800);
  EXPECT_EQ(tKeptBlocks(cut).OffsetOf(0x0010), 0xC00u);
  EXPECT_FALSE(tKeptBlocks(cut).OffsetOf(0x0011).has_value());
  EXPECT_FALSE(tKeptBlocks(cut).OffsetOf(FreeBlockNumber).has_value());
}

}  // namespace
