#pragma once

// Reads the pixels of a PNG file as a renderer writes it (8 bits a
// channel, RGB or RGBA, not interlaced), for checking a rendered picture.

#include <cstdint>
#include <string>
#include <vector>

struct tPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row after row

  std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return rgb.at(y * width + x); }
};

// Throws std::runtime_error for a file it cannot read.
tPixels ReadPng(const std::string& path);
