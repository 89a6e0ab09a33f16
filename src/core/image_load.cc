#include "core/image_load.h"

#include <limits>

#include "core/dump_format.h"
#include "platform/run_error.h"

std::int32_t CheckedImageSize(std::int64_t file_size) {
  if (file_size > std::numeric_limits<std::int32_t>::max())
    ThrowRunError(tErrorKind::InputTooLarge);
  return static_cast<std::int32_t>(file_size);
}

tLoadedImage LoadImageFile(tFileSystem& files, const std::string& name) {
  const tFileHandle input = files.OpenForReading(name);
  const std::int32_t file_size = CheckedImageSize(files.SizeOf(input));
  tLoadedImage loaded{tMem(static_cast<std::size_t>(file_size)), 0, files.IdentityOf(input)};
  loaded.length = static_cast<std::uint32_t>(files.Read(input, loaded.image.span()));
  files.Close(input);
  return loaded;
}

tLoadedImage LoadDump(tFileSystem& files, const std::string& name) {
  tLoadedImage loaded = LoadImageFile(files, name);
  if (IsBebeForm(loaded.bytes())) ThrowRunError(tErrorKind::BebeForm);
  return loaded;
}
