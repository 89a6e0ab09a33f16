#include "map/superseded_writer.h"

#include "platform/platform_text.h"
#include "platform/run_error.h"
#include "split/image_layout.h"
#include "text/hex_text.h"

std::string SupersededFileName(const tDumpMap& map, std::uint32_t position) {
  return WordToHex(map.numbers[position]) + "@" + DWordToHex(PositionOffset(position));
}

void WriteSupersededBlocks(const tMem& image, const tDumpMap& map, const std::string& directory,
                           tFileSystem& files, std::string& failed_path) {
  failed_path = directory;
  files.MakeDirectory(directory);
  // Checked before any block: a dump without superseded blocks must fail
  // on a bad directory too.
  if (!files.IsDirectory(directory)) ThrowRunError(tErrorKind::InvalidFilename);
  failed_path.reserve(directory.size() + 16);
  const auto positions = static_cast<std::uint32_t>(map.states.size());
  for (std::uint32_t position = 0; position < positions; ++position) {
    if (map.states[position] != tBlockState::Superseded) continue;
    const std::uint32_t start = PositionOffset(position);
    failed_path.assign(directory);
    failed_path += PathSeparator;
    failed_path += SupersededFileName(map, position);
    const tFileHandle file = files.Create(failed_path, tCreateKind::Overwritten);
    files.Write(file, {image.data() + start, BlockBytesInImage(start, map.image_length)});
    files.Close(file);
  }
}
