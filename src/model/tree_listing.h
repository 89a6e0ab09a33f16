#pragma once

// How the programs read a folder of a dump's files (the split's tree, a
// folder of placed blocks) from its entries' names alone: which are files
// under the names the programs write (model/split_names.h), which are not,
// and which stand for one name in other letters. The programs list the
// folder (core/split_tree.h); the explorer page gives the names a dropped
// folder holds. Either way the words are these.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/program_line.h"
#include "model/split_names.h"

// An entry of a folder as its listing tells it.
struct tFolderEntry {
  std::string name;
  bool is_directory = false;
};

struct tTreeListing {
  std::map<std::string, tTreeName> files;  // by name, in name order
  std::vector<std::string> others;         // every other entry, in name order
  // Entries that stand for one name in other letters ("000A" and "000a"
  // where names match so), of which none is in `files`: each group in name
  // order, the groups in the order of their first.
  std::vector<std::vector<std::string>> ambiguous;
};

// `entries` sorted into the files under the names the programs write and
// the others, folders among them whatever their names. With `ignore_case`,
// as on a platform whose names match in other letters, a name matches in
// other letters too, as that system matches it.
tTreeListing SortFolderEntries(std::vector<tFolderEntry> entries, bool ignore_case);

// The text that names, beside one of them, `other`, an entry that stands
// for the same name in other letters.
std::string AmbiguityText(std::string_view other);

// The rebuild's refusal of a folder that holds entries of one name in
// other letters: which of them the system opens is not the rebuild's to
// choose. `prefix` is what the folder's entries' paths begin with
// ("_d.raw/"). None for a folder without them.
std::optional<tRefusal> AmbiguityRefusal(std::string_view prefix, const tTreeListing& listing);

// A folder's files as quarnix3-diff compares them: the header and block
// files under the names the programs write, in the order of those names;
// a placed block is no split file.
struct tComparedFolder {
  std::vector<std::string> names;
  // The entries' own names, by the index of `names`; empty where every
  // entry is named as the programs name it.
  std::vector<std::string> entries;
  // What the diff says of the folder's other entries, and of each of the
  // entries that stand for one name: by path, in name order.
  std::vector<std::pair<std::string, std::string>> notes;

  const std::string& EntryOf(std::size_t k) const { return entries.empty() ? names[k] : entries[k]; }
};

tComparedFolder ComparedFilesOf(const tTreeListing& listing, std::string_view prefix);
