#pragma once

// The split stage: every unit header and every used block of the image to a
// file of its own, with a progress bar per unit.

#include <cstdint>
#include <string>

#include "driver/console.h"
#include "driver/mem.h"
#include "platform/system.h"

// Creates (or empties) the log file `input_name`.log and the directory
// "_" + input_name, then walks the units from offset 0 while below
// `image_length` (the unit at 0 always). Each unit's header goes to
// "_" + its offset in 8 hex digits; each other block to its block number in
// 4 hex digits, unless that number is FFFF. A number that recurs rewrites
// its file, so the block latest in the image wins. Nothing outside the
// first `image_length` bytes of `image` is read: a block cut by the end is
// written as far as it goes, one wholly past it not at all. The first
// failed file operation throws, leaving what was written so far.
void SplitImage(const tMem& image, std::uint32_t image_length,
                const std::string& input_name, tFileSystem& files,
                tConsole& console);
