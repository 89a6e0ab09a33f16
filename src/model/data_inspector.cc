#include "model/data_inspector.h"

#include <algorithm>
#include <optional>

#include "model/unicode_text.h"
#include "text/hex_text.h"

namespace {

constexpr const char* PastTheEnd = "past the end";

// The `width` bytes (1, 2 or 4) at the start of `bytes` as one number,
// the first the least significant for `little`; none where they are not
// all there.
std::optional<std::uint32_t> NumberAt(std::span<const std::uint8_t> bytes, unsigned width, bool little) {
  if (bytes.size() < width) return std::nullopt;
  std::uint32_t value = 0;
  for (unsigned k = 0; k < width; ++k) value = value << 8 | bytes[little ? width - 1 - k : k];
  return value;
}

std::string UnsignedText(std::optional<std::uint32_t> value, unsigned width) {
  if (!value) return PastTheEnd;
  return HexAtLeast(*value, static_cast<int>(2 * width)) + " (" + std::to_string(*value) + ")";
}

std::string SignedText(std::optional<std::uint32_t> value, unsigned width) {
  if (!value) return PastTheEnd;
  const std::int64_t half = std::int64_t{1} << (8 * width - 1);
  const std::int64_t signed_value = *value >= half ? std::int64_t{*value} - 2 * half : std::int64_t{*value};
  return std::to_string(signed_value);
}

// Appends the escape of a character that stands for itself in no text:
// \0 \t \n \r, else `prefix` and its value in `digits` hex digits.
void AppendEscape(std::string& text, std::uint32_t value, const char* prefix, int digits) {
  switch (value) {
    case 0: text += "\\0"; return;
    case '\t': text += "\\t"; return;
    case '\n': text += "\\n"; return;
    case '\r': text += "\\r"; return;
  }
  text += prefix;
  text += HexAtLeast(value, digits);
}

void AppendShown(std::string& text, char32_t point) {
  if (point == '"' || point == '\\') text += '\\';
  AppendUtf8(text, point);
}

std::string AsciiText(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return PastTheEnd;
  std::string text = "\"";
  for (const std::uint8_t byte : bytes.first(std::min(bytes.size(), InspectedTextBytes))) {
    if (byte >= 0x20 && byte <= 0x7E)
      AppendShown(text, byte);
    else
      AppendEscape(text, byte, "\\x", 2);
  }
  return text + "\"";
}

bool IsHigh(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsShownAsEscape(std::uint32_t unit) {
  return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || IsHigh(unit) || IsLow(unit) || unit >= 0xFFFE;
}

std::string Utf16Text(std::span<const std::uint8_t> bytes) {
  const std::size_t units = bytes.size() / 2;
  if (units == 0) return PastTheEnd;
  const auto unit_at = [&](std::size_t k) { return *NumberAt(bytes.subspan(2 * k), 2, true); };
  std::string text = "\"";
  for (std::size_t k = 0; k < std::min(units, InspectedTextBytes / 2); ++k) {
    const std::uint32_t unit = unit_at(k);
    if (IsHigh(unit) && k + 1 < units && IsLow(unit_at(k + 1))) {
      AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(k + 1) - 0xDC00));
      ++k;
    } else if (IsShownAsEscape(unit)) {
      AppendEscape(text, unit, "\\u", 4);
    } else {
      AppendShown(text, unit);
    }
  }
  return text + "\"";
}

// Each byte as `before` and two hex digits, `between` them within a line
// of 16, `line_end` between lines.
std::string BytesText(std::span<const std::uint8_t> bytes, const char* before, const char* between,
                      const char* line_end) {
  std::string text;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (k != 0) text += k % 16 == 0 ? line_end : between;
    text += before;
    text += ByteToHex(bytes[k]);
  }
  return text;
}

}  // namespace

std::array<tInspectorRow, InspectorRowCount> InspectBytes(std::span<const std::uint8_t> bytes) {
  const auto number = [&](unsigned width, bool little) { return NumberAt(bytes, width, little); };
  return {{
      {"uint8", UnsignedText(number(1, true), 1)},
      {"int8", SignedText(number(1, true), 1)},
      {"uint16 LE", UnsignedText(number(2, true), 2)},
      {"int16 LE", SignedText(number(2, true), 2)},
      {"uint16 BE", UnsignedText(number(2, false), 2)},
      {"int16 BE", SignedText(number(2, false), 2)},
      {"uint32 LE", UnsignedText(number(4, true), 4)},
      {"int32 LE", SignedText(number(4, true), 4)},
      {"uint32 BE", UnsignedText(number(4, false), 4)},
      {"int32 BE", SignedText(number(4, false), 4)},
      {"ASCII", AsciiText(bytes)},
      {"UTF-16LE", Utf16Text(bytes)},
  }};
}

std::string CopyRefusal(std::uint64_t length) {
  if (length <= LongestCopy) return {};
  return "The selection holds " + std::to_string(length) + " bytes, too many to copy as text: at most " +
         std::to_string(LongestCopy) + " (1 MiB).";
}

std::string HexCopyText(std::span<const std::uint8_t> bytes) { return BytesText(bytes, "", " ", "\n"); }

std::string CArrayText(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return "{ }";
  if (bytes.size() <= 16) return "{ " + BytesText(bytes, "0x", ", ", "") + " }";
  return "{\n    " + BytesText(bytes, "0x", ", ", ",\n    ") + "\n}";
}
