#pragma once

// The error table: what each failure is called and says, the same in every
// program, in the words of model/error_texts.h.

#include <string>

#include "platform/run_error.h"

struct tErrorText {
  std::string class_name;  // "EInOutError" or "EOutOfMemory"
  std::string message;
};

tErrorText DescribeError(const tRunError& error);
