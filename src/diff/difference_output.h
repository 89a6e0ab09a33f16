#pragma once

// What quarnix3-diff writes on standard output, in name order: one line
// per difference (DifferenceLine), or one JSON document holding a list of
// them, one to a line (tJsonListDocument). The text goes out whenever what
// is held reaches 64 KiB, and after a failure what is held goes out too, so
// that the output is what a whole run writes up to the failure.

#include <string>
#include <string_view>

#include "cli/json_text.h"
#include "model/split_comparison.h"
#include "platform/system.h"

// The JSON document's "format": changes only when the meaning of a key
// that is already there changes.
inline constexpr int DiffJsonFormat = 1;

enum class tOutputForm { Text, Json };

// An operand as the document describes it.
struct tOperandDescription {
  std::string given;  // as on the command line, "-" for standard input
  bool is_dump;       // else a folder
};

class tDifferenceOutput {
 public:
  tDifferenceOutput(tOutputForm form, const tOperandDescription& a, const tOperandDescription& b,
                    tStandardStreams& streams);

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
  tJsonListDocument document_;
  std::string held_;
};
