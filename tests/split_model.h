#pragma once

// What the split must leave in the output directory for a given image,
// worked out directly from the dump's layout, independently of the tool:
// each unit's header under "_" + its offset, each used block under its
// number, the block latest in the image winning, and a cut last unit
// written only as far as the image goes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using tFileContents = std::map<std::string, std::vector<std::uint8_t>>;

inline tFileContents ExpectedBlockFiles(const std::vector<std::uint8_t>& image) {
  constexpr std::size_t unit_size = 0x40000, block_size = 1024;
  tFileContents files;
  for (std::size_t unit = 0; unit == 0 || unit < image.size(); unit += unit_size) {
    for (std::size_t index = 0; index < 256; ++index) {
      const std::size_t start = unit + index * block_size;
      if (start >= image.size()) break;
      char name[16];
      if (index == 0) {
        std::snprintf(name, sizeof name, "_%08zX", unit);
      } else {
        const unsigned number = image[unit + 4 * index] | image[unit + 4 * index + 1] << 8;
        if (number == 0xFFFF) continue;
        std::snprintf(name, sizeof name, "%04X", number);
      }
      const std::size_t end = std::min(start + block_size, image.size());
      files[name].assign(image.begin() + static_cast<std::ptrdiff_t>(start),
                         image.begin() + static_cast<std::ptrdiff_t>(end));
    }
  }
  return files;
}

// Every regular file in `directory`, by name, with its bytes.
inline tFileContents ReadTree(const std::filesystem::path& directory) {
  tFileContents files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>());
  }
  return files;
}
