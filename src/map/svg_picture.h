#pragma once

// The dump as a picture: one row per unit, one cell per block, one colour
// per state, each run of one state in a row drawn as one shape that names
// its place in a title; the block axis along the top, the unit offsets
// down the left, and a frame around the block a cut dump holds in part.

#include <string>

#include "model/dump_map.h"

struct tSvgGeometry {
  static constexpr int CellWidth = 4;
  static constexpr int CellHeight = 10;
  static constexpr int RowPitch = 12;
  static constexpr int GridLeft = 72;  // room for the unit offsets
  static constexpr int GridTop = 100;  // below the title, the legend and the block axis
};

// The whole SVG document.
std::string SvgPicture(const tDumpMap& map, const std::string& dump_name);

// `text` as XML character data: markup characters escaped, and every byte
// that is not part of a character XML allows replaced by U+FFFD, so that
// any name gives a well-formed document.
std::string XmlText(std::string_view text);
