/*
 * Handles paths as plain text; joining and splitting share one drive test, so a name joined to
 * "c:" is found again at index 2.
 */
#include "platform/path_text.h"

namespace {

bool IsSeparator(char c, tPathRules rules) { return c == '/' || c == rules.separator; }

// "c:" and the like: a letter and a colon.
bool StartsWithDrive(std::string_view path, tPathRules rules) {
  // Setting bit 0x20 turns 'C' (0x43) into 'c' (0x63), so one range test takes both cases; no
  // character but a letter lands in a to z.
  const char letter = static_cast<char>(path.empty() ? 0 : path[0] | 0x20);
  return rules.drives && path.size() >= 2 && path[1] == ':' && letter >= 'a' && letter <= 'z';
}

}  // namespace

std::string PathInFolder(std::string_view folder, std::string_view name, tPathRules rules) {
  std::string path(folder);
  const bool drive_alone = folder.size() == 2 && StartsWithDrive(folder, rules);
  if (!path.empty() && !IsSeparator(path.back(), rules) && !drive_alone) path += rules.separator;
  path += name;
  return path;
}

std::size_t NameStart(std::string_view path, tPathRules rules) {
  const std::size_t separator = path.find_last_of(rules.separator == '/' ? "/" : "/\\");
  // A separator counts before a drive: the name starts at 7 in "c:\dir\x", at 2 in "c:x".
  if (separator != std::string_view::npos) return separator + 1;
  return StartsWithDrive(path, rules) ? 2 : 0;
}

std::string TemporaryFileName(std::string_view name, unsigned long process, int attempt) {
  std::string tail = ".";
  tail.append(std::to_string(process)).append(".").append(std::to_string(attempt)).append(".tmp");
  std::string temporary = ".";
  // The 1 is the leading dot. With the 11 characters of ".4242.0.tmp", a name of 243 gives exactly
  // 255 and is kept; one of 244 is replaced.
  if (1 + name.size() + tail.size() <= LongestFileName)
    temporary += name;
  else
    temporary += "quarnix3";
  return temporary + tail;
}
