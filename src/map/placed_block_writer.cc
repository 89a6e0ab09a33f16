/*
 * Selects the blocks that get a file of their own, names those files and writes them.
 * MakePlacedBlockFolder has to run before WritePlacedBlocks, which does not create the folder. The
 * selection and the path are separate functions, so a caller can work out every output before any
 * is written.
 */
#include "map/placed_block_writer.h"

#include "core/paths.h"
#include "core/whole_file.h"
#include "model/split_names.h"
#include "platform/run_error.h"

bool IsPlacedBlock(const tDumpMap& map, std::uint32_t position, tPlacedBlocks which) {
  const tBlockState state = map.states[position];
  if (which == tPlacedBlocks::Superseded) return state == tBlockState::Superseded;
  return state == tBlockState::Free && !map.erased[position];
}

std::string PlacedBlockPath(const std::string& directory, const tDumpMap& map,
                            std::uint32_t position) {
  return PathInFolder(directory, OwnFileName(map, position).view());
}

void MakePlacedBlockFolder(const std::string& directory, tFileSystem& files) {
  files.MakeDirectory(directory);
  // Tested after the attempt, so that a path naming something else never reaches the writes.
  if (!files.IsDirectory(directory)) ThrowRunError(tErrorKind::InvalidFilename, directory);
}

void WritePlacedBlocks(tImage image, const tDumpMap& map, tPlacedBlocks which,
                       const std::string& directory, tFileSystem& files) {
  const auto positions = static_cast<std::uint32_t>(map.states.size());
  for (std::uint32_t position = 0; position < positions; ++position) {
    if (!IsPlacedBlock(map, position, which)) continue;
    WriteWholeFile(files, PlacedBlockPath(directory, map, position), map.block(image, position));
  }
}
