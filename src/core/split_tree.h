#pragma once

// Folders of a dump's files as the programs write them: the split's tree
// and the folders of placed blocks (model/split_names.h), listed and read.
// How their entries are read is the model's (model/tree_listing.h).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/tree_listing.h"
#include "platform/platform_text.h"
#include "platform/system.h"

// The entries of `folder`, sorted into the files under the names the
// programs write and the others (SortFolderEntries). With `ignore_case`,
// the platform's way (FileNamesIgnoreCase), a name matches in other
// letters too, as the system matches it.
tTreeListing ListTree(tFileSystem& files, const std::string& folder,
                      bool ignore_case = FileNamesIgnoreCase);

// What the entries of `folder` are joined to, so that an entry's path is
// it and the entry's name (PathInFolder's rule).
std::string FolderPrefix(const std::string& folder);

// Reads the whole content of the file at `path`, a regular file below
// 2 GiB, into `buffer`, which grows when the file is longer and is
// otherwise reused, so that a tree read file by file allocates once.
// Returns the bytes read, valid until `buffer` next changes.
std::span<const std::uint8_t> ReadWholeFileInto(tFileSystem& files, const std::string& path,
                                                std::vector<std::uint8_t>& buffer);
