#include "platform/wide_text.h"

namespace {

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Whether `start`, a lead byte and what follows it up to the end of the
// piece, is a well-formed sequence cut before its last byte: by the table
// of well-formed sequences, no overlong forms, no surrogates, nothing past
// U+10FFFF, which the lead and its second byte decide.
bool IsCutSequence(std::string_view start) {
  const auto lead = static_cast<unsigned char>(start[0]);
  std::size_t length = 0;
  unsigned char second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return false;
  }
  if (start.size() >= length) return false;
  if (start.size() == 1) return true;
  const auto second = static_cast<unsigned char>(start[1]);
  return second >= second_low && second <= second_high;  // a third is any continuation
}

}  // namespace

std::size_t ConvertibleLength(std::string_view piece) {
  // The last byte that is not a continuation starts the only sequence that
  // can be cut; one more than 3 bytes back is not cut.
  for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
    const auto byte = static_cast<unsigned char>(piece[piece.size() - back]);
    if (IsContinuation(byte)) continue;
    const std::size_t start = piece.size() - back;
    return IsCutSequence(piece.substr(start)) ? start : piece.size();
  }
  return piece.size();
}

void ToSystemPathForm(std::u16string& full_path) {
  const std::u16string_view path = full_path;
  if (path.size() < LongPathThreshold || path.starts_with(u"\\\\?\\") ||
      path.starts_with(u"\\\\.\\"))
    return;
  if (path.starts_with(u"\\\\"))
    full_path.replace(0, 2, u"\\\\?\\UNC\\");
  else
    full_path.insert(0, u"\\\\?\\");
}

bool HasSegmentTheSystemRewrites(std::string_view path) {
  while (!path.empty()) {
    const std::size_t end = path.find_first_of("\\/");
    const std::string_view segment = path.substr(0, end);
    if (!segment.empty() && segment != "." && segment != ".." &&
        (segment.back() == '.' || segment.back() == ' '))
      return true;
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return false;
}

bool HasStreamPart(std::string_view path) {
  if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) path.remove_prefix(4);
  const char letter = static_cast<char>(path.empty() ? 0 : path[0] | 0x20);
  if (path.size() >= 2 && path[1] == ':' && letter >= 'a' && letter <= 'z') path.remove_prefix(2);
  return path.find(':') != std::string_view::npos;
}
