#include "core/dump_reader.h"

#include "core/image_load.h"
#include "model/dump_format.h"
#include "platform/run_error.h"

tDumpReader::tDumpReader(tFileSystem& files, std::string name)
    : files_(files), name_(std::move(name)), file_(files, files.OpenForReading(name_), name_) {
  file_.Do([&] {
    size_ = static_cast<std::uint32_t>(CheckedImageSize(files_.SizeOf(file_.handle()), name_));
    identity_ = files_.IdentityOf(file_.handle());
  });
}

void tDumpReader::ReadPiece(std::span<std::uint8_t> into) {
  const std::size_t count = file_.Do([&] { return files_.Read(file_.handle(), into); });
  if (position_ == 0) RefuseBebeForm(name_, into.first(count));
  if (count != into.size())
    ThrowDescribed(name_, "ended at " + std::to_string(position_ + count) + " bytes of the " +
                              std::to_string(size_) + " it had when opened");
  position_ += static_cast<std::uint32_t>(count);
}
