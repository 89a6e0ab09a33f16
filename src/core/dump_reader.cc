#include "core/dump_reader.h"

#include "core/image_load.h"
#include "model/dump_format.h"
#include "platform/run_error.h"

tDumpReader::tDumpReader(tFileSystem& files, std::string name)
    : files_(files), name_(std::move(name)), file_(files.OpenForReading(name_)) {
  try {
    OnFile(name_, [&] {
      size_ = static_cast<std::uint32_t>(CheckedImageSize(files_.SizeOf(file_), name_));
      identity_ = files_.IdentityOf(file_);
    });
  } catch (...) {
    try {
      files_.Close(file_);
    } catch (const tRunError&) {  // the first failure is the one to tell
    }
    throw;
  }
}

tDumpReader::~tDumpReader() {
  try {
    files_.Close(file_);
  } catch (const tRunError&) {
  }
}

std::size_t tDumpReader::ReadPiece(std::span<std::uint8_t> into) {
  const std::size_t count = OnFile(name_, [&] { return files_.Read(file_, into); });
  if (at_start_) RefuseBebeForm(name_, into.first(count));
  at_start_ = false;
  return count;
}
