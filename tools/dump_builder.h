#pragma once

// Builds dump images in memory, unit by unit: the example and benchmark
// dumps of make_dump, the fuzz seeds and the tests' dumps.

#include <cstdint>
#include <string>
#include <vector>

class tDumpBuilder {
 public:
  // Appends a unit whose header entries all read FF FF FF FF (every block
  // free) and whose blocks 1 to 255 hold bytes unique to the unit and block.
  tDumpBuilder& AddUnit();

  // Sets entry `index` (0 to 255) of the last unit added.
  tDumpBuilder& SetEntry(std::uint32_t index, std::uint32_t value);

  // Fills block `index` (1 to 255) of the last unit added with `byte`.
  tDumpBuilder& FillBlock(std::uint32_t index, std::uint8_t byte);

  // Names blocks 1 to 255 of the last unit first_number, first_number + 1...
  tDumpBuilder& NameAllBlocks(std::uint16_t first_number);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // The image bytes of block `index` of unit `unit`, as far as the first
  // `image_length` bytes of the image hold them.
  std::vector<std::uint8_t> Block(std::uint32_t unit, std::uint32_t index,
                                  std::size_t image_length) const;
  std::vector<std::uint8_t> Block(std::uint32_t unit, std::uint32_t index) const {
    return Block(unit, index, bytes_.size());
  }

  // Writes the first `length` bytes of the image to `path`.
  void WriteTo(const std::string& path, std::size_t length) const;
  void WriteTo(const std::string& path) const { WriteTo(path, bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
};
