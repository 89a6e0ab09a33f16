#pragma once

// Go to offset: what a person types read as an offset in a dump, or why it
// is none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct tTypedOffset {
  std::optional<std::uint32_t> offset;  // inside the dump
  std::string refusal;                  // empty exactly when `offset` is there
};

// `text` read as an offset in the dump `dump_name` of `image_length`
// bytes: up to 8 hex digits, either case, after 0x, 0X or $ (as the split
// prints an offset) or after nothing, with spaces around them allowed;
// "4C10", "0x4c10" and "$00004C10" are one offset. Refused: anything else
// ("\"4G\" is not an offset: ..."), and an offset at or past the end
// ("Offset 000C0000 is past the end of r.raw, which ends at 000BFFFF.").
tTypedOffset ReadTypedOffset(std::string_view text, std::uint32_t image_length, std::string_view dump_name);
