#pragma once

// What the explorer page holds while a person uses it, as exports_fuzzer
// drives the exports: the dumps open, the history, search, tree, edits and
// vote under way, each with what the fuzz target worked out of the bytes
// itself. Each action is one of the person's, making the page's calls in
// the page's order (src/explorer/page/*.js, tests/wayback_client.mjs) and
// checking what they give.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_inputs.h"
#include "model/search_pattern.h"
#include "split_model.h"

// A dump open in a slot: the file's name and bytes as the page read them
// (A's or B's, or the first of them), and the split's files, worked out
// afresh when first wanted.
struct tShownDump {
  std::string name;
  tImage bytes;
  std::uint32_t positions = 0;
  std::optional<tFileContents> files;
  const tFileContents& Files();
};

struct tShownHistory {
  std::uint32_t slot = 0;
  std::uint16_t number = 0;
  std::vector<std::uint32_t> positions;  // of the copies, as the map gives them
};

struct tShownSearch {
  std::uint32_t slot = 0;
  tSearchPattern pattern;
  bool kept_only = false;
  std::uint32_t searched = 0;
  std::uint32_t total = 0;
  bool done = false;
};

// A folder opened beside A, as the page hands it over: its entries in the
// browser's order, each file's bytes as the page would read them.
struct tShownTree {
  std::string prefix;
  std::vector<std::string> names;
  std::vector<tBytes> bytes;
  std::vector<double> sizes;
  std::vector<std::uint8_t> folders;
  bool ignore_case = false;
  // The bytes whose split the tree is, exactly, and the split's files,
  // one entry a file with its own size: the tree quarnix3-split writes.
  std::optional<tBytes> split_of;
  tFileContents split_files;
  bool listed = false;
};

// An edit of A, in the order made: a byte typed over, or a file dropped
// on the block at `offset`.
struct tShownEdit {
  bool file = false;
  std::uint32_t offset = 0;
  tBytes bytes;
};

struct tShownVote {
  std::vector<tBytes> reads;
  std::optional<std::uint32_t> prefer;  // from 0
  bool voted = false;
};

class tPageSessionDriver {
 public:
  tPageSessionDriver(tDumpPair files) : files_(std::move(files)) {}
  void Act(tInputReader& action);

 private:
  // The dumps: opening them, their facts, a block selected and its
  // history, the comparison (exports_fuzzer.cc).
  void Open(tInputReader& arguments);
  tImage FileBytes(tPageFile file, tInputReader& arguments, tBytes& bebe) const;
  void OpenFile(std::uint32_t slot, tPageFile file, bool keep_edits, tInputReader& arguments);
  bool OpenStaged(std::uint32_t slot, const std::string& name, tImage bytes);
  void Opened(std::uint32_t slot, std::string name, tImage bytes, std::uint32_t positions);
  void CheckUnchanged() const;
  void Facts(tInputReader& arguments);
  void Select(tInputReader& arguments);
  void GoToNumber(tInputReader& arguments);
  void SelectPosition(std::uint32_t slot, std::uint32_t position, std::uint32_t copy);
  void CheckHistory(std::uint32_t slot, std::uint32_t position, std::uint32_t copy);
  void Compare();
  void CheckDifferenceSide(std::uint32_t k, std::string_view name, std::uint32_t slot);
  // Search, the inspector, copy and go to offset (page_actions.cc).
  void Search(tInputReader& arguments);
  bool StartSearch(std::uint32_t slot, std::uint32_t kind, bool kept_only, const std::string& text);
  void SearchOn(tInputReader& arguments);
  void CheckSearch();
  void CheckFinished();
  void ChooseResult(tInputReader& arguments);
  void Inspect(tInputReader& arguments);
  void Inspect(std::uint32_t slot, std::uint32_t offset, std::uint32_t end);
  void Copy(tInputReader& arguments);
  void Paste(std::uint32_t slot, std::uint32_t offset, tImage bytes, const std::string& text);
  void GoTo(tInputReader& arguments);
  // The way back: a tree, edits, the save, the vote (wayback_actions.cc).
  void OpenTree(tInputReader& arguments);
  void CompareTree(tInputReader& arguments);
  void CheckTreeDifference(std::uint32_t k);
  void Edit(tInputReader& arguments);
  void TypeBytes(std::uint32_t at, std::uint8_t how, tInputReader& arguments);
  void DropFile(std::uint32_t at, std::uint8_t how);
  void Save(tInputReader& arguments);
  bool TakeRound(std::uint32_t count);
  tBytes SavedBytes(std::uint32_t changed);
  void Vote(tInputReader& arguments);
  bool GiveRead(std::uint32_t k, tInputReader& arguments);
  bool VoteRefused(std::uint32_t count, std::uint32_t prefer, bool short_one) const;
  void CheckVote();
  tBytes MergedBytes();
  void ReadAgain(tInputReader& arguments);

  tShownDump* OpenDump(tInputReader& arguments, std::uint32_t& slot);

  tDumpPair files_;
  std::optional<tShownDump> dumps_[2];
  std::optional<tShownHistory> history_;
  std::optional<tShownSearch> search_;
  std::optional<tShownTree> tree_;
  std::vector<tShownEdit> edits_;
  bool edits_stale_ = false;  // made on a dump no longer A
  tShownVote vote_;
  int maps_ = 0;   // dumps mapped so far
  int saves_ = 0;  // saves made so far
};

// The most dumps a session maps and saves: mapping a dump or saving one
// costs most, a table of every number's kept block (256 KiB) made twice,
// which the sanitizers take a quarter of a millisecond to make.
inline constexpr int MostMaps = 2;
inline constexpr int MostSaves = 1;
// The reads the page's vote takes at most.
inline constexpr std::uint32_t ReadCount = 7;

// The module as the page finds it when it starts, with `room_pages` pages
// of room for its memory to grow: the memory back to the reads' regions.
void StartPageModule(std::size_t room_pages);
// Every dump, search, tree, edit and vote gone, and the regions past the
// reads' forgotten: what an input made is given up before it ends, so
// that the fuzzer sees no memory kept from one input to the next.
void EndPageModule();
