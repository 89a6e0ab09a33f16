#pragma once

// The tool's texts as the tests expect them, built from the lines a run
// shows. Kept apart from the tool's code on purpose: a test that borrowed
// the tool's own strings could not catch a wrong one.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Joins lines with the tool's line end, one after each line.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The error report as the tool writes it, with its code location masked
// (see MaskCodeLocation) and its line end.
inline std::string ErrorReport(const std::string& message) {
  return "Exception EInOutError in module quarnix3 at ########.\n" + message + ".\n";
}

inline const std::string HelpScreen = Lines({
    "(#)quarnix v3.0 by Kestrow, May, 2006",
    "(#)Parsing tool for SonyEricsson phones File System",
    "(#)Supported phones: k300, k500, k700, s700 and other with AFM FS",
    "",
    "   Usage: quarnix3.exe <filename.raw>",
    "   Hints: now we breaking entry file to FSBlocks only. Parsing will not perform.",
});

inline std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The first three lines of a run that passes the probe and the load.
inline std::string RunStart(const std::string& name, std::uint32_t length) {
  return "Loading " + name + " header...OK!\nLoading entry file " + name +
         " to memory...OK! Read " + Hex8(length) + " bytes\nBuilding FS blocks array...\n";
}

// One unit's heading lines and its row of `dots`, ended by the next line.
inline std::string UnitRow(std::uint32_t offset, std::uint32_t length, int dots) {
  return "\nProcessing: $" + Hex8(offset) + " from $" + Hex8(length) +
         "\n0%                                             100%\n"
         "|        |         |         |         |         |\n" +
         std::string(static_cast<std::size_t>(dots), '.');
}

inline const std::string FinishLines = "\nTask finished! Press ENTER to quit.\n";

// A whole run over an image of `length` bytes: rows of 52 dots, every fifth
// of 53, and the cut-unit line when the image is not a whole number of units.
inline std::string WholeRun(const std::string& name, std::uint32_t length) {
  std::string text = RunStart(name, length);
  std::uint32_t unit = 0;
  do {
    text += UnitRow(unit * 0x40000, length, unit % 5 == 4 ? 53 : 52);
    ++unit;
  } while (unit * 0x40000 < length);
  const std::uint32_t present = length % 0x40000;
  if (present == 0 && length != 0) return text + FinishLines;
  return text + "\nThe dump ends inside the unit at " + Hex8(length - present) + ": " +
         Hex8(present) + " of its 00040000 bytes are present; blocks past the end are not written." +
         "\nTask finished! Press ENTER to quit.\n";
}
