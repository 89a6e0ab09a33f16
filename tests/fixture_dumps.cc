/*
 * Builds small dump images in memory and lays them out in a scratch folder for tests. A
 * description is read line by line: each line is split into words, the first word and the word
 * count choose the action, and a line that fits none throws. Lines take effect in order, so a
 * patch needs its file laid out by an earlier line, and lines before a bad one have already been
 * carried out.
 */
#include "fixture_dumps.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "dump_builder.h"
#include "split_model.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> RecurringDump() {
  tDumpBuilder dump;
  dump.AddUnit()
      .SetEntry(0, 0x00000001)
      .SetEntry(1, 0x0010)
      .SetEntry(2, 0x0011)
      .SetEntry(3, 0x0010)
      .SetEntry(4, 0x12340040)
      .SetEntry(9, 0x0777);
  // ChangedDump and the merge page's patch count on these places: block 1 starts at 0x40000 + 1 *
  // 0x400 = 0x40400, block 41 at 0x40000 + 41 * 0x400 = 0x4A400.
  dump.AddUnit()
      .SetEntry(1, 0x0011)
      .SetEntry(2, 0x0020)
      .SetEntry(3, 0x0010)
      .SetEntry(5, 0x0040)
      .FillBlock(6, 0xFF)
      .SetEntry(41, 0x01A7);
  dump.AddUnit()
      .SetEntry(0, 0x5A5A0002)
      .SetEntry(1, 0x0020)
      .SetEntry(2, 0x0050)
      .SetEntry(3, 0x0010)
      .SetEntry(4, 0x0777);
  return dump.bytes();
}

std::vector<std::uint8_t> ChangedDump() {
  std::vector<std::uint8_t> image = RecurringDump();
  // XOR with a nonzero value changes each of the 16 bytes, whatever it held.
  for (std::size_t at = 0x40400 + 0x100; at <= 0x40400 + 0x10F; ++at) image[at] ^= 0xA5;
  // Stores the value low byte first, so 0x0099 becomes 99 00 00 00.
  const auto set_entry = [&](std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) image[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
  };
  set_entry(0x80000 + 2 * 4, 0xFFFFFFFF);  // unit 2, block 2: 0050 no more
  set_entry(0x40000 + 9 * 4, 0x0099);      // unit 1, block 9, free: now 0099
  return image;
}

std::size_t HexNumber(const std::string& text, const std::string& line) {
  std::size_t used = 0;
  const unsigned long value = std::stoul(text, &used, 16);
  // std::stoul stops quietly at the first character that is no digit, so "4G" would pass as 4
  // without this check.
  if (used != text.size()) throw std::invalid_argument("not a hex number in: " + line);
  return value;
}

void WriteMaking(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  WriteFile(path.string(), bytes);
}

}  // namespace

std::vector<std::uint8_t> FixtureDump(const std::string& kind) {
  if (kind == "two-units") {
    tDumpBuilder dump;
    dump.AddUnit().SetEntry(1, 0x0001).AddUnit().SetEntry(1, 0x0002);
    return dump.bytes();
  }
  if (kind == "recurring") return RecurringDump();
  if (kind == "changed") return ChangedDump();
  if (kind == "bebe") return {0xBA, 0xBE, 0x01, 0x02};
  throw std::invalid_argument("no fixture dump " + kind);
}

void MakeFixture(const tScratch& scratch, const std::string& description) {
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    const std::string what = word.empty() ? "" : word[0];
    if ((what == "dump" || what == "tree") && (word.size() == 3 || word.size() == 4)) {
      std::vector<std::uint8_t> image = FixtureDump(word[1]);
      // A LENGTH beyond the image keeps all of it; "dump bebe x 3" keeps BA BE 01.
      if (word.size() == 4) image = Prefix(image, std::min(image.size(), HexNumber(word[3], line)));
      const fs::path path = scratch.WorkPath(word[2]);
      if (what == "dump") {
        WriteMaking(path, AsText(image));
      } else {
        fs::create_directories(path);
        for (const auto& [name, bytes] : ExpectedBlockFiles(image))
          WriteBytes((path / name).string(), bytes);
      }
    } else if (what == "file" && word.size() == 4) {
      // The size is decimal but the fill byte hex: "file f 10 10" gives ten bytes of 0x10.
      const std::size_t size = std::stoul(word[2]);
      WriteMaking(scratch.WorkPath(word[1]),
                  std::string(size, static_cast<char>(HexNumber(word[3], line))));
    } else if (what == "patch" && word.size() >= 4) {
      const fs::path path = scratch.WorkPath(word[1]);
      std::vector<std::uint8_t> bytes = ReadBytes(path.string());
      std::size_t at = HexNumber(word[2], line);
      for (std::size_t k = 3; k < word.size(); ++k, ++at) {
        // A patch can't lengthen the file, and since writing waits for the loop's end, a refused
        // line leaves the file as it was.
        if (at >= bytes.size()) throw std::invalid_argument("a patch past the file's end: " + line);
        bytes[at] = static_cast<std::uint8_t>(HexNumber(word[k], line));
      }
      WriteBytes(path.string(), bytes);
    } else {
      throw std::invalid_argument("not a fixture line: " + line);
    }
  }
}
