#pragma once

// What quarnix3-map's --superseded must write for a given image, worked out
// from the dump's layout independently of the program, and the check that
// the split's output and those files hold every used block exactly once.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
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

// True when the block files of the split (its unit headers left out) and
// the superseded files together hold the bytes of every used block exactly
// once: the same contents, counted with repeats.
inline bool HoldEveryUsedBlockOnce(const std::vector<std::uint8_t>& image,
                                   const tFileContents& split_files,
                                   const tFileContents& superseded_files) {
  // Held as strings: GCC 12 at -O3 warns falsely on sorting byte vectors.
  std::vector<std::string> held, wanted;
  const auto as_text = [](const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
  };
  for (const auto& [name, bytes] : split_files)
    if (name.empty() || name[0] != '_') held.push_back(as_text(bytes));
  for (const auto& [name, bytes] : superseded_files) held.push_back(as_text(bytes));
  for (const tUsedBlock& block : UsedBlocks(image)) wanted.push_back(as_text(block.bytes));
  std::sort(held.begin(), held.end());
  std::sort(wanted.begin(), wanted.end());
  return held == wanted;
}
