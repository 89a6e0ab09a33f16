#pragma once

// Writing a file whole in place, and the rule that no output is written
// over an input. A whole output put in place by a rename is in
// core/output_file.h.

#include <cstdint>
#include <optional>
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

// An output's name and what it stands for before the run writes it: the
// entry there and, where that is a link, the file it leads to. An input is
// the output when the file actually read is either (by identity, not by
// name: "DUMP.RAW" and ".\dump.raw" are dump.raw on Windows), so that no
// program writes over what it reads, nor puts its output in place of a
// link to it.
struct tOutputName {
  std::string path;
  std::optional<tFileIdentity> entry;
  std::optional<tFileIdentity> target;

  bool StandsFor(const tFileIdentity& input) const { return entry == input || target == input; }
};

// `path` as it stands now.
tOutputName LookUpOutput(tFileSystem& files, const std::string& path);

// Refuses, naming the output and saying `reason`, an input that the output
// stands for.
void RefuseToOverwrite(const tOutputName& output, const tFileIdentity& input,
                       const std::string& reason);
void RefuseToOverwrite(tFileSystem& files, const std::string& path, const tFileIdentity& input,
                       const std::string& reason);
