#pragma once

// Putting a whole output file in place in one step, so that a run that
// fails leaves what stood at its name as it was.

#include <cstdint>
#include <span>
#include <string>

#include "platform/system.h"

// Writes `bytes` to a new temporary file beside `path`, flushes it to the
// disk and renames it to `path`. Where a file stands at `path`, it is
// replaced only when `replace` is true; otherwise the rename fails, so that
// a file that appeared there meanwhile is kept. On any failure the
// temporary file is removed before the failure goes on; every failure
// names `path`.
void PutFileInPlace(tFileSystem& files, const std::string& path,
                    std::span<const std::uint8_t> bytes, bool replace);
