#pragma once

// The report as one JSON document: the same facts as the text, and every
// block position's state, number, header entry and bytes in the image. The
// keys are part of the interface (the manual page lists them); the text
// ends in "\n".

#include <string>

#include "model/dump_map.h"

// The document's "format": changes only when the meaning of a key that is
// already there changes; a new key leaves it as it is.
inline constexpr int MapJsonFormat = 1;

// `sha256` is the dump's digest as text, 64 lowercase hex digits.
std::string JsonReport(const tDumpMap& map, const std::string& dump_name,
                       const std::string& sha256);
