#pragma once

// What a terminal shows, for the tests of console output.

#include <string>
#include <vector>

// What a terminal shows for `bytes`, line by line: CR goes back to the
// line's start, LF down to the next line's start, ESC [ K erases to the end
// of the line, other escape sequences move nothing, and each character
// takes one column. A console emulation may redraw a line it had shown, so
// the screen is what counts, not the bytes that drew it.
inline std::vector<std::string> ScreenLines(const std::string& bytes) {
  std::vector<std::vector<std::string>> lines(1);
  std::size_t line = 0, column = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == '\r') {
      column = 0;
    } else if (byte == '\n') {
      if (++line == lines.size()) lines.emplace_back();
      column = 0;
    } else if (byte == 0x1B && at + 1 < bytes.size() && bytes[at + 1] == '[') {
      at += 2;
      while (at < bytes.size() && (bytes[at] < 0x40 || bytes[at] > 0x7E)) ++at;
      if (at < bytes.size() && bytes[at] == 'K' && column < lines[line].size())
        lines[line].resize(column);
    } else {
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (lines[line].size() <= column) lines[line].resize(column + 1, " ");
      lines[line][column++] = bytes.substr(at, length);
      at += length - 1;
    }
  }
  std::vector<std::string> shown;
  for (const auto& cells : lines) {
    std::string text;
    for (const std::string& cell : cells) text += cell;
    shown.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  return shown;
}
