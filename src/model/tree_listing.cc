#include "model/tree_listing.h"

#include <algorithm>

namespace {

// Takes out of `listing.files` every group of entries that stand for one
// name, into `listing.ambiguous`.
void SetAmbiguousApart(tTreeListing& listing) {
  std::map<std::string, std::vector<std::string>> by_name;
  for (const auto& [name, parsed] : listing.files) by_name[TreeFileName(parsed).str()].push_back(name);
  for (auto& [name, entries] : by_name) {
    if (entries.size() < 2) continue;
    for (const std::string& entry : entries) listing.files.erase(entry);
    listing.ambiguous.push_back(std::move(entries));
  }
  std::sort(listing.ambiguous.begin(), listing.ambiguous.end());
}

// The names the programs write in place of the entries' own, which are in
// other letters, and both in the order of the former.
void UseTheProgramsNames(tComparedFolder& split) {
  std::vector<std::pair<std::string, std::string>> files;  // name, entry
  files.reserve(split.names.size());
  for (std::string& entry : split.names)
    files.emplace_back(TreeFileName(*ParseTreeName(entry, true)).str(), std::move(entry));
  std::sort(files.begin(), files.end());
  split.names.clear();
  split.entries.reserve(files.size());
  for (auto& [name, entry] : files) {
    split.names.push_back(std::move(name));
    split.entries.push_back(std::move(entry));
  }
}

// The diff's notes of `listing`, by entry name, in name order: each other
// entry and placed block, and each of the entries that stand for one name.
std::vector<std::pair<std::string, std::string>> ComparisonNotes(const tTreeListing& listing,
                                                                std::string_view prefix) {
  std::vector<std::pair<std::string, std::string>> notes;
  const std::string other_text = "not a split file";
  for (const std::string& other : listing.others) notes.emplace_back(other, other_text);
  for (const auto& [entry, parsed] : listing.files)
    if (parsed.kind == tTreeName::tKind::Placed) notes.emplace_back(entry, other_text);
  for (const std::vector<std::string>& entries : listing.ambiguous)
    for (const std::string& entry : entries)
      notes.emplace_back(entry, AmbiguityText(std::string(prefix) +
                                              (entry == entries[0] ? entries[1] : entries[0])));
  std::sort(notes.begin(), notes.end());
  for (auto& note : notes) note.first.insert(0, prefix);
  return notes;
}

}  // namespace

tTreeListing SortFolderEntries(std::vector<tFolderEntry> entries, bool ignore_case) {
  tTreeListing listing;
  for (tFolderEntry& entry : entries) {
    const auto parsed = entry.is_directory ? std::nullopt : ParseTreeName(entry.name, ignore_case);
    if (parsed)
      listing.files.emplace(std::move(entry.name), *parsed);
    else
      listing.others.push_back(std::move(entry.name));
  }
  std::sort(listing.others.begin(), listing.others.end());
  // Only names that match in other letters can stand for one name.
  if (ignore_case) SetAmbiguousApart(listing);
  return listing;
}

std::string AmbiguityText(std::string_view other) {
  std::string text = "ambiguous: ";
  return text.append(other).append(" has the same name in other letters");
}

std::optional<tRefusal> AmbiguityRefusal(std::string_view prefix, const tTreeListing& listing) {
  if (listing.ambiguous.empty()) return std::nullopt;
  const std::vector<std::string>& entries = listing.ambiguous.front();
  const std::string folder(prefix);
  return tRefusal{folder + entries[1], AmbiguityText(folder + entries[0])};
}

tComparedFolder ComparedFilesOf(const tTreeListing& listing, std::string_view prefix) {
  tComparedFolder split;
  split.names.reserve(listing.files.size());
  bool renamed = false;
  for (const auto& [entry, parsed] : listing.files) {
    if (parsed.kind == tTreeName::tKind::Placed) continue;
    split.names.push_back(entry);
    renamed = renamed || TreeFileName(parsed).view() != entry;
  }
  if (renamed) UseTheProgramsNames(split);
  split.notes = ComparisonNotes(listing, prefix);
  return split;
}
