#include "diff/difference_output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/report_text.h"

using json = nlohmann::ordered_json;

namespace {

constexpr std::size_t PieceSize = 64 * 1024;

// At least 4 hex digits: every offset of a block file fits them.
std::string OffsetText(std::uint32_t offset) {
  char text[9];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(offset));
  return text;
}

const char* KindName(tDifferenceKind kind) {
  switch (kind) {
    case tDifferenceKind::Changed: return "changed";
    case tDifferenceKind::OnlyInA: return "only_in_a";
    case tDifferenceKind::OnlyInB: return "only_in_b";
  }
  return "changed";
}

// Text of any name or path, which need not be UTF-8: its bad bytes become
// U+FFFD, not a failure.
std::string JsonText(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json DifferenceEntry(const tDifference& difference) {
  json entry = {{"name", difference.name}, {"kind", KindName(difference.kind)}};
  if (difference.kind != tDifferenceKind::Changed) return entry;
  if (difference.length_a != difference.length_b)
    entry["lengths"] = {difference.length_a, difference.length_b};
  json ranges = json::array();
  for (const tByteRange& range : difference.ranges) ranges.push_back({range.first, range.last});
  entry["bytes"] = std::move(ranges);
  return entry;
}

json OperandEntry(const tOperandDescription& operand) {
  return {{"path", operand.given}, {"form", operand.is_dump ? "dump" : "tree"}};
}

}  // namespace

std::string DifferenceLine(const tDifference& difference) {
  const std::string name(difference.name);
  if (difference.kind == tDifferenceKind::OnlyInA) return "only in A: " + name + "\n";
  if (difference.kind == tDifferenceKind::OnlyInB) return "only in B: " + name + "\n";
  std::string line = "changed " + name + ": ";
  if (difference.length_a != difference.length_b)
    line += "lengths " + std::to_string(difference.length_a) + " and " +
            std::to_string(difference.length_b) + "; ";
  line += "bytes ";
  for (std::size_t k = 0; k < difference.ranges.size(); ++k) {
    if (k != 0) line += ", ";
    line += OffsetText(difference.ranges[k].first) + "-" + OffsetText(difference.ranges[k].last);
  }
  return line + "\n";
}

tDifferenceOutput::tDifferenceOutput(tOutputForm form, const tOperandDescription& a,
                                     const tOperandDescription& b, tStandardStreams& streams,
                                     std::string& failed_path)
    : form_(form), streams_(streams), failed_path_(failed_path) {
  if (form_ != tOutputForm::Json) return;
  held_ = "{\n  \"format\": 1,\n  \"a\": " + JsonText(OperandEntry(a)) +
          ",\n  \"b\": " + JsonText(OperandEntry(b)) + ",\n  \"differences\": [";
}

void tDifferenceOutput::Add(const tDifference& difference) {
  if (form_ == tOutputForm::Text)
    held_ += DifferenceLine(difference);
  else
    held_ += (any_ ? ",\n    " : "\n    ") + JsonText(DifferenceEntry(difference));
  any_ = true;
  Write(false);
}

void tDifferenceOutput::Finish() {
  if (form_ == tOutputForm::Json) held_ += any_ ? "\n  ]\n}\n" : "]\n}\n";
  Write(true);
}

void tDifferenceOutput::CutShort() noexcept {
  const std::string failed_path = failed_path_;
  try {
    Write(true);
  } catch (...) {
  }
  failed_path_ = failed_path;
}

void tDifferenceOutput::Write(bool all) {
  if (held_.empty() || (!all && held_.size() < PieceSize)) return;
  failed_path_ = StandardOutputName;
  streams_.WriteOutput(WithLineEnds(held_));
  held_.clear();
}
