#pragma once

// How the companion programs tell what went wrong: one line on standard
// error, "program: path: message", with the system's own words after an
// error number.

#include <string>
#include <string_view>

#include "platform/run_error.h"
#include "platform/system.h"

// `text` with the platform's line end in place of each "\n".
std::string WithLineEnds(std::string_view text);

// The error table's message for `error`, and where it shows the system's
// error number, the system's words for it: "I/O error 28 (No space left on
// device)".
std::string MessageWithSystemWords(const tRunError& error, tInvocation& invocation);

// Writes "program: path: message" and a line end to standard error. A
// broken pipe at standard output is told nothing: whoever stopped reading
// wants no more, as the standard filters assume.
void ReportFailure(std::string_view program, std::string_view path, const tRunError& error,
                   tSystem& system);

// What a program's steps name when they write standard output.
inline constexpr std::string_view StandardOutputName = "standard output";
