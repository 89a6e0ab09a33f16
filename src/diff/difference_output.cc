/*
 * Turns differences into text lines or JSON entries and gathers them in one string, written out in
 * pieces. The constructor puts the JSON head there, Add appends to it, and Finish adds the
 * document's end before the last write.
 */
#include "diff/difference_output.h"

#include <nlohmann/json.hpp>

#include "cli/json_text.h"
#include "core/line_ends.h"

using json = nlohmann::ordered_json;

namespace {

constexpr std::size_t PieceSize = 64 * 1024;

const char* KindName(tDifferenceKind kind) {
  switch (kind) {
    case tDifferenceKind::Changed: return "changed";
    case tDifferenceKind::OnlyInA: return "only_in_a";
    case tDifferenceKind::OnlyInB: return "only_in_b";
  }
  // Reached only by a value outside the three enumerators.
  return "changed";
}

json DifferenceEntry(const tDifference& difference) {
  json entry = {{"name", difference.name}, {"kind", KindName(difference.kind)}};
  if (difference.kind != tDifferenceKind::Changed) return entry;
  // Present only where the lengths differ, so a reader takes a missing key as equal lengths.
  if (difference.length_a != difference.length_b)
    entry["lengths"] = {difference.length_a, difference.length_b};
  json ranges = json::array();
  // Both ends are inclusive: a single differing byte at offset 4 gives [4, 4].
  for (const tByteRange& range : difference.ranges) ranges.push_back({range.first, range.last});
  entry["bytes"] = std::move(ranges);
  return entry;
}

json OperandEntry(const tOperandDescription& operand) {
  return {{"path", operand.given}, {"form", operand.is_dump ? "dump" : "tree"}};
}

}  // namespace

tDifferenceOutput::tDifferenceOutput(tOutputForm form, const tOperandDescription& a,
                                     const tOperandDescription& b, tStandardStreams& streams)
    : form_(form), streams_(streams) {
  if (form_ != tOutputForm::Json) return;
  const json head = {{"format", DiffJsonFormat}, {"a", OperandEntry(a)}, {"b", OperandEntry(b)}};
  held_ = document_.Start(head, "differences");
}

void tDifferenceOutput::Add(const tDifference& difference) {
  held_ += form_ == tOutputForm::Text ? DifferenceLine(difference)
                                      : document_.Entry(DifferenceEntry(difference));
  Write(false);
}

void tDifferenceOutput::Finish() {
  if (form_ == tOutputForm::Json) held_ += document_.End();
  Write(true);
}

void tDifferenceOutput::CutShort() noexcept {
  try {
    Write(true);
  } catch (...) {
  }
}

void tDifferenceOutput::Write(bool all) {
  // Returning on empty text means that a text run without differences writes nothing, even from
  // Finish.
  if (held_.empty() || (!all && held_.size() < PieceSize)) return;
  streams_.WriteOutput(WithLineEnds(held_));
  held_.clear();
}
