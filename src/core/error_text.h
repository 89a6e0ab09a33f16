#pragma once

// The error table: what each kind of failure is called and says, the same
// in every program.

#include <string>

#include "platform/run_error.h"

struct tErrorText {
  std::string class_name;  // "EInOutError" or "EOutOfMemory"
  std::string message;
};

tErrorText DescribeError(const tRunError& error);
