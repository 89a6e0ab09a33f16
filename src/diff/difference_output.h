#pragma once

// What quarnix3-diff writes on standard output, difference by difference
// as the comparison finds them, so that no run holds more than a piece of
// its output: one line per difference, or one JSON document holding a list
// of them, one to a line.

#include <string>
#include <string_view>

#include "diff/compare.h"
#include "platform/system.h"

// "changed 01A7: bytes 0010-003F, 0200-0203", "changed 01A7: lengths 1024
// and 952; bytes ...", "only in A: 01A8", "only in B: _00400000"; offsets
// in at least 4 hex digits, lengths in decimal. Ends with "\n".
std::string DifferenceLine(const tDifference& difference);

enum class tOutputForm { Text, Json };

// An operand as the document describes it.
struct tOperandDescription {
  std::string given;  // as on the command line, "-" for standard input
  bool is_dump;       // else a folder
};

class tDifferenceOutput {
 public:
  // `failed_path` is set to the standard output's name before each write.
  tDifferenceOutput(tOutputForm form, const tOperandDescription& a, const tOperandDescription& b,
                    tStandardStreams& streams, std::string& failed_path);

  void Add(const tDifference& difference);
  // Writes what is still held and, for JSON, the end of the document.
  void Finish();

  // After a failure: writes what is still held, so that what went out is
  // what a whole run writes, up to the failure. A failure of this write is
  // not told: the first one is.
  void CutShort() noexcept;

 private:
  // Writes the held text once it has grown to a piece, or with `all`
  // whatever it holds.
  void Write(bool all);

  const tOutputForm form_;
  tStandardStreams& streams_;
  std::string& failed_path_;
  std::string held_;
  bool any_ = false;
};
