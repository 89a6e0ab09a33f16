#pragma once

// The page's exports (src/explorer/model_exports.cc, wayback_exports.cc)
// as a native program calls them: by the functions' own names, which the
// module exports as the qx_ names the page uses (each given beside it).
// The fuzz build compiles the exports with this header included first, so
// that a declaration here that differs from its definition fails the
// build.

#include <cstdint>

#include "model/byte_ranges.h"
#include "model/dump_map.h"

extern "C" {
std::uint8_t* DumpBuffer(std::uint32_t slot, std::uint32_t length);  // qx_dump_buffer
std::uint8_t* StagingBuffer(std::uint32_t length);  // qx_staging_buffer
std::uint8_t* StagingBytes();  // qx_staging_bytes
const char* StagingRefusal();  // qx_staging_refusal
void TakeStaged(std::uint32_t slot);  // qx_take_staged
const char* LengthRefusal(std::uint64_t length);  // qx_length_refusal
const char* OutOfMemoryText();  // qx_out_of_memory
const char* FileNotFoundText();  // qx_file_not_found
const char* AccessDeniedText();  // qx_access_denied
std::uint32_t MapSlot(std::uint32_t slot);  // qx_map_dump
const std::uint8_t* Bytes(std::uint32_t slot);  // qx_bytes
const tBlockState* States(std::uint32_t slot);  // qx_states
const std::uint16_t* Numbers(std::uint32_t slot);  // qx_numbers
const std::uint32_t* Entries(std::uint32_t slot);  // qx_entries
std::uint32_t Erased(std::uint32_t slot, std::uint32_t position);  // qx_erased
std::uint32_t StateCount();  // qx_state_count
const char* NameOfState(std::uint32_t state);  // qx_state_name
const char* ColourOfState(std::uint32_t state);  // qx_state_colour
std::uint32_t HeaderState();  // qx_header_state
std::uint32_t KeptState();  // qx_kept_state
std::uint32_t SupersededState();  // qx_superseded_state
std::uint32_t FreeState();  // qx_free_state
std::uint32_t AbsentState();  // qx_absent_state
std::uint32_t BlocksInAUnit();  // qx_blocks_per_unit
std::uint32_t SizeOfABlock();  // qx_block_size
std::uint32_t OffsetOfPosition(std::uint32_t position);  // qx_position_offset
std::uint32_t BytesOfPosition(std::uint32_t slot, std::uint32_t position);  // qx_block_bytes
std::uint32_t PositionAt(std::uint32_t slot, std::uint32_t offset);  // qx_position_at
std::uint32_t KeptOffset(std::uint32_t slot, std::uint32_t number);  // qx_kept_offset
std::int64_t HeaderEntry(std::uint32_t slot, std::uint32_t unit, std::uint32_t index);  // qx_header_entry
const char* OwnName(std::uint32_t slot, std::uint32_t position);  // qx_own_file_name
std::uint32_t History(std::uint32_t slot, std::uint32_t number);  // qx_history
std::uint32_t HistoryPosition(std::uint32_t k);  // qx_history_position
std::uint32_t HistoryCopyAt(std::uint32_t position);  // qx_history_copy_at
std::uint32_t HistoryChanged(std::uint32_t k);  // qx_history_changed
const tByteRange* HistoryChangedRanges();  // qx_history_changed_ranges
const char* HistoryChangedSummary();  // qx_history_changed_summary
std::uint32_t Compare();  // qx_compare
std::uint32_t DifferenceKind(std::uint32_t k);  // qx_difference_kind
const char* DifferenceName(std::uint32_t k);  // qx_difference_name
const char* DifferenceText(std::uint32_t k);  // qx_difference_line
std::uint32_t DifferenceRangeCount(std::uint32_t k);  // qx_difference_range_count
const tByteRange* DifferenceRanges(std::uint32_t k);  // qx_difference_ranges
std::uint32_t DifferenceOffset(std::uint32_t k, std::uint32_t slot);  // qx_difference_offset
std::uint32_t DifferenceLength(std::uint32_t k, std::uint32_t slot);  // qx_difference_length
std::uint32_t NoneValue();  // qx_none
std::uint32_t StateCarriesNumber(std::uint32_t state);  // qx_state_carries_number
const char* SentenceOfSlot(std::uint32_t slot);  // qx_dump_sentence
std::uint32_t CutOfSlot(std::uint32_t slot);  // qx_cut_position
char* Input(std::uint32_t length);  // qx_input
std::uint32_t PatternKinds();  // qx_pattern_kind_count
const char* NameOfPatternKind(std::uint32_t kind);  // qx_pattern_kind_name
const char* ExampleOfPatternKind(std::uint32_t kind);  // qx_pattern_kind_example
// qx_search
const char* StartSearch(std::uint32_t slot, std::uint32_t kind, std::uint32_t kept_only, std::uint32_t length);
std::uint32_t SearchStep(std::uint32_t bytes);  // qx_search_step
std::uint32_t SearchSearched();  // qx_search_searched
std::uint32_t SearchTotal();  // qx_search_total
std::uint32_t SearchListed();  // qx_search_listed
const std::uint32_t* SearchOffsets();  // qx_search_offsets
const std::uint8_t* SearchMarks();  // qx_search_marks
std::uint32_t SearchMarkedBlocks();  // qx_search_marked_blocks
std::uint32_t SearchPatternLength();  // qx_search_pattern_length
const char* SearchSummaryText();  // qx_search_summary
const char* SearchHitText(std::uint32_t k);  // qx_search_hit_text
std::uint32_t SearchHitPosition(std::uint32_t k);  // qx_search_hit_position
std::uint32_t SearchHitNumber(std::uint32_t k);  // qx_search_hit_number
std::uint32_t SearchHitState(std::uint32_t k);  // qx_search_hit_state
std::uint32_t SearchHitByte(std::uint32_t k);  // qx_search_hit_byte
std::uint32_t Inspect(std::uint32_t length);  // qx_inspect
const char* InspectorLabel(std::uint32_t k);  // qx_inspector_label
const char* InspectorValue(std::uint32_t k);  // qx_inspector_value
const char* CopyRefusalText(std::uint32_t length);  // qx_copy_refusal
const char* CopyHex(std::uint32_t length);  // qx_copy_hex
const char* CopyCArray(std::uint32_t length);  // qx_copy_c_array
std::uint32_t ReadOffset(std::uint32_t slot, std::uint32_t length);  // qx_read_offset
const char* OffsetRefusal();  // qx_offset_refusal
char* TextBuffer(std::uint32_t length);  // qx_text_buffer
std::uint8_t* FileBuffer(std::uint32_t length);  // qx_file_buffer
void TreeBegin(std::uint32_t count);  // qx_tree_begin
double* TreeSizes();  // qx_tree_sizes
std::uint8_t* TreeFolders();  // qx_tree_folders
std::uint32_t TreeList(std::uint32_t ignore_case, std::uint32_t length);  // qx_tree_list
const char* TreeNote(std::uint32_t k);  // qx_tree_note
const char* TreeRefusal();  // qx_tree_refusal
std::uint32_t TreeCompare();  // qx_tree_compare
std::uint32_t TreeWantedEntry(std::uint32_t k);  // qx_tree_wanted_entry
std::uint32_t TreeCompareFile(std::uint32_t k, std::uint32_t length);  // qx_tree_compare_file
std::uint32_t TreeDifferences(std::uint32_t read);  // qx_tree_differences
const char* TreeFailure();  // qx_tree_failure
std::uint32_t TreeDifferenceKind(std::uint32_t k);  // qx_tree_difference_kind
const char* TreeDifferenceName(std::uint32_t k);  // qx_tree_difference_name
const char* TreeDifferenceLine(std::uint32_t k);  // qx_tree_difference_line
std::uint32_t TreeDifferenceRangeCount(std::uint32_t k);  // qx_tree_difference_range_count
const tByteRange* TreeDifferenceRanges(std::uint32_t k);  // qx_tree_difference_ranges
std::uint32_t TreeDifferenceLengthA(std::uint32_t k);  // qx_tree_difference_length_a
std::uint32_t TreeDifferenceLengthB(std::uint32_t k);  // qx_tree_difference_length_b
std::uint32_t TreeDifferenceDumpOffset(std::uint32_t k);  // qx_tree_difference_dump_offset
std::uint32_t TreeDifferenceEntry(std::uint32_t k);  // qx_tree_difference_entry
void EditsClear();  // qx_edits_clear
std::uint32_t EditBytes(std::uint32_t offset, std::uint32_t length);  // qx_edit_bytes
std::uint32_t EditFile(std::uint32_t offset, std::uint32_t length);  // qx_edit_file
const char* BlockFileRefusal(std::uint32_t offset, std::uint32_t length);  // qx_block_file_refusal
std::uint32_t SaveBegin(std::uint32_t with_tree, std::uint32_t length);  // qx_save_begin
std::uint32_t SaveFileEntry(std::uint32_t k);  // qx_save_file_entry
std::uint32_t SaveTake(std::uint32_t k, std::uint32_t length);  // qx_save_take
std::uint32_t SaveBlocks();  // qx_save_blocks
std::uint32_t SaveFinish();  // qx_save_finish
const char* SaveRefusal();  // qx_save_refusal
const char* SaveReport();  // qx_save_report
std::uint32_t SaveNoteCount();  // qx_save_note_count
const char* SaveNote(std::uint32_t k);  // qx_save_note
std::uint32_t SaveChangedOffset(std::uint32_t k);  // qx_save_changed_offset
std::uint32_t SaveChangedLength(std::uint32_t k);  // qx_save_changed_length
const std::uint8_t* SaveChangedBytes(std::uint32_t k);  // qx_save_changed_bytes
const char* SaveChangedName(std::uint32_t k);  // qx_save_changed_name
std::uint32_t ReadRoom(std::uint32_t k, std::uint32_t length);  // qx_read_room
std::uint8_t* ReadBuffer(std::uint32_t k, std::uint32_t length);  // qx_read_buffer
std::uint32_t* ReadIdentities();  // qx_read_identities
std::uint32_t Vote(std::uint32_t count, std::uint32_t prefer, std::uint32_t length);  // qx_vote
const char* VoteRefusalText();  // qx_vote_refusal
std::uint32_t VoteBlocks();  // qx_vote_blocks
std::uint32_t VoteAgree();  // qx_vote_agree
std::uint32_t VoteByMajority();  // qx_vote_by_majority
std::uint32_t VoteWithoutMajority();  // qx_vote_without_majority
const char* VoteReport();  // qx_vote_report
const char* VoteSummaryText();  // qx_vote_summary
std::uint32_t VoteFindingCount();  // qx_vote_finding_count
std::uint32_t VoteFindingOffset(std::uint32_t k);  // qx_vote_finding_offset
std::uint32_t VoteFindingKind(std::uint32_t k);  // qx_vote_finding_kind
std::uint32_t VoteFindingRead(std::uint32_t k);  // qx_vote_finding_read
std::uint32_t VoteFindingRangeCount(std::uint32_t k);  // qx_vote_finding_range_count
const tByteRange* VoteFindingRanges(std::uint32_t k);  // qx_vote_finding_ranges
const char* VoteFindingLine(std::uint32_t k);  // qx_vote_finding_line
const char* VoteUnresolved(std::uint32_t length);  // qx_vote_unresolved
std::uint32_t VotePieceSize();  // qx_vote_piece_size
std::uint32_t VotePieceLength(std::uint32_t offset);  // qx_vote_piece_length
const std::uint8_t* VotePieceAt(std::uint32_t offset);  // qx_vote_piece
}
