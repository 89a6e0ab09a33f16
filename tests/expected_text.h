#pragma once

// The tool's texts as the tests expect them, built from the lines a run
// shows. Kept apart from the tool's code on purpose: a test that borrowed
// the tool's own strings could not catch a wrong one.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <string>
#include <vector>

// True when QUARNIX3_TARGET=windows: the program under test is the Windows
// build (run through QUARNIX3_UNDER_TEST, e.g. wine), with its line ends,
// path separator and error codes.
inline bool TargetIsWindows() {
  const char* target = std::getenv("QUARNIX3_TARGET");
  return target != nullptr && std::string_view(target) == "windows";
}

// The line end of the build under test: CR LF for the Windows program.
inline std::string Eol() { return TargetIsWindows() ? "\r\n" : "\n"; }

// Joins lines with the tool's line end, one after each line.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + Eol();
  return text;
}

// `text` with the build's line ends in place of "\n".
inline std::string WithEol(const std::string& text) {
  std::string converted;
  for (const char c : text) converted += c == '\n' ? Eol() : std::string(1, c);
  return converted;
}

// The separator the build under test puts between a folder and a name.
inline std::string Separator() { return TargetIsWindows() ? "\\" : "/"; }

// The path of `name` in `folder` as the build under test writes it.
inline std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + Separator() + name;
}

// The error report as the tool writes it, with its code location masked
// (see MaskCodeLocation) and its line end. The break inside the report is
// a lone LF on every platform.
inline std::string ErrorReport(const std::string& message,
                               const std::string& class_name = "EInOutError") {
  const std::string module = TargetIsWindows() ? "quarnix3.exe" : "quarnix3";
  return "Exception " + class_name + " in module " + module + " at ########.\n" + message + "." +
         Eol();
}

inline std::string HelpScreen() {
  return Lines({
    "(#)quarnix v3.0 by Kestrow, May, 2006",
    "(#)Parsing tool for SonyEricsson phones File System",
    "(#)Supported phones: k300, k500, k700, s700 and other with AFM FS",
    "",
    "   Usage: quarnix3.exe <filename.raw>",
    "   Hints: now we breaking entry file to FSBlocks only. Parsing will not perform.",
  });
}

inline std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The first three lines of a run that passes the probe and the load.
inline std::string RunStart(const std::string& name, std::uint32_t length) {
  return Lines({"Loading " + name + " header...OK!",
                "Loading entry file " + name + " to memory...OK! Read " + Hex8(length) + " bytes",
                "Building FS blocks array..."});
}

// One unit's heading lines and its row of `dots`, ended by the next line.
inline std::string UnitRow(std::uint32_t offset, std::uint32_t length, int dots) {
  return Eol() + Lines({"Processing: $" + Hex8(offset) + " from $" + Hex8(length),
                        "0%                                             100%",
                        "|        |         |         |         |         |"}) +
         std::string(static_cast<std::size_t>(dots), '.');
}

// The end of a run over whole units: the last row ended, then the prompt.
inline std::string FinishLines() { return Eol() + Lines({"Task finished! Press ENTER to quit."}); }

// The line that tells where a cut dump ends.
inline std::string CutUnitLine(std::uint32_t offset, std::uint32_t present) {
  return "The dump ends inside the unit at " + Hex8(offset) + ": " + Hex8(present) +
         " of its 00040000 bytes are present; blocks past the end are not written.";
}

// The split's progress display over an image of `length` bytes: one row
// per unit (the unit at 0 always), of 52 dots, every fifth of 53.
inline std::string ProgressRows(std::uint32_t length) {
  std::string text;
  std::uint32_t unit = 0;
  do {
    text += UnitRow(unit * 0x40000, length, unit % 5 == 4 ? 53 : 52);
    ++unit;
  } while (unit * 0x40000 < length);
  return text;
}

// A whole run over an image of `length` bytes: the progress rows, then the
// cut-unit line when the image is not a whole number of units.
inline std::string WholeRun(const std::string& name, std::uint32_t length) {
  const std::string text = RunStart(name, length) + ProgressRows(length);
  const std::uint32_t present = length % 0x40000;
  if (present == 0 && length != 0) return text + FinishLines();
  return text + Eol() +
         Lines({CutUnitLine(length - present, present), "Task finished! Press ENTER to quit."});
}
