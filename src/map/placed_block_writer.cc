#include "map/placed_block_writer.h"

#include "core/dump_format.h"
#include "core/whole_file.h"
#include "platform/platform_text.h"
#include "platform/run_error.h"

bool IsPlacedBlock(const tDumpMap& map, std::uint32_t position, tPlacedBlocks which) {
  const tBlockState state = map.states[position];
  if (which == tPlacedBlocks::Superseded) return state == tBlockState::Superseded;
  return state == tBlockState::Free && !map.erased[position];
}

std::string PlacedBlockPath(const std::string& directory, const tDumpMap& map,
                            std::uint32_t position) {
  std::string path = directory;
  path += PathSeparator;
  path += PlacedBlockFileName(map.numbers[position], PositionOffset(position)).view();
  return path;
}

void WritePlacedBlocks(const tMem& image, const tDumpMap& map, tPlacedBlocks which,
                       const std::string& directory, tFileSystem& files,
                       std::string& failed_path) {
  failed_path = directory;
  files.MakeDirectory(directory);
  // Checked before any block: a dump with no such blocks must fail on a bad
  // directory too.
  if (!files.IsDirectory(directory)) ThrowRunError(tErrorKind::InvalidFilename);
  const auto positions = static_cast<std::uint32_t>(map.states.size());
  for (std::uint32_t position = 0; position < positions; ++position) {
    if (!IsPlacedBlock(map, position, which)) continue;
    failed_path = PlacedBlockPath(directory, map, position);
    WriteWholeFile(files, failed_path,
                   {image.data() + PositionOffset(position), map.bytes(position)});
  }
}
