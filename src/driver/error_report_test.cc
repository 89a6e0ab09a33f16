/*
 * Checks the exact text of the error report for a few messages under one fixed exception, module
 * and address.
 */
#include "driver/error_report.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, EndsTheMessageWithOneFullStop) {
  struct tCase {
    const char* message;
    const char* second_line;
  } const cases[] = {
      {"File not found", "File not found."},
      {"Already ends.", "Already ends."},
      {"", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.message);
    // The address keeps its leading zeros, and an empty message ends the report at the first
    // line's newline, with no lone full stop.
    EXPECT_EQ(FormatErrorReport({"EInOutError", c.message}, "quarnix3", 0x0001A2F0),
              std::string("Exception EInOutError in module quarnix3 at 0001A2F0.\n") +
                  c.second_line);
  }
}

}  // namespace
