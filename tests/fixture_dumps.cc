/*
 * Lays out a described fixture by reading the text line by line and acting on each at once, so a
 * patch has to come after the line that makes its file. A line that throws ends the work there,
 * and MakeFixture takes back nothing the earlier lines wrote.
 */
#include "fixture_dumps.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "split_model.h"

namespace fs = std::filesystem;

namespace {

// stoul stops at the first character that is no hex digit, so "1G" gives 1 with one of two
// characters used, and throws.
std::size_t HexNumber(const std::string& text, const std::string& line) {
  std::size_t used = 0;
  const unsigned long value = std::stoul(text, &used, 16);
  if (used != text.size()) throw std::invalid_argument("not a hex number in: " + line);
  return value;
}

void WriteMaking(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  WriteFile(path.string(), bytes);
}

}  // namespace

void MakeFixture(const tScratch& scratch, const std::string& description) {
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    // A line of blanks alone yields no words; its empty name matches no branch and reaches the
    // last throw.
    const std::string what = word.empty() ? "" : word[0];
    if ((what == "dump" || what == "tree") && (word.size() == 3 || word.size() == 4)) {
      std::vector<std::uint8_t> image = FixtureDump(word[1]);
      // A length beyond the dump is cut to its size: FF of the 4-byte bebe gives all 4.
      if (word.size() == 4) image = Prefix(image, std::min(image.size(), HexNumber(word[3], line)));
      const fs::path path = scratch.WorkPath(word[2]);
      if (what == "dump") {
        WriteMaking(path, AsText(image));
      } else {
        // Made here so that a dump with no block files still leaves its folder.
        fs::create_directories(path);
        for (const auto& [name, bytes] : ExpectedBlockFiles(image))
          WriteBytes((path / name).string(), bytes);
      }
    } else if (what == "file" && word.size() == 4) {
      const std::size_t size = std::stoul(word[2]);
      WriteMaking(scratch.WorkPath(word[1]),
                  std::string(size, static_cast<char>(HexNumber(word[3], line))));
    } else if (what == "patch" && word.size() >= 4) {
      const fs::path path = scratch.WorkPath(word[1]);
      std::vector<std::uint8_t> bytes = ReadBytes(path.string());
      std::size_t at = HexNumber(word[2], line);
      // The bytes are written back only after the loop, so a patch running past the end leaves the
      // file as it was.
      for (std::size_t k = 3; k < word.size(); ++k, ++at) {
        if (at >= bytes.size()) throw std::invalid_argument("a patch past the file's end: " + line);
        bytes[at] = static_cast<std::uint8_t>(HexNumber(word[k], line));
      }
      WriteBytes(path.string(), bytes);
    } else {
      throw std::invalid_argument("not a fixture line: " + line);
    }
  }
}
