#pragma once

// quarnix3's report of a failed run: the error's text in two lines.

#include <cstdint>
#include <string>

#include "core/error_text.h"

// The two-line report, without its final line end:
//   Exception <class> in module <module> at <8 hex digits>.
//   <message>[.]
std::string FormatErrorReport(const tErrorText& text,
                              const std::string& module_name,
                              std::uint32_t code_location);
