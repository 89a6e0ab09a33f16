/*
 * Turns a tRunError into the class name and message a program shows. DescribeError picks the
 * class, with out of memory the one kind set apart, and Message picks the wording: a fixed text,
 * the error's own description, or a text made from its native code.
 */
#include "core/error_text.h"

#include "model/error_texts.h"

namespace {

std::string Message(const tRunError& error) {
  switch (error.kind) {
    case tErrorKind::FileNotFound: return std::string(ErrorTexts::FileNotFound);
    case tErrorKind::InvalidFilename: return std::string(ErrorTexts::InvalidFilename);
    case tErrorKind::TooManyOpenFiles: return std::string(ErrorTexts::TooManyOpenFiles);
    case tErrorKind::AccessDenied: return std::string(ErrorTexts::AccessDenied);
    case tErrorKind::DiskFull: return std::string(ErrorTexts::DiskFull);
    case tErrorKind::OutOfMemory: return std::string(ErrorTexts::OutOfMemory);
    case tErrorKind::InputTooLarge: return std::string(ErrorTexts::InputTooLarge);
    case tErrorKind::NotRegularFile: return std::string(ErrorTexts::NotRegularFile);
    case tErrorKind::Described: return error.description;
    // These kinds leave the switch and are told by number: OtherIo with native code 28 reads "I/O
    // error 28".
    case tErrorKind::OtherIo:
    case tErrorKind::BrokenPipe: break;
  }
  return ErrorTexts::OtherIo(error.native_code);
}

}  // namespace

tErrorText DescribeError(const tRunError& error) {
  const bool out_of_memory = error.kind == tErrorKind::OutOfMemory;
  return {std::string(out_of_memory ? ErrorTexts::OutOfMemoryClass : ErrorTexts::InOutClass),
          Message(error)};
}
