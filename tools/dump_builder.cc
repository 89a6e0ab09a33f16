/*
 * Grows an in-memory image one 256 KiB unit at a time. Block 0 of a unit is its table of 256
 * four-byte entries, blocks 1 to 255 its data. The setters address the last unit by counting back
 * from the end of bytes_, so a unit must be finished before the next is added.
 */
#include "dump_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {
constexpr std::size_t UnitBytes = 0x40000;
constexpr std::size_t BlockBytes = 1024;
}  // namespace

tDumpBuilder& tDumpBuilder::AddUnit() {
  const std::size_t unit = bytes_.size() / UnitBytes;
  bytes_.resize(bytes_.size() + UnitBytes, 0xFF);
  // Taken after the resize, which may move the buffer.
  std::uint8_t* base = bytes_.data() + unit * UnitBytes;
  // Starts at 1 so that block 0 keeps the 0xFF fill.
  for (std::size_t block = 1; block < 256; ++block)
    for (std::size_t k = 0; k < BlockBytes; ++k)
      base[block * BlockBytes + k] = static_cast<std::uint8_t>(
          k == 0 ? unit : k == 1 ? block : unit * 31 + block * 7 + k * 13);
  return *this;
}

tDumpBuilder& tDumpBuilder::SetEntry(std::uint32_t index, std::uint32_t value) {
  if (bytes_.empty() || index > 255) throw std::logic_error("no such entry");
  std::uint8_t* entry = bytes_.data() + bytes_.size() - UnitBytes + 4 * index;
  // Low byte first: 0x1234 is stored as 34 12 00 00.
  for (int k = 0; k < 4; ++k) entry[k] = static_cast<std::uint8_t>(value >> (8 * k));
  return *this;
}

tDumpBuilder& tDumpBuilder::FillBlock(std::uint32_t index, std::uint8_t byte) {
  if (bytes_.empty() || index == 0 || index > 255) throw std::logic_error("no such block");
  std::fill_n(bytes_.end() - static_cast<std::ptrdiff_t>(UnitBytes - index * BlockBytes),
              BlockBytes, byte);
  return *this;
}

tDumpBuilder& tDumpBuilder::NameAllBlocks(std::uint16_t first_number) {
  // Numbers wrap at 16 bits: from 65535, block 2 gets 0.
  for (std::uint32_t index = 1; index < 256; ++index)
    SetEntry(index, static_cast<std::uint16_t>(first_number + index - 1));
  return *this;
}

std::vector<std::uint8_t> tDumpBuilder::Block(std::uint32_t unit,
                                              std::uint32_t index,
                                              std::size_t image_length) const {
  const std::size_t start = unit * UnitBytes + index * BlockBytes;
  const std::size_t end = std::min(start + BlockBytes, image_length);
  // With image_length 1500, block 1 of unit 0 yields 476 bytes and block 2 none.
  if (start >= end) return {};
  return {bytes_.begin() + static_cast<std::ptrdiff_t>(start),
          bytes_.begin() + static_cast<std::ptrdiff_t>(end)};
}

void tDumpBuilder::WriteTo(const std::string& path, std::size_t length) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()),
            static_cast<std::streamsize>(std::min(length, bytes_.size())));
  if (!out) throw std::runtime_error("cannot write " + path);
}
