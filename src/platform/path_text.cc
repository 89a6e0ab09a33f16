#include "platform/path_text.h"

std::string TemporaryFileName(std::string_view name, unsigned long process, int attempt) {
  const std::string tail = "." + std::to_string(process) + "." + std::to_string(attempt) + ".tmp";
  std::string temporary = ".";
  if (1 + name.size() + tail.size() <= LongestFileName)
    temporary += name;
  else
    temporary += "quarnix3";
  return temporary + tail;
}
