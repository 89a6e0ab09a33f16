#include "core/image_load.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/open_file.h"
#include "platform/run_error.h"

std::int32_t CheckedImageSize(std::int64_t file_size, const std::string& name) {
  if (file_size > static_cast<std::int64_t>(LongestDumpLength))
    ThrowRunError(tErrorKind::InputTooLarge, name);
  return static_cast<std::int32_t>(file_size);
}

tLoadedImage LoadImageFile(tFileSystem& files, const std::string& name) {
  tOpenFile input(files, files.OpenForReading(name), name);
  tLoadedImage loaded = input.Do([&] {
    const std::int32_t file_size = CheckedImageSize(files.SizeOf(input.handle()), name);
    tLoadedImage image{tOwnedBytes(static_cast<std::size_t>(file_size)), 0,
                       files.IdentityOf(input.handle())};
    image.length = static_cast<std::uint32_t>(files.Read(input.handle(), image.image.span()));
    return image;
  });
  input.Close();
  return loaded;
}

void RefuseBebeForm(const std::string& name, std::span<const std::uint8_t> start) {
  if (IsBebeForm(start)) ThrowDescribed(name, std::string(BebeRefusal));
}

tLoadedImage LoadDump(tFileSystem& files, const std::string& name) {
  tLoadedImage loaded = LoadImageFile(files, name);
  RefuseBebeForm(name, loaded.bytes());
  return loaded;
}

tLoadedImage LoadDumpFromInput(tStandardStreams& streams) {
  const std::string name(StandardInputName);
  // The input's size is known only at its end: it comes in pieces, then
  // goes into an image of exactly its length.
  constexpr std::size_t PieceSize = std::size_t{1} << 20;
  constexpr std::size_t Limit = LongestDumpLength;
  return NamingFailures(name, [&] {
    std::vector<tOwnedBytes> pieces;
    std::vector<std::size_t> counts;
    std::size_t length = 0;
    for (bool ended = false; !ended;) {
      tOwnedBytes piece(std::min(PieceSize, Limit + 1 - length));
      const std::size_t count = streams.ReadInput(piece.span());
      ended = count < piece.size();
      length += count;
      if (length > Limit) ThrowRunError(tErrorKind::InputTooLarge, name);
      pieces.push_back(std::move(piece));
      counts.push_back(count);
    }
    tLoadedImage loaded{tOwnedBytes(length), static_cast<std::uint32_t>(length),
                        streams.InputIdentity().value_or(tFileIdentity{})};
    std::size_t at = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (counts[k] != 0) std::memcpy(loaded.image.data() + at, pieces[k].data(), counts[k]);
      at += counts[k];
      pieces[k].Release();
    }
    RefuseBebeForm(name, loaded.bytes());
    return loaded;
  });
}
