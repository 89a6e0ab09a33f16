#pragma once

// How the companion programs tell what went wrong, and what else they have
// to say of a file: one line on standard error, "program: path: text".

#include <string>
#include <string_view>

#include "model/program_line.h"
#include "platform/run_error.h"
#include "platform/system.h"

// "program: path: text" and "\n"; "program: text" where no path is
// concerned. The path, and any name the text holds, are printed as
// PrintedPath (core/paths.h) shows them.
std::string ProgramLine(std::string_view program, std::string_view path, std::string_view text);

// The error table's message for `error`, and where it shows the system's
// error number, the system's words for it: "I/O error 28 (No space left on
// device)".
std::string MessageWithSystemWords(const tRunError& error, tInvocation& invocation);

// Whether `error` is a broken pipe at standard output: its reader has gone,
// and is told nothing, as whoever stopped reading wants no more, as the
// standard filters assume.
bool IsStandardOutputGone(const tRunError& error);

// Writes the line of `error`, naming the file it names, to standard error,
// unless standard output is gone (IsStandardOutputGone).
void ReportFailure(std::string_view program, const tRunError& error, tSystem& system);

// Fails with the model's refusal: the file it names and why, told as any
// failure is.
[[noreturn]] void ThrowRefusal(const tRefusal& refusal);
