/*
 * Gathers text in one fixed buffer that Flush alone empties: when Hold fills it, after each write
 * to a terminal, and before ReadLine waits.
 */
#include "split/console.h"

#include <algorithm>

#include "platform/platform_text.h"

namespace {
constexpr int EndOfFileByte = 0x1A;
}

tConsole::tConsole(tStandardStreams& streams)
    : streams_(streams), output_is_terminal_(streams.OutputIsTerminal()) {}

void tConsole::Write(std::string_view text) {
  Hold(text);
  FlushIfTerminal();
}

void tConsole::WriteLine(std::string_view text) {
  Hold(text);
  Hold(LineEnd);
  FlushIfTerminal();
}

void tConsole::ReadLine() {
  // The prompt must be out before the wait, also to a file or a pipe.
  Flush();
  for (;;) {
    const int byte = streams_.ReadInputByte();
    if (byte == '\r') return streams_.TakeLineFeedAfterCarriageReturn();
    // A negative value is the end of input; without this test the loop would not end there.
    if (byte < 0 || byte == '\n' || byte == EndOfFileByte) return;
  }
}

void tConsole::Flush() {
  const std::string_view held(buffer_.data(), held_);
  // Emptied before the write, which may throw; the view still covers the bytes.
  held_ = 0;
  if (!held.empty()) streams_.WriteOutput(held);
}

void tConsole::Hold(std::string_view text) {
  while (!text.empty()) {
    const std::size_t count = std::min(text.size(), BufferSize - held_);
    std::copy_n(text.data(), count, buffer_.data() + held_);
    held_ += count;
    text.remove_prefix(count);
    // Emptying at exactly full leaves room for the next pass, so count is never 0.
    if (held_ == BufferSize) Flush();
  }
}

void tConsole::FlushIfTerminal() {
  if (output_is_terminal_) Flush();
}
