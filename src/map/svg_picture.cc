#include "map/svg_picture.h"

#include <array>
#include <optional>
#include <vector>

#include "model/dump_format.h"
#include "model/unicode_text.h"
#include "model/utf8_text.h"
#include "text/hex_text.h"

namespace {

using tGeometry = tSvgGeometry;
constexpr int GridWidth = static_cast<int>(BlocksPerUnit) * tGeometry::CellWidth;
constexpr int PictureWidth = tGeometry::GridLeft + GridWidth + 16;
constexpr tBlockState States[] = {tBlockState::Header, tBlockState::Kept, tBlockState::Superseded,
                                  tBlockState::Free, tBlockState::Absent};

// Length of the UTF-8 character at the start of `text` if XML allows it,
// else 0: XML leaves out the control characters but tab and the line
// ends, and U+FFFE and U+FFFF.
std::size_t XmlCharacterLength(std::string_view text) {
  std::size_t length = 0;
  char32_t point = 0;
  if (!NextCodePoint(text, length, point)) return 0;
  const bool allowed = point >= 0x20 || point == '\t' || point == '\n' || point == '\r';
  return allowed && point != 0xFFFE && point != 0xFFFF ? length : 0;
}

struct tRun {
  std::uint32_t unit;
  // Both ends are inclusive, so a run of one block has first equal to last.
  std::uint32_t first, last;  // block indexes within the unit
  tBlockState state;
};

// The runs of one state within each unit, unit by unit.
std::vector<tRun> Runs(const tDumpMap& map) {
  std::vector<tRun> runs;
  for (std::uint32_t unit = 0; unit < map.unit_count(); ++unit) {
    // Relies on `states` holding BlocksPerUnit entries for every unit, absent blocks included.
    const tBlockState* const row = map.states.data() + unit * BlocksPerUnit;
    // Each pass takes the longest run from `first` and resumes after it. A row starting Header,
    // Kept, Kept, Free gives 0 to 0, then 1 to 2, then a run from 3. Starting afresh for each unit
    // keeps a run from crossing rows.
    for (std::uint32_t first = 0; first < BlocksPerUnit;) {
      std::uint32_t last = first;
      while (last + 1 < BlocksPerUnit && row[last + 1] == row[first]) ++last;
      runs.push_back({unit, first, last, row[first]});
      first = last + 1;
    }
  }
  return runs;
}

int CellX(std::uint32_t index) {
  return tGeometry::GridLeft + static_cast<int>(index) * tGeometry::CellWidth;
}
int RowY(std::uint32_t unit) {
  return tGeometry::GridTop + static_cast<int>(unit) * tGeometry::RowPitch;
}

std::string Place(const tDumpMap& map, std::uint32_t unit) {
  return "unit " + DWordToHex(map.units[unit].offset) + ", ";
}

// What a run's tooltip says: its unit, its blocks and its state, and the
// number of a run of one block that has one.
std::string RunTitle(const tDumpMap& map, const tRun& run) {
  std::string title = Place(map, run.unit);
  title += run.first == run.last ? "block " + std::to_string(run.first)
                                 : "blocks " + std::to_string(run.first) + " to " +
                                       std::to_string(run.last);
  title += ": ";
  title += StateName(run.state);
  if (run.first == run.last && CarriesNumber(run.state))
    title += ", number " + WordToHex(map.numbers[run.unit * BlocksPerUnit + run.first]);
  return title;
}

// One group per state, of a rectangle with a title for each of its runs.
std::string RunShapes(const tDumpMap& map) {
  // Runs arrive unit by unit, so they are sorted into one string per state here; each group can
  // then set its fill once for all its rectangles.
  std::array<std::string, BlockStateCount> shapes;
  for (const tRun& run : Runs(map)) {
    std::string& shape = shapes[static_cast<std::size_t>(run.state)];
    shape += "<rect x=\"" + std::to_string(CellX(run.first)) + "\" y=\"" +
             std::to_string(RowY(run.unit)) + "\" width=\"" +
             std::to_string(static_cast<int>(run.last - run.first + 1) * tGeometry::CellWidth) +
             "\" height=\"" + std::to_string(tGeometry::CellHeight) + "\"><title>" +
             RunTitle(map, run) + "</title></rect>\n";
  }
  std::string groups;
  for (const tBlockState state : States) {
    const std::string& shape = shapes[static_cast<std::size_t>(state)];
    if (shape.empty()) continue;
    groups += "<g class=\"" + std::string(StateName(state)) + "\" fill=\"" + StateColour(state) +
              "\">\n" + shape + "</g>\n";
  }
  return groups;
}

// A black frame outside a white one around the cell at (x, y), which shows
// on a cell of any colour.
std::string CutFrame(int x, int y) {
  // The ".5" is joined on as text, so x - margin and y - margin must not be negative. It centres
  // the one-unit stroke on whole pixels: with x = 100 and margin 2 the left edge is 98.5 and the
  // stroke covers 98 to 99. The two margins put both frames just outside the cell. With no fill,
  // the pointer inside still reaches the run beneath and its tooltip.
  const auto frame = [&](int margin, const char* colour) {
    return "<rect x=\"" + std::to_string(x - margin) + ".5\" y=\"" + std::to_string(y - margin) +
           ".5\" width=\"" + std::to_string(tGeometry::CellWidth + 2 * margin - 1) +
           "\" height=\"" + std::to_string(tGeometry::CellHeight + 2 * margin - 1) +
           "\" fill=\"none\" stroke=\"" + colour + "\"/>";
  };
  return frame(2, "#000000") + frame(1, "#FFFFFF");
}

// The mark of the block that the end of a cut dump leaves part of, if any.
std::string CutMark(const tDumpMap& map) {
  const std::optional<std::uint32_t> cut = CutPosition(map);
  if (!cut) return "";
  const std::uint32_t position = *cut;
  const std::uint32_t unit = position / BlocksPerUnit, index = position % BlocksPerUnit;
  return "<g class=\"cut\">" + CutFrame(CellX(index), RowY(unit)) + "<title>" + Place(map, unit) +
         "block " + std::to_string(index) + ": cut, " + std::to_string(map.bytes(position)) +
         " of its " + std::to_string(BlockSize) + " bytes in the dump</title></g>\n";
}

std::string Legend(const tDumpMap& map) {
  std::string legend;
  int x = tGeometry::GridLeft;
  for (const tBlockState state : States) {
    legend += "<rect x=\"" + std::to_string(x) + "\" y=\"44\" width=\"10\" height=\"10\" fill=\"" +
              StateColour(state) + "\" stroke=\"#000000\" stroke-width=\"0.5\"/>";
    legend += "<text x=\"" + std::to_string(x + 14) + "\" y=\"53\">" + StateName(state) + " " +
              std::to_string(map.count(state)) + "</text>\n";
    // A fixed step, so a state's name and count must fit in 150 less the 14 that the swatch takes.
    x += 150;
  }
  // The swatch size is written out here, while CutFrame takes its size from CellWidth and
  // CellHeight; a change to the cell size must be made here too.
  legend += "<rect x=\"" + std::to_string(x + 3) + "\" y=\"44\" width=\"4\" height=\"10\" " +
            "fill=\"#FFFFFF\"/>" + CutFrame(x + 3, 44) + "<text x=\"" + std::to_string(x + 14) +
            "\" y=\"53\">cut: part of it in the dump</text>\n";
  return legend;
}

// The block axis along the top: a tick for every 16 blocks, a label for
// every 32 and for the last block.
std::string BlockAxis() {
  std::string axis =
      "<g class=\"axis\" font-family=\"sans-serif\" font-size=\"10\" text-anchor=\"middle\">\n";
  axis += "<text x=\"" + std::to_string(tGeometry::GridLeft) +
          "\" y=\"74\" text-anchor=\"start\">Block within the unit</text>\n";
  // Labels go to `axis` as they are met, while the ticks gather in one path that is added at the
  // end.
  std::string ticks;
  for (std::uint32_t index = 0; index < BlocksPerUnit; ++index) {
    const bool labelled = index % 32 == 0 || index == BlocksPerUnit - 1;
    if (index % 16 != 0 && !labelled) continue;
    const int centre = CellX(index) + tGeometry::CellWidth / 2;
    // Ticks end 2 above the grid, which leaves room for the outer line of a cut frame on the first
    // row. Labelled ones are 7 high, the others 4.
    const int top = labelled ? tGeometry::GridTop - 9 : tGeometry::GridTop - 6;
    ticks += 'M';
    ticks += std::to_string(centre - 1) + " " + std::to_string(top) + "h2v" +
             std::to_string(tGeometry::GridTop - 2 - top) + "h-2z";
    if (labelled)
      axis += "<text x=\"" + std::to_string(centre) + "\" y=\"" +
              std::to_string(tGeometry::GridTop - 12) + "\">" + std::to_string(index) +
              "</text>\n";
  }
  return axis + "<path class=\"ticks\" fill=\"#000000\" d=\"" + ticks + "\"/>\n</g>\n";
}

// The unit offsets down the left, under their heading.
std::string UnitLabels(const tDumpMap& map) {
  std::string labels = "<g class=\"units\" font-family=\"monospace\" font-size=\"10\">\n";
  labels += "<text x=\"8\" y=\"" + std::to_string(tGeometry::GridTop - 3) +
            "\" font-family=\"sans-serif\">Unit offset</text>\n";
  for (std::uint32_t unit = 0; unit < map.unit_count(); ++unit) {
    // SVG places text by its baseline, hence the 9 down from the top of the row.
    labels += "<text x=\"8\" y=\"" + std::to_string(RowY(unit) + 9) + "\">" +
              DWordToHex(map.units[unit].offset) + "</text>\n";
  }
  return labels + "</g>\n";
}

}  // namespace

std::string XmlText(std::string_view text) {
  std::string escaped;
  while (!text.empty()) {
    const std::size_t length = XmlCharacterLength(text);
    if (length == 0) {
      escaped += ReplacementCharacter;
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
  const int height = RowY(map.unit_count()) + 10;
  const std::string title = XmlText(dump_name + ": " + DumpSentence(map));
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(PictureWidth) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
         std::to_string(PictureWidth) + " " + std::to_string(height) + "\">\n";
  svg += "<title>" + title + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n";
  svg += "<g font-family=\"sans-serif\" font-size=\"12\" fill=\"#000000\">\n";
  svg += "<text x=\"8\" y=\"24\" font-size=\"14\">" + title + "</text>\n";
  svg += Legend(map) + "</g>\n";
  svg += BlockAxis() + UnitLabels(map) + RunShapes(map) + CutMark(map);
  return svg + "</svg>\n";
}
