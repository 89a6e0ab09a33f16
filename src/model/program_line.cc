/*
 * Builds one message line: path and text pass through PrintedName, while the program name is
 * copied as given, and the closing line break is added after the escaping.
 */
#include "model/program_line.h"

#include "model/printed_names.h"

std::string PathLine(std::string_view path, std::string_view text, char separator) {
  std::string line;
  if (!path.empty()) line.append(PrintedName(path, separator)).append(": ");
  return line.append(PrintedName(text, separator));
}

std::string ProgramLineWith(std::string_view program, std::string_view path, std::string_view text,
                            char separator) {
  std::string line(program);
  return line.append(": ").append(PathLine(path, text, separator)).append("\n");
}
