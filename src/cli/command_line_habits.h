#pragma once

// The command-line habits the companion programs share, on top of the
// option parser: options begin with "-" on every platform (a Windows path
// "/dumps/x.raw" is a path), "/?" asks for help where that is the
// platform's habit, empty words are skipped as quarnix3 skips them, except
// an empty value of an option, which is wrong usage, a short option's value
// attached to it is everything after its letter (getopt's rule: "-o=x"
// names "=x"), a flag takes no value ("--json=1" is wrong usage), and an
// unknown option is named as one.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_file.h"
#include "platform/system.h"

struct tProgramUsage {
  std::string_view program;     // "quarnix3-map"
  std::string_view usage_line;  // "Usage: quarnix3-map [--json] ... DUMP"
  int status = 2;               // the exit status of wrong usage
};

// Names `app` and gives it its description; ParseCommandLine adds the
// version (--version: "<program> <version>") after the program's options.
void SetUpApp(CLI::App& app, const tProgramUsage& usage, const std::string& description);

// Parses `arguments` into `app`. Returns nothing when the program is to
// run, else the status to exit with: 0 after the help or the version on
// standard output, usage.status after wrong usage, which standard error
// tells: the reason, the usage line and where the help is.
std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<std::string>& arguments,
                                    const tProgramUsage& usage, tStandardStreams& streams);

// Refuses, as wrong usage, "-o -": an output that is renamed into place
// cannot be standard output.
void RefuseOutputToStandardOutput(const std::string& output);

// The value of the numeric option `name`, `value` as given: decimal digits
// alone, as a person writes a number ("010" is ten, not eight), a value
// past the largest one given as the largest. Anything else is wrong usage,
// with the reason.
std::uint64_t DecimalValue(std::string_view name, const std::string& value);

// Checks the place of OUT, an output of a program with --force: what
// tOutputFile::CheckPlace refuses, then, unless the output replaces (the
// option was given), anything at its name, "the file exists; --force
// replaces it", a dangling link included.
void CheckForcedOutputPlace(const tOutputFile& output);

// Wrong usage, told as any other: thrown inside ParseCommandLine, from the
// shared habits' look at the words before they are parsed, or from the
// app's callback (CLI::App::callback), for what only the parsed whole
// shows (options that exclude each other).
[[noreturn]] void FailUsage(const std::string& reason);
