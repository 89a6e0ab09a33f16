/*
 * Builds the plain-text report of a dump map by appending sections to one string, which TextReport
 * starts with the dump's name and length. The unit table, the totals and the recurring numbers
 * follow in that order, with a blank line between sections. Widths that depend on the counts are
 * measured before the first line that uses them.
 */
#include "map/text_report.h"

#include <algorithm>

#include "core/paths.h"
#include "text/hex_text.h"

namespace {

// A number that recurs in every block of a unit would otherwise give a line
// of thousands of characters.
constexpr std::size_t OffsetsPerLine = 8;

// Text wider than `width` comes back whole, so a column may shift but no digit is lost. The sizes
// are unsigned, so they are compared before the subtraction, which would otherwise wrap.
std::string RightAligned(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// `value` in decimal, right-aligned in `width` columns.
std::string DecimalInWidth(std::uint32_t value, std::size_t width) {
  return RightAligned(std::to_string(value), width);
}

void AppendUnits(const tDumpMap& map, std::string& report) {
  report += "Unit      Entry 0   Used  Free  Superseded  Absent\n";
  for (const tUnitSummary& unit : map.units) {
    // The counts take the widths of their headings and a missing entry 0 takes eight dashes, so a
    // change to the heading line needs the same change here.
    report += DWordToHex(unit.offset) + "  " +
              (unit.entry0 ? DWordToHex(*unit.entry0) : std::string(8, '-')) + "  " +
              DecimalInWidth(unit.used, 4) + "  " + DecimalInWidth(unit.free, 4) + "  " +
              DecimalInWidth(unit.superseded, 10) + "  " + DecimalInWidth(unit.absent, 6) + "\n";
  }
}

void AppendTotals(const tDumpMap& map, std::string& report) {
  // The largest total sets the width of all three: 2048, 1990 and 58 each take four columns.
  const std::size_t width =
      std::to_string(std::max({map.files_written, map.distinct_numbers,
                               map.count(tBlockState::Superseded)}))
          .size();
  report += "Files the split writes:  " + DecimalInWidth(map.files_written, width) + "\n";
  report += "Distinct block numbers:  " + DecimalInWidth(map.distinct_numbers, width) + "\n";
  report += "Superseded occurrences:  " + DecimalInWidth(map.count(tBlockState::Superseded), width) + "\n";
}

// One number's line: the number, its count and its offsets, the kept one
// marked, wrapped OffsetsPerLine a line with the continuations indented
// under the first offset.
void AppendRecurringNumber(const tRecurringNumber& entry, std::size_t width,
                           std::string& report) {
  const std::string head = WordToHex(entry.number) + "    " +
                           DecimalInWidth(static_cast<std::uint32_t>(entry.positions.size()), width) + " ";
  report += head;
  for (std::size_t k = 0; k < entry.positions.size(); ++k) {
    // With 20 positions the lines hold 8, 8 and 4 offsets; k = 0 is left out because the first
    // offset stands beside the head.
    if (k != 0 && k % OffsetsPerLine == 0) report.append("\n").append(head.size(), ' ');
    // The mark goes to the last position, so the list must end with the kept occurrence. Both
    // strings are two characters wide, which keeps the offsets in line.
    report += k + 1 == entry.positions.size() ? " *" : "  ";
    report += DWordToHex(PositionOffset(entry.positions[k]));
  }
  report += "\n";
}

void AppendRecurring(const tDumpMap& map, std::string& report) {
  if (map.recurring.empty()) {
    report += "Numbers that recur: none\n";
    return;
  }
  report += "Numbers that recur: " + std::to_string(map.recurring.size()) +
            " (* marks the occurrence the split keeps)\n";
  // Five is the length of "Count"; a count of six digits widens the column.
  std::size_t width = 5;
  for (const tRecurringNumber& entry : map.recurring)
    width = std::max(width, std::to_string(entry.positions.size()).size());
  report += "Number  " + RightAligned("Count", width) + "  Offsets\n";
  for (const tRecurringNumber& entry : map.recurring) AppendRecurringNumber(entry, width, report);
}

}  // namespace

std::string TextReport(const tDumpMap& map, const std::string& dump_name) {
  std::string report = "Dump: " + PrintedPath(dump_name) + "\n";
  report += "Length: " + LengthText(map) + "\n\n";
  AppendUnits(map, report);
  report += "\n";
  AppendTotals(map, report);
  report += "\n";
  AppendRecurring(map, report);
  return report;
}
