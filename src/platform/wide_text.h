#pragma once

// Text at the boundary of a system whose names and console are UTF-16, for
// a tool that holds every name as UTF-8. Kept free of system calls so that
// every rule here is tested on any platform; the conversions themselves are
// the system's.

#include <cstddef>
#include <string>
#include <string_view>

// How many leading bytes of `piece`, a piece of console text written in
// pieces, can be converted now. The rest is a sequence cut by the end of
// the piece (the console writer's buffer cuts text anywhere): well-formed
// as far as it goes, at most 3 bytes, it is held back to be completed by
// the next piece. Ill-formed bytes are never held back: they are converted
// now, as what they are.
std::size_t ConvertibleLength(std::string_view piece);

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

// True when a segment of `path` (between "\\" and "/" separators) ends in a
// dot or a space, other than the segments "." and ".." themselves. The
// system drops such a dot or space, so the name would lead to another
// file than the one given: "_." + ".\\..\\x" would become "x".
bool HasSegmentTheSystemRewrites(std::string_view path);

// True when `path` has a ":" past its drive ("c:", also after the "\\?\"
// or "\\.\" prefix): on NTFS that names a stream of a file, and an
// output there ("dump.raw:s") would be written into the file before the
// colon, the dump itself among them.
bool HasStreamPart(std::string_view path);
