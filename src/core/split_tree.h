#pragma once

// Folders of a dump's files as the programs write them: the split's tree
// and the folders of placed blocks (model/split_names.h), listed and read.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "model/split_names.h"
#include "platform/platform_text.h"
#include "platform/system.h"

struct tTreeListing {
  std::map<std::string, tTreeName> files;  // by name, in name order
  std::vector<std::string> others;         // every other entry, in name order
  // Entries that stand for one name in other letters ("000A" and "000a"
  // where names match so), of which none is in `files`: each group in name
  // order, the groups in the order of their first.
  std::vector<std::vector<std::string>> ambiguous;
};

// The entries of `folder`, sorted into the files under the names the
// programs write and the others, folders among them whatever their names.
// With `ignore_case`, the platform's way (FileNamesIgnoreCase), a name
// matches in other letters too, as the system matches it.
tTreeListing ListTree(tFileSystem& files, const std::string& folder,
                      bool ignore_case = FileNamesIgnoreCase);

// The text that names, beside one of them, `other`, an entry that stands
// for the same name in other letters.
std::string AmbiguityText(const std::string& other);

// Reads the whole content of the file at `path`, a regular file below
// 2 GiB, into `buffer`, which grows when the file is longer and is
// otherwise reused, so that a tree read file by file allocates once.
// Returns the bytes read, valid until `buffer` next changes.
std::span<const std::uint8_t> ReadWholeFileInto(tFileSystem& files, const std::string& path,
                                                std::vector<std::uint8_t>& buffer);
