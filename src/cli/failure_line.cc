#include "cli/failure_line.h"

#include "core/error_text.h"
#include "core/line_ends.h"
#include "core/paths.h"
#include "model/program_line.h"
#include "platform/platform_text.h"

std::string ProgramLine(std::string_view program, std::string_view path, std::string_view text) {
  return ProgramLineWith(program, path, text, PathSeparator);
}

std::string MessageWithSystemWords(const tRunError& error, tInvocation& invocation) {
  std::string message = DescribeError(error).message;
  const bool shows_number = error.kind == tErrorKind::OtherIo || error.kind == tErrorKind::BrokenPipe;
  // Without a native code there is nothing to look up, so the table's message stands alone.
  if (!shows_number || error.native_code == 0) return message;
  const std::string words = invocation.SystemMessage(error.native_code);
  if (!words.empty()) message += " (" + words + ")";
  return message;
}

bool IsStandardOutputGone(const tRunError& error) {
  return error.kind == tErrorKind::BrokenPipe && error.path == StandardOutputName;
}

void ReportFailure(std::string_view program, const tRunError& error, tSystem& system) {
  if (IsStandardOutputGone(error)) return;
  system.streams.WriteErrorOutput(
      WithLineEnds(ProgramLine(program, error.path, MessageWithSystemWords(error, system.invocation))));
}

void ThrowRefusal(const tRefusal& refusal) { ThrowDescribed(refusal.path, refusal.text); }
