#pragma once

// What quarnix3-map's --superseded and --free must write for a given image,
// worked out from the dump's layout independently of the program, and the
// check that the split's output and those files hold every byte of the dump
// that is not erased exactly once.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "split_model.h"

struct tUsedBlock {
  std::size_t offset;
  unsigned number;
  std::vector<std::uint8_t> bytes;
};

// Every block with a number other than FFFF and at least one byte in the
// image, in image order.
inline std::vector<tUsedBlock> UsedBlocks(const std::vector<std::uint8_t>& image) {
  std::vector<tUsedBlock> used;
  for (std::size_t unit = 0; unit < image.size(); unit += 0x40000) {
    for (std::size_t index = 1; index < 256; ++index) {
      const std::size_t start = unit + index * 1024;
      if (start >= image.size()) break;
      const unsigned number = image[unit + 4 * index] | image[unit + 4 * index + 1] << 8;
      if (number == 0xFFFF) continue;
      const std::size_t end = std::min(start + 1024, image.size());
      used.push_back({start, number,
                      {image.begin() + static_cast<std::ptrdiff_t>(start),
                       image.begin() + static_cast<std::ptrdiff_t>(end)}});
    }
  }
  return used;
}

// "NNNN@OOOOOOOO" for every used block that a later one of the same number
// supersedes.
inline tFileContents ExpectedSupersededFiles(const std::vector<std::uint8_t>& image) {
  const std::vector<tUsedBlock> used = UsedBlocks(image);
  std::map<unsigned, std::size_t> last;
  for (const tUsedBlock& block : used) last[block.number] = block.offset;
  tFileContents files;
  for (const tUsedBlock& block : used) {
    if (last[block.number] == block.offset) continue;
    char name[24];
    std::snprintf(name, sizeof name, "%04X@%08zX", block.number, block.offset);
    files[name] = block.bytes;
  }
  return files;
}

// The blocks free by their entry, with at least one byte in the image, in
// image order; `number` is FFFF.
inline std::vector<tUsedBlock> FreeBlocks(const std::vector<std::uint8_t>& image) {
  std::vector<tUsedBlock> free;
  for (std::size_t unit = 0; unit < image.size(); unit += 0x40000) {
    for (std::size_t index = 1; index < 256; ++index) {
      const std::size_t start = unit + index * 1024;
      if (start >= image.size()) break;
      if ((image[unit + 4 * index] & image[unit + 4 * index + 1]) != 0xFF) continue;
      const std::size_t end = std::min(start + 1024, image.size());
      free.push_back({start, 0xFFFF,
                      {image.begin() + static_cast<std::ptrdiff_t>(start),
                       image.begin() + static_cast<std::ptrdiff_t>(end)}});
    }
  }
  return free;
}

inline bool IsErased(const std::vector<std::uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// "FFFF@OOOOOOOO" for every free block that holds a byte other than FF.
inline tFileContents ExpectedFreeFiles(const std::vector<std::uint8_t>& image) {
  tFileContents files;
  for (const tUsedBlock& block : FreeBlocks(image)) {
    if (IsErased(block.bytes)) continue;
    char name[24];
    std::snprintf(name, sizeof name, "FFFF@%08zX", block.offset);
    files[name] = block.bytes;
  }
  return files;
}

// Where the bytes of a file of the split's tree or of a folder of placed
// blocks lie in the image: a header's and a placed block's names say so, a
// block file's is the last occurrence of its number. None for another name.
inline std::optional<std::size_t> PlaceOfFile(const std::string& name,
                                              const std::vector<tUsedBlock>& used) {
  const auto hex = [&](std::size_t from, std::size_t count) -> std::optional<std::size_t> {
    if (from + count > name.size()) return std::nullopt;
    std::size_t value = 0;
    for (std::size_t k = from; k < from + count; ++k) {
      const char c = name[k];
      const auto byte = static_cast<unsigned char>(c);
      if (!std::isxdigit(byte) || std::islower(byte)) return std::nullopt;
      value = value * 16 + static_cast<std::size_t>(std::isdigit(c) ? c - '0' : c - 'A' + 10);
    }
    return value;
  };
  if (name.size() == 9 && name[0] == '_') return hex(1, 8);
  if (name.size() == 13 && name[4] == '@' && hex(0, 4)) return hex(5, 8);
  if (name.size() != 4 || !hex(0, 4)) return std::nullopt;
  std::optional<std::size_t> last;
  for (const tUsedBlock& block : used)
    if (block.number == *hex(0, 4)) last = block.offset;
  return last;
}

// What is wrong, or "" when nothing is, with the claim that the given trees
// (the split's output, the superseded and the free blocks) together hold
// every byte of the image outside the erased free blocks exactly once: each
// file, laid where its name puts it, must match the image there, and every
// such byte must be covered by one file, no other byte by any.
inline std::string CheckEveryNonErasedByteHeldOnce(const std::vector<std::uint8_t>& image,
                                                   const std::vector<tFileContents>& trees) {
  const std::vector<tUsedBlock> used = UsedBlocks(image);
  std::vector<int> held(image.size());
  for (const tFileContents& tree : trees) {
    for (const auto& [name, bytes] : tree) {
      const std::optional<std::size_t> place = PlaceOfFile(name, used);
      if (!place || *place + bytes.size() > image.size()) return name + ": no place in the image";
      for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] != image[*place + k]) return name + ": holds other bytes than the image";
        ++held[*place + k];
      }
    }
  }
  std::vector<int> wanted(image.size(), 1);
  for (const tUsedBlock& block : FreeBlocks(image))
    if (IsErased(block.bytes))
      std::fill_n(wanted.begin() + static_cast<std::ptrdiff_t>(block.offset), block.bytes.size(),
                  0);
  for (std::size_t offset = 0; offset < image.size(); ++offset) {
    if (held[offset] != wanted[offset]) {
      char where[64];
      std::snprintf(where, sizeof where, "byte %08zX is held %d times, not %d", offset,
                    held[offset], wanted[offset]);
      return where;
    }
  }
  return "";
}
