/*
 * Writes each superseded block to a file in one folder, keeping the caller told of the path in
 * work. The map chooses the blocks and the image supplies their bytes, so both must come from the
 * same dump.
 */
#include "map/superseded_writer.h"

#include "core/dump_format.h"
#include "core/whole_file.h"
#include "platform/platform_text.h"
#include "platform/run_error.h"

std::string SupersededBlockPath(const std::string& directory, const tDumpMap& map,
                                std::uint32_t position) {
  std::string path = directory;
  path += PathSeparator;
  path += PlacedBlockFileName(map.numbers[position], PositionOffset(position)).view();
  return path;
}

void WriteSupersededBlocks(const tMem& image, const tDumpMap& map, const std::string& directory,
                           tFileSystem& files, std::string& failed_path) {
  // The error thrown below for a bad folder is given no path, so the caller names it from here.
  failed_path = directory;
  files.MakeDirectory(directory);
  // Checked before any block: a dump without superseded blocks must fail
  // on a bad directory too.
  if (!files.IsDirectory(directory)) ThrowRunError(tErrorKind::InvalidFilename);
  const auto positions = static_cast<std::uint32_t>(map.states.size());
  for (std::uint32_t position = 0; position < positions; ++position) {
    if (map.states[position] != tBlockState::Superseded) continue;
    const std::uint32_t start = PositionOffset(position);
    failed_path = SupersededBlockPath(directory, map, position);
    // The length is not simply BlockSize, since a cut dump can end inside a block.
    WriteWholeFile(files, failed_path,
                   {image.data() + start, BlockBytesInImage(start, map.image_length)});
  }
}
