#pragma once

// Programs some tests use that a machine may lack (xmllint, rsvg-convert,
// chromium): such a test is skipped with the reason where one is missing,
// and fails under CI, which installs every one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The first of `tools` that is not on PATH, or "".
inline std::string MissingTool(const std::vector<std::string>& tools) {
  for (const std::string& tool : tools)
    if (std::system(("command -v " + tool + " >/dev/null").c_str()) != 0) return tool;
  return "";
}

// CI installs every tool these tests use; there a missing one must not pass
// unnoticed, elsewhere it skips the test and says so.
#define SKIP_OR_FAIL_WITHOUT(...)                                              \
  if (const std::string missing = MissingTool({__VA_ARGS__}); !missing.empty()) { \
    if (std::getenv("CI") != nullptr) FAIL() << missing << " is not installed";   \
    GTEST_SKIP() << missing << " is not installed";                            \
  }
