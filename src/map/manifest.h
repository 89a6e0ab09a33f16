#pragma once

// The manifest of a dump: the SHA-256 of the dump and of every file the
// split writes for it, and of the superseded and free blocks asked for, in
// the form sha256sum writes and reads ("<64 hex digits>  <path>"), so that
// `sha256sum -c` checks a dump and its whole tree with the system's own
// tool. The same bytes on every platform: lines end in LF, and "/" joins a
// folder and a name.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "map/placed_block_writer.h"
#include "model/dump_map.h"
#include "platform/sha256.h"

// A file the manifest lists: its path as the manifest names it, and the
// bytes it holds, in the image.
struct tManifestEntry {
  std::string path;
  std::span<const std::uint8_t> bytes;
};

// The files of the manifest of `image`, in its order: the dump, by its
// name as given; the files the split writes, under its folder
// ("_dump.raw/0101"), in byte order of their names; then each folder's
// placed blocks, in name order.
std::vector<tManifestEntry> ManifestEntries(tImage image, const std::string& dump_name,
                                            const tDumpMap& map, const tPlacedFolders& folders);

// The digest of each entry's bytes, in their order, worked out a few at a
// time on a few threads.
std::vector<tSha256Digest> DigestsOf(const std::vector<tManifestEntry>& entries);

// The digest as sha256sum writes it: 64 lowercase hex digits.
std::string DigestText(const tSha256Digest& digest);

// One line for each entry, with its digest. A path that sha256sum would
// escape is escaped as it does.
std::string ManifestText(const std::vector<tManifestEntry>& entries,
                         const std::vector<tSha256Digest>& digests);
