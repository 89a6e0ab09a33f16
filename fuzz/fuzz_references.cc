#include "fuzz_references.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

void FuzzFailure(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

std::vector<tByteRange> ReferenceRanges(tInput a, tInput b) {
  std::vector<tByteRange> ranges;
  const std::size_t longer = std::max(a.size(), b.size());
  for (std::size_t at = 0; at < longer; ++at) {
    if (at < a.size() && at < b.size() && a[at] == b[at]) continue;
    const auto offset = static_cast<std::uint32_t>(at);
    if (!ranges.empty() && ranges.back().last + 1 == offset)
      ranges.back().last = offset;
    else
      ranges.push_back({offset, offset});
  }
  return ranges;
}

std::string ReferenceRangesText(const std::vector<tByteRange>& ranges) {
  std::string text;
  for (const tByteRange& range : ranges)
    text += (text.empty() ? "" : ", ") + Hex(range.first, 4) + "-" + Hex(range.last, 4);
  return text;
}

std::string ReferencePrintedName(std::string_view name) {
  std::string printed;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') printed += "\\\\";
    else if (c == '\n') printed += "\\n";
    else if (c == '\r') printed += "\\r";
    else if (c == '\t') printed += "\\t";
    else if (byte < 0x20 || byte == 0x7F) printed += "\\x" + Hex(byte, 2);
    else printed += c;
  }
  return printed;
}

std::vector<tDifference> ReferenceDifferences(const tFileSet& a, const tFileSet& b) {
  std::vector<tDifference> differences;
  for (const auto& [name, bytes] : a) {
    const auto in_b = b.find(name);
    if (in_b == b.end()) {
      differences.push_back({tDifferenceKind::OnlyInA, name, 0, 0, {}});
      continue;
    }
    std::vector<tByteRange> ranges = ReferenceRanges(bytes, in_b->second);
    if (!ranges.empty())
      differences.push_back({tDifferenceKind::Changed, name, static_cast<std::uint32_t>(bytes.size()),
                             static_cast<std::uint32_t>(in_b->second.size()), std::move(ranges)});
  }
  for (const auto& [name, bytes] : b)
    if (!a.contains(name)) differences.push_back({tDifferenceKind::OnlyInB, name, 0, 0, {}});
  std::stable_sort(differences.begin(), differences.end(),
                   [](const tDifference& x, const tDifference& y) { return x.name < y.name; });
  return differences;
}

std::string ReferenceDifferenceLine(const tDifference& difference) {
  const std::string name = ReferencePrintedName(difference.name);
  switch (difference.kind) {
    case tDifferenceKind::OnlyInA: return "only in A: " + name + "\n";
    case tDifferenceKind::OnlyInB: return "only in B: " + name + "\n";
    case tDifferenceKind::Changed: break;
  }
  std::string line = "changed " + name + ": ";
  if (difference.length_a != difference.length_b)
    line += "lengths " + std::to_string(difference.length_a) + " and " +
            std::to_string(difference.length_b) + "; ";
  return line + "bytes " + ReferenceRangesText(difference.ranges) + "\n";
}

bool SameDifference(const tDifference& x, const tDifference& y) {
  return x.kind == y.kind && x.name == y.name && x.length_a == y.length_a &&
         x.length_b == y.length_b && x.ranges == y.ranges;
}
