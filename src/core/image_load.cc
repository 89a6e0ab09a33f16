#include "core/image_load.h"

#include <limits>

#include "platform/run_error.h"

std::int32_t CheckedImageSize(std::int64_t file_size) {
  if (file_size > std::numeric_limits<std::int32_t>::max())
    ThrowRunError(tErrorKind::InputTooLarge);
  return static_cast<std::int32_t>(file_size);
}

tLoadedImage ReadImage(tFileSystem& files, tFileHandle input,
                       std::int32_t file_size) {
  tLoadedImage loaded{tMem(static_cast<std::size_t>(file_size)), 0};
  loaded.length =
      static_cast<std::uint32_t>(files.Read(input, loaded.image.span()));
  return loaded;
}

tLoadedImage LoadDump(tFileSystem& files, const std::string& name) {
  const tFileHandle input = files.OpenForReading(name);
  const std::int32_t file_size = CheckedImageSize(files.SizeOf(input));
  tLoadedImage loaded = ReadImage(files, input, file_size);
  files.Close(input);
  return loaded;
}
