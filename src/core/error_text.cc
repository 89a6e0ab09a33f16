#include "core/error_text.h"

#include "core/dump_format.h"

tErrorText DescribeError(const tRunError& error) {
  const std::string in_out = "EInOutError";
  switch (error.kind) {
    case tErrorKind::FileNotFound:
      return {in_out, "File not found"};
    case tErrorKind::InvalidFilename:
      return {in_out, "Invalid filename"};
    case tErrorKind::TooManyOpenFiles:
      return {in_out, "Too many open files"};
    case tErrorKind::AccessDenied:
      return {in_out, "File access denied"};
    case tErrorKind::DiskFull:
      return {in_out, "Disk full"};
    case tErrorKind::OtherIo:
    case tErrorKind::BrokenPipe:
      return {in_out, "I/O error " + std::to_string(error.native_code)};
    case tErrorKind::OutOfMemory:
      return {"EOutOfMemory", "Out of memory"};
    case tErrorKind::InputTooLarge:
      return {in_out, "Input file too large: the tool reads dumps below 2 GiB"};
    case tErrorKind::NotRegularFile:
      return {in_out, "Not a regular file"};
    case tErrorKind::BebeForm:
      return {in_out, std::string(BebeRefusal)};
    case tErrorKind::Refused:
      return {in_out, error.reason};
  }
  return {in_out, "I/O error " + std::to_string(error.native_code)};
}
