#pragma once

// Text at the boundary of a system whose names and console are UTF-16, for
// a tool that holds every name as UTF-8. Kept free of system calls so that
// every rule here is tested on any platform.
//
// No character is ever replaced by another one:
// - A UTF-16 unit that is half of a surrogate pair but stands alone has no
//   UTF-8 form. It becomes its three-byte generalized form (ED A0..BF xx),
//   which is not UTF-8, so that the name fails at the boundary rather than
//   opening a different file.
// - A name that is not well-formed UTF-8 is refused whole (Utf8ToWide).
// - Console text shows U+FFFD for every byte that is not part of a
//   well-formed sequence (tConsoleTextDecoder); a file or a pipe gets the
//   bytes themselves.

#include <string>
#include <string_view>

// `wide` as UTF-8.
std::string WideToUtf8(std::u16string_view wide);

// Puts `text` as UTF-16 into `wide`, reusing its storage; false, with
// `wide` undefined, when `text` is not well-formed UTF-8.
bool Utf8ToWide(std::string_view text, std::u16string& wide);

// Turns console output, written in pieces, into UTF-16. A piece may end
// inside a sequence (the console writer's buffer cuts text anywhere): those
// bytes are held back and decoded with the next piece.
class tConsoleTextDecoder {
 public:
  // Puts what `piece` completes, as UTF-16, into `wide`.
  void Decode(std::string_view piece, std::u16string& wide);

  // What is still held back, as one U+FFFD per byte, and forgets it: for
  // the end of the output, where no piece will complete it.
  std::u16string TakeHeldBack();

 private:
  std::string held_back_;
};

// Full paths of this many characters or more go to the system in the long
// form: the shortest full path that the classic limit refuses for a
// directory (MAX_PATH - 12); files allow a little more.
inline constexpr std::size_t LongPathThreshold = 248;

// Turns a full path (as the system's own full-path function gives it) into
// the form in which it goes to the system: a long one gets the "\\?\"
// prefix, which lifts the classic length limit ("\\?\UNC\" for
// "\\server\share"); a shorter one, a device ("\\.\") and an already
// prefixed one stay as they are.
void ToSystemPathForm(std::u16string& full_path);
