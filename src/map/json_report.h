#pragma once

// The report as one JSON document: the same facts as the text, and every
// block position's state, number, header entry and bytes in the image. The
// keys are part of the interface (the manual page lists them); the text
// ends in "\n".

#include <string>

#include "map/dump_map.h"

std::string JsonReport(const tDumpMap& map, const std::string& dump_name);

// The name a state goes by in the JSON and the picture's legend.
const char* StateName(tBlockState state);
