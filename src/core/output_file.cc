#include "core/output_file.h"

#include "core/open_file.h"
#include "platform/path_text.h"
#include "platform/run_error.h"

std::size_t tOutputsInPlace::Expect(std::string path) {
  outputs_.push_back({std::move(path)});
  return outputs_.size() - 1;
}

bool tOutputsInPlace::AnyInPlace() const noexcept {
  for (const tOutput& output : outputs_)
    if (output.in_place) return true;
  return false;
}

std::vector<std::string> tOutputsInPlace::InPlace() const {
  std::vector<std::string> paths;
  for (const tOutput& output : outputs_)
    if (output.in_place) paths.push_back(output.path);
  return paths;
}

tIdentitiesAt tIdentitiesAt::LookUp(tFileSystem& files, const std::string& path) {
  return {files.IdentityAt(path), files.IdentityOfTarget(path)};
}

void CheckOutputPlace(tFileSystem& files, const std::string& path) {
  switch (files.KindAt(path)) {
    case tEntryKind::Device: ThrowRunError(tErrorKind::NotRegularFile, path);
    case tEntryKind::Directory: ThrowRunError(tErrorKind::AccessDenied, path);
    case tEntryKind::None:
    case tEntryKind::RegularFile:
    case tEntryKind::Other: return;
  }
}

namespace {

// Writes the temporary file beside `path` (its name into `temporary`) and,
// where `write` keeps it, flushes it to the disk; closed whatever happens.
// Returns whether it is to be renamed.
bool WriteTemporary(tFileSystem& files, const std::string& path,
                    const std::function<bool(tFileHandle file)>& write, std::string& temporary) {
  tOpenFile file(files, files.CreateTemporary(path, temporary), path);
  const bool keep = file.Do([&] { return write(file.handle()); });
  if (keep) file.Do([&] { files.FlushToDisk(file.handle()); });
  file.Close();
  return keep;
}

}  // namespace

tOutputFile::tOutputFile(tFileSystem& files, std::string path, bool replace,
                         tOutputsInPlace& record)
    : files_(files),
      path_(std::move(path)),
      replace_(replace),
      found_(tIdentitiesAt::LookUp(files, path_)),
      record_(record),
      number_(record.Expect(path_)) {}

void tOutputFile::RefuseInput(const tFileIdentity& input, const std::string& reason) const {
  if (StandsFor(input)) ThrowDescribed(path_, reason);
}

void tOutputFile::CheckPlace() const { CheckOutputPlace(files_, path_); }

bool tOutputFile::PutInPlace(const std::function<bool(tFileHandle file)>& write) {
  CheckPlace();
  std::string temporary;
  try {
    if (!WriteTemporary(files_, path_, write, temporary)) {
      files_.Remove(temporary);
      return false;
    }
    // Something may have come to the name while the file was written.
    CheckPlace();
    files_.Rename(temporary, path_, replace_);
  } catch (...) {
    if (!temporary.empty()) files_.Remove(temporary);
    throw;
  }
  record_.MarkInPlace(number_);
  return true;
}

void tOutputFile::PutInPlace(std::span<const std::uint8_t> bytes) {
  PutInPlace([&](tFileHandle file) {
    files_.ReplaceContents(file, bytes);
    return true;
  });
}

void tOutputFile::PutInPlace(std::string_view text) {
  PutInPlace(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

const std::string& tDistinctOutputs::FolderKey(std::string_view part) {
  if (const auto known = folder_keys_.find(part); known != folder_keys_.end()) return known->second;
  const std::optional<tFileIdentity> identity =
      files_.IdentityOfTarget(part.empty() ? std::string(".") : std::string(part));
  // Built by appending: g++ 12 warns, wrongly, of an overlap in a
  // literal + string at -O2 and above.
  std::string key = identity ? std::string("=").append(std::to_string(identity->volume)).append(":").append(
                                   std::to_string(identity->file))
                             : std::string("~").append(part);
  return folder_keys_.emplace(std::string(part), std::move(key)).first->second;
}

std::pair<std::string, std::string> tDistinctOutputs::PlaceOf(const std::string& path) {
  const std::size_t start = NameStart(path);
  std::string segment = path.substr(start);
  if (FileNamesIgnoreCase)
    for (char& c : segment)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return {FolderKey(std::string_view(path).substr(0, start)), std::move(segment)};
}

std::optional<std::size_t> tDistinctOutputs::Find(const std::string& path, const tIdentitiesAt& found) {
  std::optional<std::size_t> earlier;
  if (const auto place = by_place_.find(PlaceOf(path)); place != by_place_.end())
    earlier = place->second;
  if (!found.entry) return earlier;
  const auto entry = by_entry_.find({found.entry->volume, found.entry->file});
  if (entry != by_entry_.end() && (!earlier || entry->second < *earlier)) earlier = entry->second;
  return earlier;
}

std::optional<std::size_t> tDistinctOutputs::Add(const std::string& path, const tIdentitiesAt& found) {
  const std::optional<std::size_t> earlier = Find(path, found);
  by_place_.try_emplace(PlaceOf(path), added_);
  if (found.entry) by_entry_.try_emplace({found.entry->volume, found.entry->file}, added_);
  ++added_;
  return earlier;
}
