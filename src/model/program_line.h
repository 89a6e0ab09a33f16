#pragma once

// How the companion programs tell what they have to say of a file, and why
// they will not go on: one line, "program: path: text". The programs and
// the explorer page give the same words; each passes its own separator of
// paths, which is printed as it is.

#include <string>
#include <string_view>

// Why a program will not go on: the file it names ("" for none) and what
// is wrong with it, as the program tells it.
struct tRefusal {
  std::string path;
  std::string text;
  friend bool operator==(const tRefusal&, const tRefusal&) = default;
};

// "path: text", or "text" where `path` is empty; both printed as
// PrintedName (model/printed_names.h) shows them, `separator` being the
// paths' own.
std::string PathLine(std::string_view path, std::string_view text, char separator);

// "program: " and PathLine, and "\n".
std::string ProgramLineWith(std::string_view program, std::string_view path, std::string_view text,
                            char separator);
