/*
 * Puts the failure line together as "\n" text first and converts its line ends once, over the
 * finished line.
 */
#include "core/report_text.h"

#include "core/error_text.h"
#include "platform/platform_text.h"

std::string WithLineEnds(std::string_view text) {
  if (LineEnd == "\n") return std::string(text);
  std::string converted;
  // Leaves room for one added character in sixteen, so 1600 characters reserve 1700; text with
  // more line ends only reallocates.
  converted.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n')
      converted += LineEnd;
    else
      converted += c;
  }
  return converted;
}

std::string MessageWithSystemWords(const tRunError& error, tInvocation& invocation) {
  std::string message = DescribeError(error).message;
  const bool shows_number = error.kind == tErrorKind::OtherIo || error.kind == tErrorKind::BrokenPipe;
  // A native code of 0 gives no system error to look up, so the table's message stands alone.
  if (!shows_number || error.native_code == 0) return message;
  const std::string words = invocation.SystemMessage(error.native_code);
  if (!words.empty()) message += " (" + words + ")";
  return message;
}

void ReportFailure(std::string_view program, std::string_view path, const tRunError& error,
                   tSystem& system) {
  // Compares the name the step gave: a broken pipe under any other path is still reported.
  if (error.kind == tErrorKind::BrokenPipe && path == StandardOutputName) return;
  system.streams.WriteErrorOutput(WithLineEnds(std::string(program) + ": " + std::string(path) +
                                               ": " +
                                               MessageWithSystemWords(error, system.invocation) +
                                               "\n"));
}
