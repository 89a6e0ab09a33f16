#include "model/edited_dump.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dump_builder.h"
#include "model/dump_map.h"

namespace {

using tBytes = std::vector<std::uint8_t>;

// Two units and 100 bytes of a third block of the second: 0010 at 0400,
// superseded at 0C00; 0011 at 0800, superseded in unit 1; a free block at
// 1000; 0030 the block the end cuts.
constexpr std::uint32_t Length = 0x40000 + 3 * 1024 + 100;
tBytes SampleImage() {
  tDumpBuilder dump;
  dump.AddUnit().SetEntry(1, 0x0010).SetEntry(2, 0x0011).SetEntry(3, 0x0010);
  dump.AddUnit().SetEntry(1, 0x0020).SetEntry(2, 0x0011).SetEntry(3, 0x0030);
  tBytes image = dump.bytes();
  image.resize(Length);
  return image;
}

tBytes BlockOf(const tBytes& image, std::uint32_t offset) {
  const std::uint32_t end = std::min(offset + 1024, Length);
  return {image.begin() + offset, image.begin() + end};
}

// A tree in memory: its listing and each file's bytes, by entry.
struct tMemoryTree {
  tTreeListing listing;
  std::map<std::string, tBytes> files;
  void Add(const std::string& name, tBytes bytes) {
    listing.files.emplace(name, *ParseTreeName(name));
    files[name] = std::move(bytes);
  }
};

struct tSaved {
  std::string report;  // or the refusal, as the rebuild tells it
  std::vector<std::string> offered;
  tBytes image;
};

std::string Told(const tRefusal& refusal) {
  return ProgramLineWith("quarnix3-rebuild", refusal.path, refusal.text, '/');
}

// Takes each decided file as the page does: every length checked before
// any file is read, then each file in order.
std::optional<tRefusal> TakeAll(tEditedSave& save, const std::vector<tRebuildFile>& files,
                                const tMemoryTree* tree) {
  const auto bytes_of = [&](const tRebuildFile& file) {
    return save.FromTree(file) ? tree->files.at(*file.entry) : tBytes{};
  };
  for (const tRebuildFile& file : files)
    if (auto refusal = save.LengthRefusal(file, bytes_of(file).size())) return refusal;
  for (const tRebuildFile& file : files)
    if (auto refusal = save.Take(file, bytes_of(file))) return refusal;
  return std::nullopt;
}

tSaved Save(const tBytes& image, const tDumpEdits& edits, const tMemoryTree* tree = nullptr) {
  tEditedSave save(image, tree ? &tree->listing : nullptr, "_d.raw/", "edits/", edits);
  std::optional<tRefusal> refusal = save.ListingRefusal();
  if (!refusal) refusal = TakeAll(save, save.DecideHeaders(), tree);
  if (!refusal) refusal = save.DecideBlocks();
  if (!refusal) refusal = TakeAll(save, save.files(), tree);
  if (refusal) return {Told(*refusal), {}, {}};
  const tRebuildOutcome outcome = save.Outcome();
  tSaved saved{LeftOutNotes("quarnix3-rebuild", outcome.left_out, '/') +
                   ChangeReport(outcome.changed, "d.raw", '/'),
               {}, image};
  for (const tOfferedFile& file : save.OfferedFiles()) {
    saved.offered.push_back(file.name.str());
    std::copy(file.bytes.begin(), file.bytes.end(), saved.image.begin() + file.offset);
  }
  return saved;
}

// Each edit becomes the file the rebuild takes for its block: a placed
// block of the number the header names there, as it is after the header's
// own edits, or the header's file; a byte set to what the dump holds
// changes nothing.
TEST(EditedSave, EachEditIsTheFileTheRebuildTakesForItsBlock) {
  const tBytes image = SampleImage();
  struct tCase {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> bytes;  // offset, and what to XOR there
    std::string report;
    std::vector<std::string> offered;
  } const cases[] = {
      {"a kept block", {{0xC05, 0x5A}}, "0010@00000C00 at 00000C00\n1 block differs from d.raw\n", {"0010"}},
      {"a superseded block", {{0x400, 0x5A}}, "0010@00000400 at 00000400\n1 block differs from d.raw\n",
       {"0010@00000400"}},
      {"a free block", {{0x1000, 0x5A}}, "FFFF@00001000 at 00001000\n1 block differs from d.raw\n",
       {"FFFF@00001000"}},
      {"the cut last block", {{0x40C00 + 99, 0x5A}}, "0030@00040C00 at 00040C00\n1 block differs from d.raw\n",
       {"0030"}},
      {"a header that renumbers its block, and that block",
       {{12, 0x10 ^ 0x12}, {0xC00, 0x5A}},
       "_00000000 at 00000000\n0012@00000C00 at 00000C00\n2 blocks differ from d.raw\n",
       {"_00000000", "0012"}},
      {"a byte set to what the dump holds", {{0xC05, 0}}, "0 blocks differ from d.raw\n", {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tDumpEdits edits;
    tBytes expected = image;
    for (const auto& [offset, flip] : c.bytes) {
      expected[offset] ^= flip;
      edits.SetByte(offset, expected[offset]);
    }
    const tSaved saved = Save(image, edits);
    EXPECT_EQ(saved.report, c.report);
    EXPECT_EQ(saved.offered, c.offered);
    EXPECT_TRUE(saved.image == expected);
  }
}

// With a tree, an edit of a block a tree file fills goes into that file,
// on top of what it holds; an edited header is the tree's header file so
// changed, and moves where the block files go.
TEST(EditedSave, AnEditOfABlockATreeFileFillsChangesThatFile) {
  const tBytes image = SampleImage();
  tMemoryTree tree;
  tBytes file = BlockOf(image, 0xC00);
  file[0] ^= 0xFF;
  tree.Add("0010", file);
  tree.Add("_00000000", BlockOf(image, 0));
  tree.Add("0011", BlockOf(image, 0x40800));
  tree.listing.others = {"notes.txt"};
  tDumpEdits edits;
  edits.SetByte(0xC01, 0x77);
  tSaved saved = Save(image, edits, &tree);
  EXPECT_EQ(saved.report,
            "quarnix3-rebuild: _d.raw/notes.txt: left out: not a split file\n"
            "0010 at 00000C00\n1 block differs from d.raw\n");
  tBytes expected = image;
  expected[0xC00] ^= 0xFF;
  expected[0xC01] = 0x77;
  EXPECT_TRUE(saved.image == expected);

  // Entry 3 made 0011: the tree's 0011 goes to 0C00 and 0010 to 0400,
  // where the edit now lands in it.
  edits.SetByte(12, 0x11);
  edits.SetByte(0x400 + 1, 0x66);
  saved = Save(image, edits, &tree);
  EXPECT_EQ(saved.report,
            "quarnix3-rebuild: _d.raw/notes.txt: left out: not a split file\n"
            "_00000000 at 00000000\n0010 at 00000400\n0011@00000C00 at 00000C00\n"
            "3 blocks differ from d.raw\n");
}

TEST(EditedSave, AFileOfTheWrongLengthIsRefusedInTheRebuildsWords) {
  const tBytes image = SampleImage();
  struct tCase {
    const char* what;
    std::uint32_t offset;
    std::size_t length;
    std::string told;
  } const cases[] = {
      {"a placed block", 0x400, 1000,
       "edits/0010@00000400: wrong length: 1000 bytes where the dump holds 1024 at 00000400"},
      {"the cut block", 0x40C00, 1024,
       "edits/0030@00040C00: wrong length: more than 100 bytes where the dump holds 100 at 00040C00"},
      {"a header", 0x40000, 4, "_d.raw/_00040000: wrong length: 4 bytes where the dump holds 1024 at 00040000"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tDumpEdits edits;
    edits.TakeFile(c.offset, tBytes(c.length, 0x5A));
    EXPECT_EQ(Save(image, edits).report, "quarnix3-rebuild: " + c.told + "\n");
  }
  // A file of the right length is taken whole, the bytes typed after it on top.
  tDumpEdits edits;
  edits.SetByte(0x403, 1);
  edits.TakeFile(0x400, tBytes(1024, 0x5A));
  edits.SetByte(0x404, 2);
  tBytes expected = image;
  std::fill_n(expected.begin() + 0x400, 1024, 0x5A);
  expected[0x404] = 2;
  EXPECT_TRUE(Save(image, edits).image == expected);
}

// An edit past the dump's end stands for no block: edits made on a longer
// dump, kept when a shorter one took its place, save it as it is, and
// nothing is read past its end.
TEST(EditedSave, AnEditPastTheDumpsEndStandsForNoBlock) {
  const tBytes whole = SampleImage();
  const tBytes image(whole.begin(), whole.begin() + 6);  // entry 1 cut
  tDumpEdits edits;
  edits.SetByte(0x405, 1);
  edits.SetByte(0x40001, 2);
  edits.TakeFile(0x800, tBytes(1024, 0x5A));
  const tSaved saved = Save(image, edits);
  EXPECT_EQ(saved.report, "0 blocks differ from d.raw\n");
  EXPECT_TRUE(saved.offered.empty());
  EXPECT_TRUE(saved.image == image);
}

// The rebuild into the image in place and beside it decide alike; the
// image beside holds the changed blocks alone and leaves the dump as it is.
TEST(TreeRebuild, InPlaceAndBesideTheImageGiveOneOutcome) {
  const tBytes image = SampleImage();
  tMemoryTree tree;
  tBytes header = BlockOf(image, 0);
  header[12] = 0x12;  // block 3 becomes 0012: 0010 is kept at block 1
  tree.Add("_00000000", header);
  tree.Add("0010", tBytes(1024, 1));
  tree.Add("0020", tBytes(1024, 2));
  tree.Add("01A8", tBytes(1024, 3));
  const auto rebuild = [&](tRebuildImage& target) {
    tTreeRebuild rebuild(target, {"t/", &tree.listing}, {});
    std::vector<tChangedBlock> changed;
    for (const tRebuildFile& file : rebuild.DecideHeaders())
      EXPECT_EQ(rebuild.Take(file, tree.files.at(*file.entry), changed), std::nullopt);
    for (const tRebuildFile& file : rebuild.DecideTreeBlocks())
      EXPECT_EQ(rebuild.Take(file, tree.files.at(*file.entry), changed), std::nullopt);
    rebuild.Taken(changed);
    const tRebuildOutcome outcome = rebuild.Outcome();
    return ChangeReport(outcome.changed, "d", '/') + LeftOutNotes("r", outcome.left_out, '/');
  };
  tBytes in_place = image;
  tImageInPlace place(in_place);
  tImageWithChanges beside(image);
  const std::string report = rebuild(place);
  EXPECT_EQ(report, "_00000000 at 00000000\n0010 at 00000400\n0020 at 00040400\n3 blocks differ from d\n"
                    "r: t/01A8: left out: no header names 01A8\n");
  EXPECT_EQ(rebuild(beside), report);
  tBytes applied = image;
  for (const auto& [offset, bytes] : beside.changes()) std::copy(bytes.begin(), bytes.end(), applied.begin() + offset);
  EXPECT_TRUE(applied == in_place);
  EXPECT_EQ(beside.changes().size(), 3u);
}

// The edits in place: what reads the image meanwhile reads it as edited
// (a header's edit renumbers its block in the map, a file dropped on a
// block replaces it, the cut block keeps its length), and the image is
// as it was once they go; the changed ranges are where the edited blocks
// differ from the dump.
TEST(EditsInPlace, TheImageReadsAsEditedUntilThePlacingEnds) {
  tBytes image = SampleImage();
  const tBytes original = image;
  tBytes dropped = BlockOf(image, 0x1000);
  for (std::uint8_t& byte : dropped) byte ^= 0x80;
  tDumpEdits edits;
  edits.SetByte(12, 0x12);           // block 3 of unit 0 renumbered 0012
  edits.TakeFile(0x1000, dropped);   // the free block takes a dropped file
  edits.SetByte(0x1005, dropped[5]);  // typed as it holds: no change
  edits.SetByte(0x40C00 + 99, 0x5A);        // the cut block's last byte
  edits.SetByte(0x40C00 + 100, 0x5A);       // past the end: never in the image
  tBytes expected = image;
  expected[12] = 0x12;
  std::copy(dropped.begin(), dropped.end(), expected.begin() + 0x1000);
  expected[0x40C00 + 99] = 0x5A;
  {
    const tEditsInPlace placed(image, edits);
    EXPECT_TRUE(image == expected);
    const tDumpMap map = MapDump(image);
    EXPECT_EQ(map.numbers[3], 0x0012);
    EXPECT_EQ(map.states[1], tBlockState::Kept);
    EXPECT_EQ(map.states[3], tBlockState::Kept);
  }
  EXPECT_TRUE(image == original);
  EXPECT_EQ(edits.ChangedRanges(0, BlockOf(image, 0)), (std::vector<tByteRange>{{12, 12}}));
  EXPECT_EQ(edits.ChangedRanges(0x1000, BlockOf(image, 0x1000)), (std::vector<tByteRange>{{0, 1023}}));
  EXPECT_EQ(edits.ChangedRanges(0x40C00, BlockOf(image, 0x40C00)), (std::vector<tByteRange>{{99, 99}}));
  EXPECT_EQ(edits.ChangedRanges(0x400, BlockOf(image, 0x400)), std::vector<tByteRange>{});
}

TEST(SavedDumpName, TheTagGoesBeforeTheLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"d.raw", "d-rebuilt.raw"}, {"phone.dump.bin", "phone.dump-rebuilt.bin"},
      {"dump", "dump-rebuilt"},   {".raw", ".raw-rebuilt"},
  };
  for (const auto& [name, saved] : cases) EXPECT_EQ(SavedDumpName(name, "rebuilt"), saved) << name;
}

}  // namespace
