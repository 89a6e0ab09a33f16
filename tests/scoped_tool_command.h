#pragma once

// Runs another program in the tool's place for as long as it lives, by
// naming it in QUARNIX3_UNDER_TEST, which the tool runner reads at each run.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

class tScopedToolCommand {
 public:
  explicit tScopedToolCommand(const std::vector<std::string>& command) {
    if (const char* current = std::getenv("QUARNIX3_UNDER_TEST")) saved_ = current;
    std::string joined;
    for (const std::string& word : command) joined += (joined.empty() ? "" : " ") + word;
    setenv("QUARNIX3_UNDER_TEST", joined.c_str(), 1);
  }
  ~tScopedToolCommand() {
    if (saved_)
      setenv("QUARNIX3_UNDER_TEST", saved_->c_str(), 1);
    else
      unsetenv("QUARNIX3_UNDER_TEST");
  }
  tScopedToolCommand(const tScopedToolCommand&) = delete;
  tScopedToolCommand& operator=(const tScopedToolCommand&) = delete;

 private:
  std::optional<std::string> saved_;
};
