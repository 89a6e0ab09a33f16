#pragma once

// What quarnix3-rebuild tells: on standard output, each block of the output
// that differs from the dump and the file that put it there; on standard
// error, each file left out and why.

#include <string>
#include <string_view>
#include <vector>

#include "rebuild/image_rebuild.h"

// "01A7 at 0004A400" for each changed block, in offset order, then
// "N blocks differ from DUMP" ("1 block differs" for one), each line ended
// by "\n".
std::string ChangeReport(const std::vector<tChangedBlock>& changed, std::string_view dump_name);

// "program: path: left out: reason" and "\n" for each file left out.
std::string LeftOutNotes(std::string_view program, const std::vector<tLeftOutFile>& left_out);
