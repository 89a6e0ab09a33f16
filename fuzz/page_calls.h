#pragma once

// The page's façade (src/explorer/page/model.js) over the exports, for
// the fuzz target: what every call promises, checked as it comes back.
// A text ends in NUL (the address sanitizer finds a read past the end of
// one that does not) and is UTF-8; the model's none is None or address 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_inputs.h"
#include "model/byte_ranges.h"

// The text at `address`, or none for address 0; `what` names the export.
std::optional<std::string> TextAt(const char* address, std::string_view what);
// The same where the export always gives one.
std::string WordsAt(const char* address, std::string_view what);
// A number, or none where the model says None.
std::optional<std::uint32_t> Optional(std::uint32_t value);

// `count` ranges at `address`, each in order within itself and after the
// one before, as the model gives every list of ranges.
std::vector<tByteRange> RangesAt(const tByteRange* address, std::uint32_t count, std::string_view what);

// `bytes` copied to the start of a region's room, as the page fills one,
// and the rest of the pages they take poisoned, so that a read past the
// bytes given is told (the module itself would read on, unseen).
void FillRegion(std::uint8_t* room, tInput bytes);

// What a person types, as UTF-8, put where qx_input says: `parts` one
// after the other; the first part's length.
std::uint32_t PutInput(const std::vector<std::string>& parts);
// `texts` each ended by NUL in the text buffer; their length.
std::uint32_t PutTexts(const std::vector<std::string>& texts);
// `bytes` in the file buffer; their length.
std::uint32_t PutFile(tInput bytes);
