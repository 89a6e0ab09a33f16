#pragma once

// The default report: the dump, one line per unit, the totals, and every
// number that recurs with where it occurs. Lines end in "\n"; the caller
// gives them the platform's line end.

#include <string>

#include "model/dump_map.h"

std::string TextReport(const tDumpMap& map, const std::string& dump_name);
