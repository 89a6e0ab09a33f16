#pragma once

// The console writer: all the tool's text goes out through it.
//
// On an interactive console every Write and WriteLine reaches the screen at
// once, so a stage message shows before its work starts and progress dots
// show as they come. To a file or a pipe, text is held in a buffer of
// BufferSize characters that goes out when full, before every read of
// standard input, and at Flush, which the entry calls at the end of the run.
// The text is the same either way.

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/system.h"

class tConsole {
 public:
  static constexpr std::size_t BufferSize = 128;

  // Asks the streams once whether standard output is a terminal.
  explicit tConsole(tStandardStreams& streams);

  // Puts `text` out with no line end.
  void Write(std::string_view text);

  // Puts `text` out followed by the platform's line end.
  void WriteLine(std::string_view text);

  // The wait for ENTER: sends any text still held, then reads standard
  // input up to the first LF or CR, a byte 0x1A or the end of input, and
  // discards it. Reads nothing ahead.
  void ReadLine();

  // Sends any text still held. Held text is dropped if sending fails, so a
  // later error report does not repeat it.
  void Flush();

 private:
  void Hold(std::string_view text);
  void FlushIfTerminal();

  tStandardStreams& streams_;
  const bool output_is_terminal_;
  std::array<char, BufferSize> buffer_;
  std::size_t held_ = 0;
};
