/*
 * Turns flat byte strings into images, dump pairs, file sets, read sets and page sessions, and
 * writes such values back in the same layouts. The decoders accept short input, since tInputReader
 * yields 0 or shorter spans past the end. The layouts nest: a session holds a dump pair, which
 * holds an image, and the inner one takes what the outer fields leave, so those must be read
 * first. Compact images and extended dumps copy their filler from one shared pattern, built at
 * first use.
 */
#include "fuzz_inputs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t UnitBytes = 0x40000;
constexpr std::size_t BlockBytes = 1024;

// PatternByte of every offset of the longest image, made once: an image is
// then a copy, not a loop over its bytes.
const tBytes& Pattern() {
  static const tBytes pattern = [] {
    tBytes bytes(LongestFuzzImage);
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) bytes[offset] = PatternByte(offset);
    return bytes;
  }();
  return pattern;
}

// The end of the last block whose header entry lies within the first
// `header_bytes` bytes of the headers, or 0 when there are none.
std::size_t BlocksGivenEnd(std::size_t header_bytes) {
  if (header_bytes == 0) return 0;
  // Counting from the last byte makes a partly given entry count whole: 5 header bytes give last =
  // 4, entry 1 and the end 2048; 1025 give last = 1024, entry 0 of unit 1 and the end 0x40400.
  const std::size_t last = header_bytes - 1;
  return last / BlockBytes * UnitBytes + (last % BlockBytes / 4 + 1) * BlockBytes;
}

