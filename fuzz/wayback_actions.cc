// The way back in the page, driven as tests/wayback_client.mjs calls it
// (exports_fuzzer.cc): a split tree opened beside A and compared with it,
// A's edits and its save, and the vote of several reads.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "fuzz_references.h"
#include "model/dump_format.h"
#include "model/none.h"
#include "model/split_names.h"
#include "model/tree_listing.h"
#include "model/vote_words.h"
#include "page_calls.h"
#include "page_exports.h"
#include "page_session.h"

namespace {

// `length` bytes of the inputs' pattern (PatternByte): a file a person drops.
tBytes Pattern(std::size_t length) {
  tBytes bytes(length);
  for (std::size_t at = 0; at < length; ++at) bytes[at] = PatternByte(at);
  return bytes;
}

// The split's tree of `bytes`, each file with its own size.
tShownTree SplitTree(tImage image, std::string prefix) {
  const tBytes bytes(image.begin(), image.end());
  tShownTree tree{std::move(prefix), {}, {}, {}, {}, false, bytes, ExpectedBlockFiles(bytes), false};
  for (const auto& [name, content] : tree.split_files) {
    tree.names.push_back(name);
    tree.bytes.push_back(content);
    tree.sizes.push_back(static_cast<double>(content.size()));
    tree.folders.push_back(0);
  }
  return tree;
}

// An entry beside the split's: one no split writes, one of a split name
// in other letters, a placed block, a folder's name.
void AddOddEntry(tShownTree& tree, tInputReader& arguments) {
  static const char* const odd[] = {"notes.txt", "0001@00000400", "000a", "_00000000", "00001",
                                    "sub",       "\u00C4\u00D6",  "ABCD", "_0004000",  "ffff"};
  const std::string name = odd[arguments.Byte() % std::size(odd)];
  if (std::find(tree.names.begin(), tree.names.end(), name) != tree.names.end()) return;
  const tBytes content = Pattern(arguments.Byte() % 3 * 512);
  tree.names.push_back(name);
  tree.bytes.push_back(content);
  tree.sizes.push_back(static_cast<double>(content.size()));
  tree.folders.push_back(0);
}

void RemoveEntry(tShownTree& tree, std::size_t k) {
  const auto at = static_cast<std::ptrdiff_t>(k);
  tree.names.erase(tree.names.begin() + at);
  tree.bytes.erase(tree.bytes.begin() + at);
  tree.sizes.erase(tree.sizes.begin() + at);
  tree.folders.erase(tree.folders.begin() + at);
}

// One change of the tree, which is then no split's: an odd entry, a
// file's bytes changed or cut, an entry gone, a size the browser gives
// that is not the file's, a folder.
void ChangeTree(tShownTree& tree, tInputReader& arguments) {
  const std::uint8_t kind = arguments.Byte() % 7;
  tree.split_of.reset();
  tree.split_files.clear();
  if (kind == 0) return AddOddEntry(tree, arguments);
  if (tree.names.empty()) return;
  const std::size_t k = arguments.Byte() % tree.names.size();
  tBytes& bytes = tree.bytes[k];
  if (kind == 1 && !bytes.empty()) {
    // The offset first, then the bits: an assignment reads its right side first.
    const std::size_t at = arguments.Bytes2() % bytes.size();
    bytes[at] ^= arguments.Byte() | 1;
  }
  if (kind == 2) bytes.resize(arguments.Bytes2() % (bytes.size() + 1));
  if (kind == 2 || kind == 1) tree.sizes[k] = static_cast<double>(bytes.size());
  if (kind == 3) RemoveEntry(tree, k);
  if (kind == 4) tree.sizes[k] += 1 + arguments.Byte();
  if (kind == 5) tree.sizes[k] = LongestDumpLength + 1.0 + arguments.Byte();
  if (kind == 6) {
    tree.folders[k] = 1;
    tree.sizes[k] = 0;
  }
}

// The entries in the browser's order: turned round by the input's count.
void Rotate(tShownTree& tree, std::size_t by) {
  if (tree.names.empty()) return;
  by %= tree.names.size();
  std::rotate(tree.names.begin(), tree.names.begin() + static_cast<std::ptrdiff_t>(by), tree.names.end());
  std::rotate(tree.bytes.begin(), tree.bytes.begin() + static_cast<std::ptrdiff_t>(by), tree.bytes.end());
  std::rotate(tree.sizes.begin(), tree.sizes.begin() + static_cast<std::ptrdiff_t>(by), tree.sizes.end());
  std::rotate(tree.folders.begin(), tree.folders.begin() + static_cast<std::ptrdiff_t>(by), tree.folders.end());
}

tTreeListing ListingOf(const tShownTree& tree) {
  std::vector<tFolderEntry> entries;
  for (std::size_t k = 0; k < tree.names.size(); ++k) entries.push_back({tree.names[k], tree.folders[k] != 0});
  return SortFolderEntries(std::move(entries), tree.ignore_case);
}

bool SameName(const std::string& entry, std::string_view name, bool ignore_case) {
  if (!ignore_case) return entry == name;
  const auto upper = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
  return std::equal(entry.begin(), entry.end(), name.begin(), name.end(),
                    [&](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

// A folder dropped beside A: its entries' sizes and folders' marks, then
// their names after the folder's prefix.
void tPageSessionDriver::OpenTree(tInputReader& arguments) {
  const std::uint8_t source = arguments.Byte();
  const std::string prefix = "_" + (dumps_[0] ? dumps_[0]->name : std::string("a.raw")) + "/";
  const tImage split = source % 2 != 0 ? tImage(files_.b) : dumps_[0] ? dumps_[0]->bytes : tImage(files_.a);
  tShownTree tree = SplitTree(split, prefix);
  tree.ignore_case = source & 2;
  for (std::uint32_t k = 0, changes = source >> 2 & 3; k < changes; ++k) ChangeTree(tree, arguments);
  Rotate(tree, arguments.Byte());
  const auto count = static_cast<std::uint32_t>(tree.names.size());
  TreeBegin(count);
  std::copy(tree.sizes.begin(), tree.sizes.end(), TreeSizes());
  std::copy(tree.folders.begin(), tree.folders.end(), TreeFolders());
  std::vector<std::string> texts{prefix};
  texts.insert(texts.end(), tree.names.begin(), tree.names.end());
  // A little beyond the page: a name fewer than the entries.
  const bool short_one = (source & 0x30) == 0x30 && count != 0;
  if (short_one) texts.pop_back();
  const std::optional<std::uint32_t> notes = Optional(TreeList(tree.ignore_case, PutTexts(texts)));
  Require(notes.has_value() != short_one, "qx_tree_list takes names not as many as the entries");
  tree_.reset();
  if (!notes) return;
  const tTreeListing listing = ListingOf(tree);
  Require(*notes == ComparedFilesOf(listing, prefix).notes.size(), "qx_tree_list's notes");
  for (std::uint32_t k = 0; k < *notes; ++k)
    Require(WordsAt(TreeNote(k), "qx_tree_note").starts_with(prefix), "a note not of the tree's path");
  Require(TextAt(TreeRefusal(), "qx_tree_refusal").has_value() == AmbiguityRefusal(prefix, listing).has_value(),
          "qx_tree_refusal");
  Require(!tree.split_of || *notes == 0, "a split's tree has notes");
  tree.listed = true;
  tree_ = std::move(tree);
}

// The tree compared with A, the page reading each file the model asks
// for, one at a time, up to one it fails to read.
void tPageSessionDriver::CompareTree(tInputReader& arguments) {
  const std::uint32_t fails_at = arguments.Byte();
  const std::optional<std::uint32_t> wanted = Optional(TreeCompare());
  Require(wanted.has_value() == (tree_ && dumps_[0]), "qx_tree_compare with or without a tree and a dump");
  if (!wanted) return;
  std::uint32_t read = 0;
  std::string failed_name;
  for (; read < *wanted; ++read) {
    const std::uint32_t entry = TreeWantedEntry(read);
    Require(entry < tree_->names.size() && tree_->folders[entry] == 0, "qx_tree_wanted_entry");
    if (read == fails_at) {
      failed_name = tree_->names[entry];
      break;
    }
    Require(TreeCompareFile(read, PutFile(tree_->bytes[entry])) <= 1, "qx_tree_compare_file");
  }
  const std::uint32_t count = TreeDifferences(read);
  const std::optional<std::string> failure = TextAt(TreeFailure(), "qx_tree_failure");
  if (tree_->split_of) {
    Require(!failure, "a split's tree fails");
    std::vector<tDifference> expected = ReferenceDifferences(dumps_[0]->Files(), tree_->split_files);
    if (read < *wanted)
      std::erase_if(expected, [&](const tDifference& difference) { return difference.name >= failed_name; });
    Require(count == expected.size(), "qx_tree_differences' count");
    for (std::uint32_t k = 0; k < count; ++k)
      Require(WordsAt(TreeDifferenceLine(k), "qx_tree_difference_line") == ReferenceDifferenceLine(expected[k]),
              "a difference of A and its tree");
  }
  for (std::uint32_t k = 0; k < count; ++k) CheckTreeDifference(k);
}

// Difference `k` of A and the tree: where each side's file is.
void tPageSessionDriver::CheckTreeDifference(std::uint32_t k) {
  const auto kind = static_cast<tDifferenceKind>(TreeDifferenceKind(k));
  const std::string name = WordsAt(TreeDifferenceName(k), "qx_tree_difference_name");
  const std::vector<tByteRange> ranges =
      RangesAt(TreeDifferenceRanges(k), TreeDifferenceRangeCount(k), "qx_tree_difference_ranges");
  Require((kind == tDifferenceKind::Changed) == !ranges.empty(), "a change with no ranges");
  const std::optional<std::uint32_t> offset = Optional(TreeDifferenceDumpOffset(k));
  const tFileContents& files = dumps_[0]->Files();
  const auto file = files.find(name);
  Require(offset.has_value() == (kind != tDifferenceKind::OnlyInB) && offset.has_value() == (file != files.end()),
          "qx_tree_difference_dump_offset of a side with no such file");
  if (offset)
    Require(WordsAt(OwnName(0, *offset / BlockSize), "qx_own_file_name") == name &&
                (kind != tDifferenceKind::Changed || TreeDifferenceLengthA(k) == file->second.size()),
            "qx_tree_difference_dump_offset: another file lies there");
  const std::optional<std::uint32_t> entry = Optional(TreeDifferenceEntry(k));
  Require(entry.has_value() == (kind != tDifferenceKind::OnlyInA), "qx_tree_difference_entry of a side with no file");
  if (entry)
    Require(*entry < tree_->names.size() && SameName(tree_->names[*entry], name, tree_->ignore_case) &&
                (kind != tDifferenceKind::Changed || TreeDifferenceLengthB(k) == tree_->bytes[*entry].size()),
            "qx_tree_difference_entry: another entry");
}

// An edit of A: bytes typed over, a file dropped on a block (of its length
// or not), or every edit forgotten.
void tPageSessionDriver::Edit(tInputReader& arguments) {
  const std::uint8_t kind = arguments.Byte() % 3;
  const std::uint32_t at = arguments.Bytes3();
  const std::uint8_t how = arguments.Byte();
  if (!dumps_[0]) return;
  if (kind == 0) return TypeBytes(at, how, arguments);
  if (kind == 1) return DropFile(at, how);
  EditsClear();
  edits_.clear();
  edits_stale_ = false;
}

// One to four bytes typed from `at` on, a little past the dump's end at
// most.
void tPageSessionDriver::TypeBytes(std::uint32_t at, std::uint8_t how, tInputReader& arguments) {
  const auto length = static_cast<std::uint32_t>(dumps_[0]->bytes.size());
  const std::uint32_t offset = at % (length + 4);
  const tInput values = arguments.Take(1 + how % 4);
  if (values.empty()) return;
  const auto typed = static_cast<std::uint32_t>(values.size());
  const std::uint32_t inside = offset < length ? std::min(typed, length - offset) : 0;
  Require(EditBytes(offset, PutFile(values)) == inside, "qx_edit_bytes");
  for (std::uint32_t k = 0; k < inside; ++k) edits_.push_back({false, offset + k, {values[k]}});
}

// A file dropped on the block at `at`, or on no block's start, of the
// block's length or a byte more or less.
void tPageSessionDriver::DropFile(std::uint32_t at, std::uint8_t how) {
  const auto length = static_cast<std::uint32_t>(dumps_[0]->bytes.size());
  const std::uint32_t offset = how & 1 ? at % (length + 2) : at % (length + BlockSize) / BlockSize * BlockSize;
  const std::uint32_t wanted = BlockBytesInImage(offset, length);
  const std::uint32_t bytes = !(how & 2) ? wanted : how & 4 && wanted != 0 ? wanted - 1 : wanted + 1;
  tBytes file = Pattern(bytes);
  Require(TextAt(BlockFileRefusal(offset, bytes), "qx_block_file_refusal").has_value() == (bytes != wanted),
          "qx_block_file_refusal");
  const std::optional<std::uint32_t> dropped = Optional(EditFile(offset, PutFile(file)));
  Require(dropped.has_value() == (offset % BlockSize == 0 && offset < length), "qx_edit_file");
  if (dropped) edits_.push_back({true, offset, std::move(file)});
}

namespace {

// A with the edits made, as the save must write it; and whether it
// refuses a file dropped of another length than its block's.
struct tExpectedSave {
  tBytes bytes;
  bool refused = false;
  bool headers_edited = false;
};

tExpectedSave ExpectedSave(tImage dump, const std::vector<tShownEdit>& edits) {
  tExpectedSave save{tBytes(dump.begin(), dump.end())};
  std::map<std::uint32_t, bool> wrong_length;
  for (const tShownEdit& edit : edits) {
    const std::uint32_t block = edit.offset / BlockSize * BlockSize;
    save.headers_edited = save.headers_edited || block % UnitSize == 0;
    if (!edit.file) {
      if (!wrong_length[block]) save.bytes[edit.offset] = edit.bytes[0];
      continue;
    }
    wrong_length[block] = edit.bytes.size() != BlockBytesInImage(block, static_cast<std::uint32_t>(dump.size()));
    if (!wrong_length[block]) std::copy(edit.bytes.begin(), edit.bytes.end(), save.bytes.begin() + block);
  }
  save.refused =
      std::any_of(wrong_length.begin(), wrong_length.end(), [](const auto& block) { return block.second; });
  return save;
}

}  // namespace

// The save of A with the edits, and with the tree's files when asked:
// each round's files read as the model asks for them, then the changed
// blocks put in A's place.
void tPageSessionDriver::Save(tInputReader& arguments) {
  const std::uint8_t how = arguments.Byte();
  static const char* const names[] = {"a.raw", "-", "\u00FC ber/a.raw", "a\nb.raw"};
  const std::string name = names[how / 2 % std::size(names)];
  if (saves_ == MostSaves) return;
  ++saves_;
  const std::optional<std::uint32_t> first = Optional(SaveBegin(how & 1, PutTexts({name, "edits/"})));
  if (!dumps_[0]) return Require(!first, "qx_save_begin with no dump");
  const bool use_tree = (how & 1) && tree_;
  const bool refused = !first || !TakeRound(*first) || !TakeRound(SaveBlocks());
  const std::optional<std::string> refusal = TextAt(SaveRefusal(), "qx_save_refusal");
  Require(refused == refusal.has_value(), "a save refused with no refusal, or one with a refusal");
  // What the save must give where the edits are of A and the tree, if
  // any, is A's own split whose blocks stay where they are.
  std::optional<tExpectedSave> expected;
  if (!edits_stale_ && (!use_tree || (tree_->split_of && std::ranges::equal(*tree_->split_of, dumps_[0]->bytes))))
    expected = ExpectedSave(dumps_[0]->bytes, edits_);
  if (expected && use_tree && expected->headers_edited) expected.reset();
  if (expected) Require(refused == expected->refused, "a save refused");
  if (refused) return;
  const std::optional<std::uint32_t> changed = Optional(SaveFinish());
  Require(changed.has_value(), "qx_save_finish of a save under way");
  const tBytes saved = SavedBytes(*changed);
  WordsAt(SaveReport(), "qx_save_report");
  for (std::uint32_t k = 0; k < SaveNoteCount(); ++k) WordsAt(SaveNote(k), "qx_save_note");
  if (expected)
    Require(saved == expected->bytes,
            edits_.empty() ? "a dump saved without edits is another" : "a dump saved with edits");
}

// A round of the save's files: each the model asks for read from the tree
// and handed over; false once one is refused.
bool tPageSessionDriver::TakeRound(std::uint32_t count) {
  if (count == None) return false;
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t entry = SaveFileEntry(k);
    Require(tree_ && entry < tree_->names.size() && tree_->folders[entry] == 0, "qx_save_file_entry");
    if (SaveTake(k, PutFile(tree_->bytes[entry])) == None) return false;
  }
  return true;
}

// The saved dump as the page writes it: A's bytes, each changed block in
// its place, which differs from A's there.
tBytes tPageSessionDriver::SavedBytes(std::uint32_t changed) {
  tBytes saved(dumps_[0]->bytes.begin(), dumps_[0]->bytes.end());
  const auto length = static_cast<std::uint32_t>(saved.size());
  for (std::uint32_t k = 0; k < changed; ++k) {
    const std::uint32_t offset = SaveChangedOffset(k), bytes = SaveChangedLength(k);
    Require(offset % BlockSize == 0 && bytes == BlockBytesInImage(offset, length) && bytes != 0 &&
                (k == 0 || SaveChangedOffset(k - 1) < offset),
            "a changed block out of place");
    const std::uint8_t* at = SaveChangedBytes(k);
    Require(!std::equal(at, at + bytes, saved.begin() + offset), "a changed block the same as the dump's");
    std::copy(at, at + bytes, saved.begin() + offset);
    const std::string name = WordsAt(SaveChangedName(k), "qx_save_changed_name");
    Require(ParseTreeName(name).has_value(), "qx_save_changed_name is no name of the programs");
  }
  return saved;
}

// The vote: each read given as the page gives it, if it fits, then the
// vote, its findings and the merged dump made a piece at a time.

void tPageSessionDriver::Vote(tInputReader& arguments) {
  const std::uint32_t count = 1 + arguments.Byte() % 8;
  const std::uint32_t prefer = arguments.Byte() % (count + 2);
  vote_ = {};
  std::vector<std::string> names;
  std::uint32_t* identities = ReadIdentities();
  for (std::uint32_t k = 0; k < std::min(count, ReadCount); ++k) {
    if (!GiveRead(k, arguments)) return;
    identities[k] = arguments.Byte() % 4;
    names.push_back("r" + std::to_string(k + 1) + ".raw");
  }
  if (count > ReadCount) names.push_back("r8.raw");
  const bool short_one = arguments.Byte() % 16 == 0;
  if (short_one) names.pop_back();
  const bool refused = Optional(::Vote(count, prefer, PutTexts(names))) == std::nullopt;
  const std::optional<std::string> refusal = TextAt(VoteRefusalText(), "qx_vote_refusal");
  Require(refused == refusal.has_value(), "a vote refused with no refusal, or one with a refusal");
  Require(refused == VoteRefused(count, prefer, short_one), "a vote refused, or not, wrongly");
  if (refused) return;
  vote_.prefer = prefer == 0 ? std::nullopt : std::optional(prefer - 1);
  vote_.voted = true;
  CheckVote();
}

// Read `k` as the page gives it, if the model has room for it.
bool tPageSessionDriver::GiveRead(std::uint32_t k, tInputReader& arguments) {
  const std::uint8_t source = arguments.Byte() % 5;
  tBytes read = source == 2 ? files_.b : files_.a;
  if (source == 1 && !read.empty())
    for (std::uint32_t flips = 1 + arguments.Byte() % 3; flips != 0; --flips) {
      const std::size_t at = arguments.Bytes3() % read.size();
      read[at] ^= arguments.Byte() | 1;
    }
  if (source == 3) read.resize(arguments.Bytes3() % (read.size() + 1));
  // Past the memory's room: 8 MiB to 2 GiB.
  const std::uint32_t length =
      source == 4 ? 0x800000u << arguments.Byte() % 9 : static_cast<std::uint32_t>(read.size());
  const bool room = ReadRoom(k, length) != 0;
  Require(room == (source != 4), "qx_read_room");
  if (!room) return false;
  std::uint8_t* at = ReadBuffer(k, length);
  Require(at != nullptr, "qx_read_buffer after qx_read_room");
  FillRegion(at, read);
  vote_.reads.push_back(std::move(read));
  return true;
}

// Whether quarnix3-merge refuses the reads given, in its order.
bool tPageSessionDriver::VoteRefused(std::uint32_t count, std::uint32_t prefer, bool short_one) const {
  if (count < 2 || count > ReadCount || short_one || prefer > count) return true;
  const std::uint32_t* identities = ReadIdentities();
  for (std::uint32_t j = 0; j < count; ++j)
    for (std::uint32_t k = j + 1; k < count; ++k)
      if (identities[j] != 0 && identities[j] == identities[k]) return true;
  for (const tBytes& read : vote_.reads)
    if (read.size() != vote_.reads[0].size() || IsBebeForm(read)) return true;
  return false;
}

// The vote's counts, findings, words and merged dump, held to the
// reference's.
void tPageSessionDriver::CheckVote() {
  const tReferenceVote expected = ReferenceVoteOf(vote_.reads, vote_.prefer);
  const tVoteOutcome& outcome = expected.outcome;
  Require(VoteBlocks() == outcome.blocks && VoteAgree() == outcome.agree &&
              VoteByMajority() == outcome.by_majority && VoteWithoutMajority() == outcome.without_majority,
          "the vote's counts of blocks");
  Require(VoteFindingCount() == outcome.findings.size(), "qx_vote_finding_count");
  for (std::uint32_t k = 0; k < outcome.findings.size(); ++k) {
    const tVoteFinding& finding = outcome.findings[k];
    Require(VoteFindingOffset(k) == finding.block_offset &&
                VoteFindingKind(k) == static_cast<std::uint32_t>(finding.kind) &&
                (finding.kind == tFindingKind::NoMajority || VoteFindingRead(k) == finding.read + 1),
            "a finding of the vote");
    Require(std::ranges::equal(RangesAt(VoteFindingRanges(k), VoteFindingRangeCount(k), "qx_vote_finding_ranges"),
                               outcome.RangesOf(finding)),
            "a finding's ranges");
    WordsAt(VoteFindingLine(k), "qx_vote_finding_line");
  }
  WordsAt(VoteReport(), "qx_vote_report");
  WordsAt(VoteSummaryText(), "qx_vote_summary");
  Require(TextAt(VoteUnresolved(PutTexts({"out.raw"})), "qx_vote_unresolved").has_value() ==
              (outcome.without_majority != 0 && !vote_.prefer),
          "qx_vote_unresolved");
  Require(MergedBytes() == expected.merged, "the merged dump");
}

// The merged dump as the page writes it, a piece at a time.
tBytes tPageSessionDriver::MergedBytes() {
  const auto length = static_cast<std::uint32_t>(vote_.reads[0].size());
  const std::uint32_t piece = VotePieceSize();
  Require(piece % BlockSize == 0 && piece != 0, "qx_vote_piece_size");
  tBytes merged;
  for (std::uint32_t offset = 0; offset < length; offset += piece) {
    const std::uint32_t bytes = VotePieceLength(offset);
    const std::uint8_t* at = VotePieceAt(offset);
    Require(bytes == std::min(piece, length - offset) && at != nullptr, "a piece of the merged dump");
    merged.insert(merged.end(), at, at + bytes);
  }
  Require(VotePieceLength(length) == 0 && !VotePieceAt(length) && (length < 2 || !VotePieceAt(1)),
          "a piece of the merged dump past its end or out of step");
  return merged;
}

// Another file read as read `k` after the vote: the vote's merged dump is
// no longer given.
void tPageSessionDriver::ReadAgain(tInputReader& arguments) {
  const std::uint32_t k = arguments.Byte() % ReadCount;
  if (!vote_.voted || k >= vote_.reads.size()) return;
  const tBytes& read = vote_.reads[k];
  std::uint8_t* at = ReadBuffer(k, static_cast<std::uint32_t>(read.size()));
  Require(at != nullptr, "qx_read_buffer of a read's own length");
  FillRegion(at, read);
  Require(read.empty() || !VotePieceAt(0), "a piece of a vote whose read is another");
  vote_.voted = false;
}
