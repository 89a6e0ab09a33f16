/*
 * Splits the line in one pass, with each double quote switching whether separators end the word.
 */
#include "platform/command_line.h"

namespace {
// Without the cast, a UTF-8 byte such as 0xE3 would be negative where char is signed, and would
// split a name.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    while (at < command_line.size() && IsSeparator(command_line[at])) ++at;
    if (at == command_line.size()) return words;
    std::string word;
    bool quoted = false;
    for (; at < command_line.size() && (quoted || !IsSeparator(command_line[at])); ++at) {
      if (command_line[at] == '"')
        quoted = !quoted;
      else
        word += command_line[at];
    }
    words.push_back(std::move(word));
  }
}
