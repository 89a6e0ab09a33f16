#include "core/paths.h"

#include "model/printed_names.h"
#include "platform/platform_text.h"

namespace {

bool EndsWithSeparator(std::string_view path) {
  return path.back() == '/' || path.back() == PathSeparator;
}

bool IsDriveAlone(std::string_view path) {
  const char letter = static_cast<char>(path[0] | 0x20);
  return PathsHaveDrives && path.size() == 2 && path[1] == ':' && letter >= 'a' && letter <= 'z';
}

}  // namespace

std::string PathInFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !EndsWithSeparator(path) && !IsDriveAlone(path)) path += PathSeparator;
  path += name;
  return path;
}

std::string PrintedPath(std::string_view path) { return PrintedName(path, PathSeparator); }
