#include "map/svg_picture.h"

#include <array>

#include "map/json_report.h"
#include "core/dump_format.h"
#include "text/hex_text.h"

namespace {

using tGeometry = tSvgGeometry;
constexpr int GridWidth = static_cast<int>(BlocksPerUnit) * tGeometry::CellWidth;
constexpr int PictureWidth = tGeometry::GridLeft + GridWidth + 16;
constexpr tBlockState States[] = {tBlockState::Header, tBlockState::Kept, tBlockState::Superseded,
                                  tBlockState::Free, tBlockState::Absent};
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence at the start of `text` if it encodes a
// character XML allows, else 0.
std::size_t XmlCharacterLength(std::string_view text) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(k) & 0x3F);
  }
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF) return 0;
  if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

// One path per state: a closed rectangle for each run of cells.
std::array<std::string, BlockStateCount> RunShapes(const tDumpMap& map) {
  std::array<std::string, BlockStateCount> shapes;
  for (std::uint32_t unit = 0; unit < map.unit_count(); ++unit) {
    const int y = tGeometry::GridTop + static_cast<int>(unit) * tGeometry::RowPitch;
    std::uint32_t start = 0;
    while (start < BlocksPerUnit) {
      const tBlockState state = map.states[unit * BlocksPerUnit + start];
      std::uint32_t end = start + 1;
      while (end < BlocksPerUnit && map.states[unit * BlocksPerUnit + end] == state) ++end;
      const int x = tGeometry::GridLeft + static_cast<int>(start) * tGeometry::CellWidth;
      const int width = static_cast<int>(end - start) * tGeometry::CellWidth;
      std::string& shape = shapes[static_cast<std::size_t>(state)];
      shape += 'M';
      shape += std::to_string(x);
      shape += ' ';
      shape += std::to_string(y);
      shape += 'h';
      shape += std::to_string(width);
      shape += 'v';
      shape += std::to_string(tGeometry::CellHeight);
      shape += "h-";
      shape += std::to_string(width);
      shape += 'z';
      start = end;
    }
  }
  return shapes;
}

std::string Title(const tDumpMap& map, const std::string& dump_name) {
  return dump_name + ": " + DWordToHex(map.image_length) + " bytes, " +
         std::to_string(map.unit_count()) + (map.unit_count() == 1 ? " unit" : " units") +
         "; the split writes " + std::to_string(map.files_written) + " files (" +
         std::to_string(map.distinct_numbers) + " numbers); " +
         std::to_string(map.count(tBlockState::Superseded)) + " superseded";
}

std::string Legend(const tDumpMap& map) {
  std::string legend;
  int x = tGeometry::GridLeft;
  for (const tBlockState state : States) {
    legend += "<rect x=\"" + std::to_string(x) + "\" y=\"44\" width=\"10\" height=\"10\" fill=\"" +
              StateColour(state) + "\" stroke=\"#000000\" stroke-width=\"0.5\"/>";
    legend += "<text x=\"" + std::to_string(x + 14) + "\" y=\"53\">" + StateName(state) + " " +
              std::to_string(map.count(state)) + "</text>\n";
    x += 150;
  }
  return legend;
}

std::string UnitLabels(const tDumpMap& map) {
  std::string labels = "<g font-family=\"monospace\" font-size=\"10\">\n";
  for (std::uint32_t unit = 0; unit < map.unit_count(); ++unit) {
    const int y = tGeometry::GridTop + static_cast<int>(unit) * tGeometry::RowPitch + 9;
    labels += "<text x=\"8\" y=\"" + std::to_string(y) + "\">" + DWordToHex(map.units[unit].offset) +
              "</text>\n";
  }
  return labels + "</g>\n";
}

}  // namespace

const char* StateColour(tBlockState state) {
  switch (state) {
    case tBlockState::Header: return "#3060C0";
    case tBlockState::Free: return "#D8D8D8";
    case tBlockState::Kept: return "#2E9E4E";
    case tBlockState::Superseded: return "#D83A2A";
    case tBlockState::Absent: return "#F0D890";
  }
  return "#000000";
}

std::string XmlText(std::string_view text) {
  std::string escaped;
  while (!text.empty()) {
    const std::size_t length = XmlCharacterLength(text);
    if (length == 0) {
      escaped += Replacement;
      text.remove_prefix(1);
      continue;
    }
    switch (text[0]) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return escaped;
}

std::string SvgPicture(const tDumpMap& map, const std::string& dump_name) {
  const int height = tGeometry::GridTop + static_cast<int>(map.unit_count()) * tGeometry::RowPitch + 10;
  const std::string title = XmlText(Title(map, dump_name));
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(PictureWidth) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
         std::to_string(PictureWidth) + " " + std::to_string(height) + "\">\n";
  svg += "<title>" + title + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n";
  svg += "<g font-family=\"sans-serif\" font-size=\"12\" fill=\"#000000\">\n";
  svg += "<text x=\"8\" y=\"24\" font-size=\"14\">" + title + "</text>\n";
  svg += Legend(map) + "</g>\n";
  svg += UnitLabels(map);
  const auto shapes = RunShapes(map);
  for (const tBlockState state : States) {
    const std::string& shape = shapes[static_cast<std::size_t>(state)];
    if (!shape.empty())
      svg += "<path fill=\"" + std::string(StateColour(state)) + "\" d=\"" + shape + "\"/>\n";
  }
  return svg + "</svg>\n";
}
