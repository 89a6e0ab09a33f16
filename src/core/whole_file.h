#pragma once

// Writing a file whole, in place or by a rename, and the rule that no
// output is written over an input.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/system.h"

// Creates `path` (or opens what stands there, as tCreateKind::Overwritten
// says), makes `bytes` its whole content and closes it. The first failed
// step throws, naming `path`; the file is then left as ReplaceContents
// says.
void WriteWholeFile(tFileSystem& files, const std::string& path,
                    std::span<const std::uint8_t> bytes);
void WriteWholeFile(tFileSystem& files, const std::string& path, std::string_view text);

// Refuses, saying `reason`, an output at `path` that is the very file
// `input` (by identity, not by name: "DUMP.RAW" and ".\dump.raw" are
// dump.raw on Windows), so that no program writes over what it reads.
void RefuseToOverwrite(tFileSystem& files, const std::string& path, const tFileIdentity& input,
                       const std::string& reason);
