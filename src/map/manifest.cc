#include "map/manifest.h"

#include <algorithm>
#include <memory>

#include "core/parallel_jobs.h"
#include "core/paths.h"
#include "model/dump_walk.h"
#include "model/split_names.h"
#include "platform/platform_text.h"
#include "text/hex_text.h"

namespace {

// `path` as the manifest names it: "/" for the platform's separator, so
// that a manifest made on Windows checks on POSIX too.
std::string ManifestPath(std::string path) {
  std::replace(path.begin(), path.end(), PathSeparator, '/');
  return path;
}

// The placed blocks of one folder, each with its name, in name order.
std::vector<std::pair<std::string, std::uint32_t>> PlacedInNameOrder(const tDumpMap& map,
                                                                     tPlacedBlocks which) {
  std::vector<std::pair<std::string, std::uint32_t>> placed;
  const auto positions = static_cast<std::uint32_t>(map.states.size());
  for (std::uint32_t position = 0; position < positions; ++position)
    if (IsPlacedBlock(map, position, which))
      placed.emplace_back(OwnFileName(map, position).str(), position);
  std::sort(placed.begin(), placed.end());
  return placed;
}

// "<digest>  <path>\n". A path holding a backslash, a line feed or a
// carriage return is written as sha256sum writes it: the line starts with
// a backslash, and those characters are "\\", "\n" and "\r".
void AddLine(std::string& text, const tSha256Digest& digest, const std::string& path) {
  const bool escaped = path.find_first_of("\\\n\r") != std::string::npos;
  if (escaped) text += '\\';
  text += DigestText(digest);
  text += "  ";
  if (!escaped) {
    text += path;
  } else {
    for (const char c : path) {
      if (c == '\\')
        text += "\\\\";
      else if (c == '\n')
        text += "\\n";
      else if (c == '\r')
        text += "\\r";
      else
        text += c;
    }
  }
  text += '\n';
}

}  // namespace

std::vector<tManifestEntry> ManifestEntries(tImage image, const std::string& dump_name,
                                            const tDumpMap& map, const tPlacedFolders& folders) {
  // A line for "-" is standard input's to sha256sum -c; the dump is a file.
  const std::string dump_path = dump_name == StandardStreamOperand ? "./-" : dump_name;
  std::vector<tManifestEntry> entries = {{ManifestPath(dump_path), image}};
  const std::string split_folder = SplitFolderName(dump_name);
  const tSplitFileSet split_files = SplitFilesOf(image);
  entries.reserve(1 + split_files.size());
  for (const auto& [name, bytes] : split_files)
    entries.push_back({ManifestPath(PathInFolder(split_folder, name)), bytes});
  for (const auto& [folder, which] : folders)
    for (const auto& [name, position] : PlacedInNameOrder(map, which))
      entries.push_back({ManifestPath(PathInFolder(folder, name)), map.block(image, position)});
  return entries;
}

std::vector<tSha256Digest> DigestsOf(const std::vector<tManifestEntry>& entries) {
  // The dump, the longest by far, is the first job, so that it starts at
  // once; the others take the blocks in runs, each long enough that taking
  // a job costs nothing beside its hashes.
  constexpr std::size_t Run = 512;
  const std::size_t jobs = 1 + (entries.size() - 1 + Run - 1) / Run;
  std::vector<tSha256Digest> digests(entries.size());
  const std::size_t workers = WorkersFor(jobs);
  const std::unique_ptr<tSha256[]> hashers(new tSha256[workers]);
  const std::optional<tJobFailure> failure =
      RunJobs(jobs, workers, [&](std::size_t job, std::size_t worker) {
        const std::size_t first = job == 0 ? 0 : 1 + (job - 1) * Run;
        const std::size_t end = job == 0 ? 1 : std::min(entries.size(), first + Run);
        for (std::size_t k = first; k < end; ++k) digests[k] = hashers[worker].Of(entries[k].bytes);
      });
  if (failure) std::rethrow_exception(failure->error);
  return digests;
}

std::string DigestText(const tSha256Digest& digest) {
  std::string text(2 * digest.size(), '0');
  char* at = text.data();
  for (const std::uint8_t byte : digest) at = PutHex(at, byte, 2);
  // sha256sum writes lowercase: the bit turns A to F into a to f and leaves
  // the digits as they are.
  for (char& c : text) c = static_cast<char>(c | 0x20);
  return text;
}

std::string ManifestText(const std::vector<tManifestEntry>& entries,
                         const std::vector<tSha256Digest>& digests) {
  std::string text;
  text.reserve(entries.size() * 96);
  for (std::size_t k = 0; k < entries.size(); ++k) AddLine(text, digests[k], entries[k].path);
  return text;
}
