#pragma once

// The forms in which the fuzz targets take their inputs, each beside the
// encoding the seeds are written in (make_fuzz_seeds), so that the two
// never drift apart.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

using tBytes = std::vector<std::uint8_t>;
using tInput = std::span<const std::uint8_t>;

// The longest image any target makes: three units and 4 KiB of a fourth,
// so that numbers recur across units and the last unit is cut.
inline constexpr std::size_t LongestFuzzImage = 3 * 0x40000 + 4096;
// The longest image of the model's own targets, which must try a thousand
// inputs a second where a unit under the sanitizers costs a millisecond:
// one unit and 8 KiB of a second, its header and first blocks, so that
// numbers still recur across units and the last unit is cut.
inline constexpr std::size_t LongestModelImage = 0x40000 + 8192;

// Takes fields from the front of an input; past its end a byte reads 0.
class tInputReader {
 public:
  explicit tInputReader(tInput input) : input_(input) {}
  std::uint8_t Byte() { return at_ < input_.size() ? input_[at_++] : 0; }
  // Three bytes, little-endian.
  std::uint32_t Bytes3();
  std::uint16_t Bytes2();
  // The next `count` bytes, fewer where the input ends.
  tInput Take(std::size_t count);
  tInput Rest() { return Take(input_.size()); }
  bool AtEnd() const { return at_ == input_.size(); }

 private:
  tInput input_;
  std::size_t at_ = 0;
};

// An image, in one of two forms chosen by the first byte:
//   even: the rest of the input is the image, byte for byte;
//   odd:  bytes 1 to 3 give the image length (little-endian, modulo
//         `longest` + 1) and the rest are the unit headers, one after the
//         other, FF where the input runs out; the image ends at the latest
//         with the block of the last entry the input begins. Every other
//         byte is PatternByte of its offset, except that a block whose
//         entry has bit 16 set (a bit the split ignores) reads all FF, as
//         an erased one, and with bit 17 set too all FF but its last byte
//         in the image, which is the entry's top byte (so an entry
//         FFFFFFFF still makes an erased block). Small inputs then reach
//         every header entry and every length, which raw images of 256 KiB
//         a unit do not, and an image costs as much as the entries it is
//         made of.
tBytes ImageOf(tInput input, std::size_t longest = LongestFuzzImage);
tBytes RawForm(tInput image);
// The compact form of `image`'s length and headers; its blocks come back
// as the pattern, not as they were.
tBytes CompactForm(tInput image);

// The byte the compact form gives a block at `offset`: different from its
// neighbours and from the same place of the next block, so that a byte
// put in the wrong place shows.
inline std::uint8_t PatternByte(std::size_t offset) {
  return static_cast<std::uint8_t>(offset * 7 + (offset >> 10));
}

// Two dumps: A, and B made of A by edits, as a dump before and after a
// change on the phone. Byte 0 is even; byte 1 is the number of edits, of
// four bytes each (an offset in three, a value); the rest is A in an image
// form, no longer than LongestModelImage. An edit of value 0 cuts or extends B to its offset (modulo
// LongestModelImage + 1), extended with PatternByte; another value is XORed
// into B's byte at its offset, if B has one.
struct tDumpPair {
  tBytes a;
  tBytes b;
};
tDumpPair DumpPairOf(tInput input);
// The form of A's image form `a_form` (whose image is `a`) and the edits
// that make `b` of it, as far as 255 edits go.
tBytes DumpPairForm(tInput a_form, tInput a, tInput b);

// Two sets of files by name. Byte 0 is odd; then entries, each a side
// byte (bit 0 A, bit 1 B), a name length (modulo 16), the name, a content
// length (two bytes, modulo 2049) and the content. A later entry of a name
// replaces an earlier one on its side.
using tFileSet = std::map<std::string, tBytes>;
struct tFileSetPair {
  tFileSet a;
  tFileSet b;
};
tFileSetPair FileSetPairOf(tInput input);
tBytes FileSetPairForm(const tFileSet& a, const tFileSet& b);

// Several reads of one length. Byte 0 gives their count (2 + byte % 6, so
// 2 to 7), byte 1 the size of the pieces they are voted in (in blocks; 0
// for all at once), byte 2 the preferred read (byte % count); the rest is
// cut into that many reads of equal length, what is left over dropped.
struct tReadSet {
  std::vector<tBytes> reads;
  std::uint32_t piece_blocks = 0;
  std::uint32_t preferred = 0;
};
tReadSet ReadSetOf(tInput input);
tBytes ReadSetForm(const tReadSet& set);

// A session of the explorer page (exports_fuzzer). Byte 0 gives the room
// the page's memory has to grow, in pages (PageRoomOf); bytes 1 and 2 the
// length of the actions (little-endian); then the actions, each a byte that
// names it (tPageAction) and the bytes of its arguments; the rest is a dump
// pair (DumpPairOf): the dumps A and B that the person opens, and the
// trees and reads made of them.
enum class tPageAction : std::uint8_t {
  Open,         // slot, file (tPageFile), how, then the file's own bytes
  Facts,        // slot: every position's facts
  Select,       // slot, position (2 bytes), copy: a block and its history
  GoToNumber,   // slot, number (2 bytes): its kept block selected
  Search,       // slot, kind, kept only, text source, its bytes (a search started)
  SearchOn,     // bytes to search (3 bytes), 0 for all that is left
  ChooseResult, // match (2 bytes)
  Inspect,      // slot, offset (3 bytes), end (how)
  Copy,         // slot, offset (3 bytes), length (how, byte)
  GoTo,         // slot, form, offset (3 bytes), or typed text
  OpenTree,     // source, ignore case, changes and their bytes
  CompareTree,  // the file the page fails to read
  Edit,         // kind, offset (3 bytes), value or length
  Save,         // with the tree, dump name
  Vote,         // count, preferred, then each read's source and identity
  ReadAgain,    // read: one read given again after a vote
};
inline constexpr std::size_t PageActionCount = 16;
// The files a person opens: the dumps A and B, A cut short, an empty file,
// one gone before it is read, one longer than any program reads, one
// whose reading is cancelled, and A in the BEBE form.
enum class tPageFile : std::uint8_t { A, B, CutA, Empty, Gone, TooLong, Cancelled, BebeA };
inline constexpr std::size_t PageFileCount = 8;

struct tSessionInput {
  std::size_t room_pages = 0;
  tInput actions;
  tDumpPair dumps;
};
inline std::size_t PageRoomOf(std::uint8_t byte) { return 4 + byte % 64; }
tSessionInput PageSessionOf(tInput input);
tBytes PageSessionForm(std::uint8_t room, tInput actions, tInput dump_pair_form);
