/*
 * Turns typed text into an offset inside a dump, or into a sentence saying why it is none: spaces
 * go first, then one prefix, then the digits are read and the range checked.
 */
#include "model/go_to_offset.h"

#include "model/typed_number.h"
#include "text/hex_text.h"

namespace {

std::string_view WithoutPrefix(std::string_view text) {
  if (HasHexPrefix(text)) return text.substr(2);
  if (!text.empty() && text[0] == '$') return text.substr(1);
  return text;
}

std::string PastTheEnd(std::uint32_t offset, std::uint32_t image_length, std::string_view dump_name) {
  // An empty image has no last offset: 0 - 1 would wrap to FFFFFFFF.
  const std::string end =
      image_length == 0 ? "which is empty" : "which ends at " + DWordToHex(image_length - 1);
  return "Offset " + DWordToHex(offset) + " is past the end of " + std::string(dump_name) + ", " + end + ".";
}

}  // namespace

tTypedOffset ReadTypedOffset(std::string_view text, std::uint32_t image_length, std::string_view dump_name) {
  const std::string_view digits = WithoutPrefix(Trimmed(text));
  // Eight hex digits reach at most FFFFFFFF, so this limit keeps the narrowing below lossless;
  // leading zeros count too.
  const std::optional<std::uint64_t> value = digits.size() <= 8 ? DigitsValue(digits, 16) : std::nullopt;
  if (!value)
    return {std::nullopt,
            std::string("\"").append(text) +
                "\" is not an offset: give up to 8 hex digits, as 00040800 or 0x40800."};
  const auto offset = static_cast<std::uint32_t>(*value);
  if (offset >= image_length) return {std::nullopt, PastTheEnd(offset, image_length, dump_name)};
  return {offset, {}};
}
