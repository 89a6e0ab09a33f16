// The native model's answers to the questions the page asks of its search,
// data inspector, copy and go to offset, as JSON, for tests/
// search_under_node.mjs to compare with the WebAssembly module's.
//   model_facts DUMP <QUESTIONS.json >ANSWERS.json
// QUESTIONS is an array; each element one of
//   {"search": {"kind": K, "kept": B, "text": T}}
//   {"inspect": {"offset": O, "end": E}}     E: 4294967295 for the dump's end
//   {"copy": {"offset": O, "length": L}}
//   {"offset": {"text": T, "name": N}}
// and ANSWERS holds the answer to each, in order.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/byte_search.h"
#include "model/data_inspector.h"
#include "model/dump_map.h"
#include "model/go_to_offset.h"

namespace {

using json = nlohmann::ordered_json;

json Search(tImage image, const tDumpMap& map, const json& question) {
  tReadPattern read = ReadPattern(static_cast<tPatternKind>(question["kind"].get<int>()),
                                  question["text"].get<std::string>());
  if (!read.refusal.empty()) return {{"refusal", read.refusal}};
  const tSearchScope scope = question["kept"].get<bool>() ? tSearchScope::KeptOnly : tSearchScope::WholeDump;
  const tByteSearch search = SearchWhole(image, map, std::move(read.pattern), scope);
  json marked = json::array(), hits = json::array();
  for (std::uint32_t position = 0; position < search.marks().size(); ++position)
    if (search.marks()[position] != 0) marked.push_back(position);
  for (const std::uint32_t offset : search.listed()) {
    const tSearchHit hit = HitAt(map, offset);
    hits.push_back({offset, hit.position, hit.number, static_cast<int>(hit.state), hit.byte, HitText(map, offset)});
  }
  return {{"total", search.total()}, {"marked_blocks", search.marked_blocks()}, {"marked", marked},
          {"pattern_length", search.pattern().bytes.size()}, {"summary", SearchSummary(search)}, {"hits", hits}};
}

std::span<const std::uint8_t> BytesOf(tImage image, std::uint64_t offset, std::uint64_t end) {
  end = std::min<std::uint64_t>(end, image.size());
  return offset < end ? image.subspan(offset, end - offset) : std::span<const std::uint8_t>{};
}

json Answer(tImage image, const tDumpMap& map, const json& question) {
  if (question.contains("search")) return Search(image, map, question["search"]);
  if (question.contains("inspect")) {
    const json& at = question["inspect"];
    json rows = json::array();
    for (const tInspectorRow& row : InspectBytes(BytesOf(image, at["offset"], at["end"])))
      rows.push_back({row.label, row.value});
    return rows;
  }
  if (question.contains("copy")) {
    const json& at = question["copy"];
    const std::uint64_t offset = at["offset"], length = at["length"];
    const std::string refusal = CopyRefusal(length);
    if (!refusal.empty()) return {{"refusal", refusal}};
    const auto bytes = BytesOf(image, offset, offset + length);
    return {{"hex", HexCopyText(bytes)}, {"c", CArrayText(bytes)}};
  }
  const json& typed = question["offset"];
  const tTypedOffset read = ReadTypedOffset(typed["text"].get<std::string>(), ImageLength(image),
                                            typed["name"].get<std::string>());
  return {{"offset", read.offset ? json(*read.offset) : json(nullptr)}, {"refusal", read.refusal}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: model_facts DUMP <QUESTIONS.json\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const tDumpMap map = MapDump(bytes);
  json answers = json::array();
  for (const json& question : json::parse(std::cin)) answers.push_back(Answer(bytes, map, question));
  std::cout << answers.dump() << "\n";
  return 0;
}
