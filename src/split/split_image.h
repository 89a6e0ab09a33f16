#pragma once

// The split stage: every unit header and every used block of the image to a
// file of its own, with a progress bar per unit.

#include <cstdint>
#include <optional>
#include <string>

#include "model/dump_format.h"
#include "platform/system.h"
#include "split/console.h"

// Creates (or empties) the log file `input_name`.log and the directory
// "_" + input_name, then walks the dump (model/dump_walk.h), writing each
// unit's header and each used block to the file the walk names for it, so
// that a number that recurs ends with the block latest in the image. A
// block cut by the end is written as far as it goes, one wholly past it not
// at all. The first failed file operation throws, leaving what was written
// so far.
void SplitImage(tImage image, const std::string& input_name, tFileSystem& files,
                tConsole& console);

// A line telling that the image ends inside a unit, or nothing when the
// image is a whole number of units. An empty image ends inside its first.
std::optional<std::string> CutUnitNotice(std::uint32_t image_length);