void Append(tBytes& to, tInput bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

void AppendLittleEndian(tBytes& to, std::uint32_t value, int count) {
  for (int k = 0; k < count; ++k) to.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

}  // namespace

std::uint32_t tInputReader::Bytes3() {
  std::uint32_t value = 0;
  for (int k = 0; k < 3; ++k) value |= std::uint32_t{Byte()} << (8 * k);
  return value;
}

std::uint16_t tInputReader::Bytes2() {
  // The low byte is read in its own statement, because the operands of | have no fixed order and
  // two calls to Byte() in one expression could swap the bytes.
  const std::uint16_t low = Byte();
  return static_cast<std::uint16_t>(low | Byte() << 8);
}

tInput tInputReader::Take(std::size_t count) {
  // at_ stays within the input, so the subtraction can't wrap. The span returned points into the
  // input and copies nothing.
  const std::size_t taken = std::min(count, input_.size() - at_);
  const tInput bytes = input_.subspan(at_, taken);
  at_ += taken;
  return bytes;
}

tBytes ImageOf(tInput input, std::size_t longest) {
  if (input.empty()) return {};
  if (input[0] % 2 == 0) return {input.begin() + 1, input.end()};
  tInputReader reader(input.subspan(1));
  // The smaller bound keeps the copy below within Pattern(), and the + 1 lets the longest length
  // itself come up.
  const std::size_t asked = reader.Bytes3() % (std::min(longest, LongestFuzzImage) + 1);
  const tInput headers = reader.Rest();
  const std::size_t length = std::min(asked, BlocksGivenEnd(headers.size()));
  tBytes image(length);
  if (length != 0) std::memcpy(image.data(), Pattern().data(), length);
  for (std::size_t unit = 0; unit < length; unit += UnitBytes) {
    const std::size_t header = std::min(BlockBytes, length - unit);
    const std::size_t from = unit / UnitBytes * BlockBytes;
    const std::size_t given = from < headers.size() ? std::min(header, headers.size() - from) : 0;
    if (given != 0) std::memcpy(image.data() + unit, headers.data() + from, given);
    // An entry cut short is completed with FF too, so its missing upper bytes count as set bits in
    // the block loop, which needs the whole header in place first.
    std::memset(image.data() + unit + given, 0xFF, header - given);
    for (std::size_t start = unit + BlockBytes; start < std::min(unit + UnitBytes, length); start += BlockBytes) {
      // The entry's index is the block's number in its unit: the block at unit + 3072 has the
      // entry at byte 12 of the header.
      const std::uint8_t* entry = image.data() + unit + (start - unit) / BlockBytes * 4;
      if ((entry[2] & 1) == 0) continue;
      const std::size_t bytes = std::min(BlockBytes, length - start);
      std::memset(image.data() + start, 0xFF, bytes);
      if (entry[2] & 2) image[start + bytes - 1] = entry[3];
    }
  }
  return image;
}

tBytes RawForm(tInput image) {
  tBytes form{0x00};
  Append(form, image);
  return form;
}

tBytes CompactForm(tInput image) {
  tBytes form{0x01};
  AppendLittleEndian(form, static_cast<std::uint32_t>(image.size()), 3);
  // A last unit of n < 1024 bytes gives n header bytes, whose entries reach at least n bytes, so
  // ImageOf isn't held below the stored length.
  for (std::size_t unit = 0; unit < image.size(); unit += UnitBytes)
    Append(form, image.subspan(unit, std::min(BlockBytes, image.size() - unit)));
  return form;
}

tDumpPair DumpPairOf(tInput input) {
  // Byte 0 is skipped unread; the min keeps subspan within bounds when the input is empty.
  tInputReader reader(input.subspan(std::min<std::size_t>(1, input.size())));
  const std::size_t edits = reader.Byte();
  // A count larger than the input can fill leaves nothing for A, and the missing edits read as
  // offset 0, value 0, which cut B to empty.
  const tInput edit_bytes = reader.Take(4 * edits);
  tDumpPair pair{ImageOf(reader.Rest(), LongestModelImage), {}};
  pair.b = pair.a;
  tInputReader edit(edit_bytes);
  for (std::size_t k = 0; k < edits; ++k) {
    const std::size_t offset = edit.Bytes3();
    const std::uint8_t value = edit.Byte();
    if (value != 0) {
      if (offset < pair.b.size()) pair.b[offset] ^= value;
      continue;
    }
    const std::size_t length = offset % (LongestModelImage + 1), before = pair.b.size();
    pair.b.resize(length);
    // resize filled the new bytes with zeros; the pattern replaces them, as DumpPairForm expects
    // of bytes past A's end.
    if (length > before) std::memcpy(pair.b.data() + before, Pattern().data() + before, length - before);
  }
  return pair;
}

tBytes DumpPairForm(tInput a_form, tInput a, tInput b) {
  tBytes edits;
  const auto add = [&](std::size_t offset, std::uint8_t value) {
    // The count must fit one byte, so differences after the 255th edit are dropped and B comes
    // back only in part.
    if (edits.size() / 4 == 255) return;
    AppendLittleEndian(edits, static_cast<std::uint32_t>(offset), 3);
    edits.push_back(value);
  };
  // The length edit goes first, so that the bytes the later edits XOR already exist when they are
  // decoded.
  if (b.size() != a.size()) add(b.size(), 0);
  for (std::size_t at = 0; at < b.size(); ++at) {
    const std::uint8_t was = at < a.size() ? a[at] : PatternByte(at);
    // Differing bytes XOR to a nonzero value, so this can't be taken for a length edit: 12 in A
    // and 1F in B at offset 5 give 05 00 00 0D.
    if (was != b[at]) add(at, static_cast<std::uint8_t>(was ^ b[at]));
  }
  tBytes form{0x00, static_cast<std::uint8_t>(edits.size() / 4)};
  Append(form, edits);
  Append(form, a_form);
  return form;
}

tFileSetPair FileSetPairOf(tInput input) {
  tInputReader reader(input.subspan(std::min<std::size_t>(1, input.size())));
  tFileSetPair pair;
  // Each pass takes at least the side byte, so the loop ends. An entry with neither side bit is
  // read past and stored nowhere.
  while (!reader.AtEnd()) {
    const std::uint8_t side = reader.Byte();
    const tInput name = reader.Take(reader.Byte() % 16);
    const tInput content = reader.Take(reader.Bytes2() % 2049);
    const std::string key(name.begin(), name.end());
    if (side & 1) pair.a[key].assign(content.begin(), content.end());
    if (side & 2) pair.b[key].assign(content.begin(), content.end());
  }
  return pair;
}

tBytes FileSetPairForm(const tFileSet& a, const tFileSet& b) {
  tBytes form{0x01};
  const auto add = [&](std::uint8_t side, const std::string& name, const tBytes& content) {
    form.push_back(side);
    // Decoding reduces the lengths, so only names up to 15 bytes and contents up to 2048 come back
    // whole.
    form.push_back(static_cast<std::uint8_t>(name.size()));
    Append(form, {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    AppendLittleEndian(form, static_cast<std::uint32_t>(content.size()), 2);
    Append(form, content);
  };
  for (const auto& [name, content] : a) {
    const auto in_b = b.find(name);
    add(in_b != b.end() && in_b->second == content ? 3 : 1, name, content);
  }
  // Files alike on both sides were written once above, with side 3, and are passed over here.
  for (const auto& [name, content] : b) {
    const auto in_a = a.find(name);
    if (in_a == a.end() || in_a->second != content) add(2, name, content);
  }
  return form;
}

tReadSet ReadSetOf(tInput input) {
  tInputReader reader(input);
  const std::size_t count = 2 + reader.Byte() % 6;
  tReadSet set;
  set.piece_blocks = reader.Byte();
  set.preferred = static_cast<std::uint32_t>(reader.Byte() % count);
  const tInput rest = reader.Rest();
  const std::size_t length = rest.size() / count;
  for (std::size_t k = 0; k < count; ++k)
    set.reads.emplace_back(rest.begin() + static_cast<std::ptrdiff_t>(k * length),
                           rest.begin() + static_cast<std::ptrdiff_t>((k + 1) * length));
  return set;
}

tBytes ReadSetForm(const tReadSet& set) {
  // Needs 2 to 7 reads of equal length: 7 are stored as 5 and decode as 2 + 5 % 6 = 7, but 8 would
  // be stored as 6 and decode as 2.
  tBytes form{static_cast<std::uint8_t>(set.reads.size() - 2), static_cast<std::uint8_t>(set.piece_blocks),
              static_cast<std::uint8_t>(set.preferred)};
  for (const tBytes& read : set.reads) Append(form, read);
  return form;
}

tSessionInput PageSessionOf(tInput input) {
  tInputReader reader(input);
  tSessionInput session;
  session.room_pages = PageRoomOf(reader.Byte());
  // The actions stay a view of the input, which must outlive the session, while the dumps are
  // copies.
  session.actions = reader.Take(reader.Bytes2());
  session.dumps = DumpPairOf(reader.Rest());
  return session;
}

// `room` is the raw byte, not the page count: 70 decodes to 4 + 70 % 64 = 10 pages.
tBytes PageSessionForm(std::uint8_t room, tInput actions, tInput dump_pair_form) {
  tBytes form{room};
  AppendLittleEndian(form, static_cast<std::uint32_t>(actions.size()), 2);
  Append(form, actions);
  Append(form, dump_pair_form);
  return form;
}
