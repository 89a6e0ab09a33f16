#pragma once

// Writing a file whole in place, as the split writes its files and the map
// its placed blocks. A whole output put in place by a rename is in
// core/output_file.h.

#include <cstdint>
#include <span>
#include <string>

#include "platform/system.h"

// Creates `path` (or opens what stands there, as tCreateKind::Overwritten
// says), makes `bytes` its whole content and closes it. The first failed
// step throws, naming `path`; the file is then left as ReplaceContents
// says, and closed.
void WriteWholeFile(tFileSystem& files, const std::string& path,
                    std::span<const std::uint8_t> bytes);
