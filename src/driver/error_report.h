#pragma once

// Turning a failed run's error into the text the user sees.

#include <cstdint>
#include <string>

#include "platform/run_error.h"

struct tErrorText {
  std::string class_name;  // "EInOutError" or "EOutOfMemory"
  std::string message;
};

// The error table: class name and message for each kind of failure.
tErrorText DescribeError(const tRunError& error);

// The two-line report, without its final line end:
//   Exception <class> in module <module> at <8 hex digits>.
//   <message>[.]
std::string FormatErrorReport(const tErrorText& text,
                              const std::string& module_name,
                              std::uint32_t code_location);
