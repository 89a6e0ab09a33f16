/*
 * Copies text with each "\n" turned into the platform's line end, or unchanged where that is "\n"
 * already.
 */
#include "core/line_ends.h"

#include "platform/platform_text.h"

std::string WithLineEnds(std::string_view text) {
  if (LineEnd == "\n") return std::string(text);
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n')
      converted += LineEnd;
    else
      converted += c;
  }
  return converted;
}
