/*
 * Turns a PNG file into one 0xRRGGBB number per pixel. ReadPng walks the chunks, inflates the
 * joined image data in one call, has Unfilter restore the bytes in place and then packs them.
 * Inflated data is a run of rows, each a filter byte and stride bytes, so both later steps advance
 * by stride + 1.
 */
#include "png_pixels.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

#include "tool_runner.h"

namespace {

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<unsigned char>(bytes.at(at + k));
  return value;
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b: for 10, 20, 12 the target is
// 18, the distances 8, 2, 6, and b wins.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes each row's filter in place.
void Unfilter(std::vector<std::uint8_t>& data, std::size_t stride, std::size_t pixel,
              std::uint32_t height) {
  // Zeros stand in for the row above the first.
  std::vector<std::uint8_t> previous(stride, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = data.data() + y * (stride + 1);
    const int filter = row[0];
    std::uint8_t* line = row + 1;
    for (std::size_t k = 0; k < stride; ++k) {
      // Left and upper neighbours are already restored here, as the filters require; k - pixel is
      // the same channel one pixel to the left.
      const int a = k >= pixel ? line[k - pixel] : 0, b = previous[k],
                c = k >= pixel ? previous[k - pixel] : 0;
      const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                            : filter == 4 ? Paeth(a, b, c) : 0;
      line[k] = static_cast<std::uint8_t>(line[k] + predicted);
    }
    previous.assign(line, line + stride);
  }
}

}  // namespace

tPixels ReadPng(const std::string& path) {
  const std::string file = ReadFile(path);
  if (file.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) throw std::runtime_error(path + ": not a PNG");
  tPixels pixels;
  int colour_type = 0;
  std::string compressed;
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::uint32_t length = BigEndian(file, at);
    const std::string type = file.substr(at + 4, 4);
    if (type == "IHDR") {
      pixels.width = BigEndian(file, at + 8);
      pixels.height = BigEndian(file, at + 12);
      colour_type = file.at(at + 17);
      if (file.at(at + 16) != 8 || file.at(at + 20) != 0 || (colour_type != 2 && colour_type != 6))
        throw std::runtime_error(path + ": a PNG form the tests do not read");
    } else if (type == "IDAT") {
      // Several IDAT chunks carry one zlib stream, so they are joined before inflating.
      compressed += file.substr(at + 8, length);
    }
    // 12 is the length, type and checksum fields, 4 bytes each.
    at += 12 + length;
  }
  const std::size_t pixel = colour_type == 6 ? 4 : 3;
  const std::size_t stride = pixels.width * pixel;
  std::vector<std::uint8_t> data((stride + 1) * pixels.height);
  uLongf size = data.size();
  // size goes in as the capacity and comes back as the bytes written, so too short a stream is
  // refused too.
  if (uncompress(data.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 compressed.size()) != Z_OK || size != data.size())
    throw std::runtime_error(path + ": bad image data");
  Unfilter(data, stride, pixel, pixels.height);
  for (std::uint32_t y = 0; y < pixels.height; ++y)
    for (std::uint32_t x = 0; x < pixels.width; ++x) {
      // The + 1 skips the row's filter byte; alpha, if present, is dropped.
      const std::uint8_t* p = data.data() + y * (stride + 1) + 1 + x * pixel;
      pixels.rgb.push_back(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
  return pixels;
}
