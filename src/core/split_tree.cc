#include "core/split_tree.h"

#include <algorithm>
#include <limits>

#include "core/image_load.h"
#include "platform/platform_text.h"

namespace {

// The value of `digits`, uppercase hex digits only, or nothing.
std::optional<std::uint32_t> HexValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char digit : digits) {
    const bool decimal = digit >= '0' && digit <= '9';
    if (!decimal && !(digit >= 'A' && digit <= 'F')) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(decimal ? digit - '0' : digit - 'A' + 10);
  }
  return value;
}

}  // namespace

std::optional<tTreeName> ParseTreeName(std::string_view name) {
  if (name.size() == 9 && name[0] == '_') {
    if (const auto offset = HexValue(name.substr(1)))
      return tTreeName{tTreeName::tKind::Header, *offset, 0};
  } else if (name.size() == 4) {
    if (const auto number = HexValue(name))
      return tTreeName{tTreeName::tKind::Block, 0, static_cast<std::uint16_t>(*number)};
  } else if (name.size() == 13 && name[4] == '@') {
    const auto number = HexValue(name.substr(0, 4));
    const auto offset = HexValue(name.substr(5));
    if (number && offset)
      return tTreeName{tTreeName::tKind::Placed, *offset, static_cast<std::uint16_t>(*number)};
  }
  return std::nullopt;
}

tTreeListing ListTree(tFileSystem& files, const std::string& folder) {
  tTreeListing listing;
  for (std::string& name : files.ListDirectory(folder)) {
    if (const auto parsed = ParseTreeName(name))
      listing.files.emplace(std::move(name), *parsed);
    else
      listing.others.push_back(std::move(name));
  }
  std::sort(listing.others.begin(), listing.others.end());
  return listing;
}

std::span<const std::uint8_t> ReadWholeFileInto(tFileSystem& files, const std::string& path,
                                                std::vector<std::uint8_t>& buffer) {
  const auto below_2_gib = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  const std::size_t length = files.ReadFileInto(path, buffer, below_2_gib);
  return {buffer.data(), length};  // after the read, which may move the buffer
}

std::string PathInFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != PathSeparator) path += PathSeparator;
  path += name;
  return path;
}
