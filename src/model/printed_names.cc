/*
 * Copies a name byte by byte, putting an escape for each byte EscapeOf gives one.
 */
#include "model/printed_names.h"

#include "text/hex_text.h"

namespace {

// The escape of `byte`, or nothing where it is printed as it is.
std::string_view EscapeOf(char byte, char separator, char (&hex)[4]) {
  switch (byte) {
    case '\\': return byte == separator ? std::string_view() : "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  // Where char is signed, 0xC3 would be negative, below 0x20, and so be escaped.
  const auto value = static_cast<unsigned char>(byte);
  if (value >= 0x20 && value != 0x7F) return {};
  hex[0] = '\\';
  hex[1] = 'x';
  PutHex(hex + 2, value, 2);
  return {hex, 4};
}

}  // namespace

std::string PrintedName(std::string_view name, char separator) {
  std::string printed;
  printed.reserve(name.size());
  // Backs the view EscapeOf returns for \xHH, which is therefore appended before the next call.
  char hex[4];
  for (const char byte : name) {
    const std::string_view escape = EscapeOf(byte, separator, hex);
    if (escape.empty())
      printed += byte;
    else
      printed += escape;
  }
  return printed;
}
