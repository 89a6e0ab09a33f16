// The page's one way into the model: the project's model of a dump,
// compiled to WebAssembly and embedded in the page by the build. Every
// call into the module is made here, and comes out typed: numbers as
// numbers, texts as strings, arrays as views of the module's memory, and
// the model's "none" as null. Nothing else in the page names an export.
//
// A trap in the module (running out of memory traps) becomes a
// tModelStopped error, which the page puts into words; the module is then
// started afresh, since a trapped one may hold anything.

import moduleBytes from "quarnix3-model.wasm";

export class tModelStopped extends Error {}

// The running instance: its exports, a view of its memory (made anew when
// the memory grows), and the facts that do not change while it runs.
let running = null;

// Starts a fresh instance of the module, with a stub for each import it may
// have: it makes no system call the page must serve.
export async function StartModel() {
  const module = await WebAssembly.compile(moduleBytes);
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module))
    (imports[from] ??= {})[name] = () => 52;  // ENOSYS
  const instance = await WebAssembly.instantiate(module, imports);
  running = { exports: instance.exports, bytes: null, facts: null };
  Run(() => running.exports._initialize?.());
  running.facts = ReadFacts();
}

// Runs `work` on the module; a trap ends the instance.
function Run(work) {
  if (!running) throw new tModelStopped("the module is not running");
  try {
    return work();
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) throw error;
    running = null;
    throw new tModelStopped(error.message);
  }
}

// Calls export `name`; a 32-bit result comes back unsigned (addresses of
// the upper 2 GiB included), a 64-bit one as a Number.
function Call(name, ...args) {
  const result = Run(() => running.exports[name](...args));
  return typeof result === "bigint" ? Number(result) : result >>> 0;
}

// The memory's bytes as they are now.
function Memory() {
  const buffer = running.exports.memory.buffer;
  if (running.bytes?.buffer !== buffer) running.bytes = new Uint8Array(buffer);
  return running.bytes;
}

// Export `name`'s text: the string ending in NUL at the address it gives,
// or null for address 0.
function TextOf(name, ...args) {
  const address = Call(name, ...args);
  if (address === 0) return null;
  const bytes = Memory();
  return new TextDecoder().decode(bytes.subarray(address, bytes.indexOf(0, address)));
}

// Export `name`'s line, as the programs write it, without its newline.
function LineOf(name, ...args) { return TextOf(name, ...args).replace(/\n$/, ""); }

// Export `name`'s number, or null where the model says none.
function Optional(name, ...args) {
  const value = Call(name, ...args);
  return value === running.facts.none ? null : value;
}

// `count` elements of the typed array kind `Kind` at `address`, a view
// valid until the memory next grows.
function ArrayAt(Kind, address, count) {
  return new Kind(Memory().buffer, address, count);
}

// `count` byte ranges ([first, last] pairs) at `address`.
function RangesAt(address, count) {
  const words = ArrayAt(Uint32Array, address, 2 * count);
  const ranges = [];
  for (let k = 0; k < count; ++k) ranges.push([words[2 * k], words[2 * k + 1]]);
  return ranges;
}

function ReadFacts() {
  const none = Call("qx_none");
  const states = [];
  for (let state = 0; state < Call("qx_state_count"); ++state) {
    states.push({ name: TextOf("qx_state_name", state), colour: TextOf("qx_state_colour", state),
      carriesNumber: Call("qx_state_carries_number", state) !== 0 });
  }
  const roles = { header: Call("qx_header_state"), kept: Call("qx_kept_state"),
    superseded: Call("qx_superseded_state"), free: Call("qx_free_state"), absent: Call("qx_absent_state") };
  const words = { outOfMemory: TextOf("qx_out_of_memory"), fileNotFound: TextOf("qx_file_not_found"),
    accessDenied: TextOf("qx_access_denied") };
  return { none, states, roles, words, blocksPerUnit: Call("qx_blocks_per_unit"), blockSize: Call("qx_block_size") };
}

// The states in the model's order, each { name, colour, carriesNumber }:
// its name in the programs' reports, its colour in their picture, and
// whether a block in it has a number and an entry.
export function States() { return running.facts.states; }
// Which state is which: { header, kept, superseded, free, absent }.
export function StateRoles() { return running.facts.roles; }
// The error table's words: { outOfMemory, fileNotFound, accessDenied }.
export function ErrorWords() { return running.facts.words; }
// What the programs say of a file of `length` bytes that they will not
// read as a dump, or null.
export function LengthRefusal(length) { return TextOf("qx_length_refusal", BigInt(length)); }

// A dump is read into the model's staging room, and takes its slot's
// place only once it is read whole and not refused, so that a dump that
// fails leaves the one open in the slot as it was.
//
// The room made ready for a dump of `length` bytes, the one read into it
// before gone; false when the memory cannot hold it beside the dumps open.
export function MakeRoom(length) { return Call("qx_staging_buffer", length) !== 0; }
// Copies `bytes` into the room's dump at `offset`.
export function Fill(offset, bytes) { Memory().set(bytes, Call("qx_staging_bytes") + offset); }
// What the programs say of the room's dump if they refuse it, or null.
export function StagedRefusal() { return TextOf("qx_staging_refusal"); }
// Empties the room, keeping its memory for the next dump.
export function DropStaged() { Call("qx_staging_buffer", 0); }
// The room's dump becomes slot `slot`'s (0 A, 1 B), in place of its dump,
// and is mapped: the model's tDump of it, under the file's name.
export function TakeStaged(slot, name) {
  Call("qx_take_staged", slot);
  return new tDump(slot, name, Call("qx_map_dump", slot));
}

// A dump the model holds and has mapped. Block positions count from 0, a
// unit's 256 in a row (unit * 256 + index); offsets are the image's. The
// arrays are views into the module's memory, valid until it next grows.
export class tDump {
  constructor(slot, name, positions) {
    this.slot = slot;
    this.name = name;
    this.positions = positions;
    this.length = Call("qx_dump_length", slot);
    this.blocksPerUnit = running.facts.blocksPerUnit;
    this.blockSize = running.facts.blockSize;
    this.units = positions / this.blocksPerUnit;
  }
  States() { return ArrayAt(Uint8Array, Call("qx_states", this.slot), this.positions); }
  Numbers() { return ArrayAt(Uint16Array, Call("qx_numbers", this.slot), this.positions); }
  Entries() { return ArrayAt(Uint32Array, Call("qx_entries", this.slot), this.positions); }
  Erased(position) { return Call("qx_erased", this.slot, position) !== 0; }
  Offset(position) { return Call("qx_position_offset", position); }
  // The bytes the image holds of `position`'s block: the block size, fewer
  // for the block the end cuts, 0 past it.
  BlockLength(position) { return Call("qx_block_bytes", this.slot, position); }
  // The image's bytes from `offset`, `length` of them.
  Bytes(offset, length) {
    const start = Call("qx_bytes", this.slot) + offset;
    return Memory().subarray(start, start + length);
  }
  BlockBytes(position) { return this.Bytes(this.Offset(position), this.BlockLength(position)); }
  // The position whose block holds image offset `offset`, or null past the
  // positions the walk has.
  PositionAt(offset) { return Optional("qx_position_at", this.slot, offset); }
  // The offset of the block the split keeps for `number`, or null.
  KeptOffset(number) { return Optional("qx_kept_offset", this.slot, number); }
  // The position of the block the end of the dump cuts, or null.
  CutPosition() { return Optional("qx_cut_position", this.slot); }
  // The name the programs give the bytes of `position`, or null.
  OwnFileName(position) { return TextOf("qx_own_file_name", this.slot, position); }
  // Entry `index` of unit `unit`'s header as read, or null where the image
  // ends before its four bytes.
  HeaderEntry(unit, index) {
    const entry = Call("qx_header_entry", this.slot, unit, index);
    return entry < 0 ? null : entry;
  }
  // The sentence on the whole dump that the map's picture has for its
  // title: "00040BB8 bytes (265144), 2 units; the split writes 519 files
  // (516 numbers); 5 superseded".
  Sentence() { return TextOf("qx_dump_sentence", this.slot); }
  // The copies of `number`, as a tHistory.
  History(number) { return new tHistory(this, number, Call("qx_history", this.slot, number)); }
}

// A number's copies in image order, the last the one the split keeps. The
// model holds one history at a time: this one serves until the next is
// made or its dump's slot changes.
class tHistory {
  constructor(dump, number, count) {
    this.dump = dump;
    this.number = number;
    this.count = count;  // 0 unless the number recurs
  }
  Position(k) { return Call("qx_history_position", k); }
  // Which copy the block at `position` is, or null.
  CopyAt(position) { return Optional("qx_history_copy_at", position); }
  // Where copy `k` differs from the copy before: { summary, ranges }, the
  // ranges as [first, last] pairs (none for the first copy) and as a
  // list's line gives them, "000B, 0020-002F" or "45 ranges, 52 bytes".
  Changed(k) {
    const count = Call("qx_history_changed", k);
    return { summary: TextOf("qx_history_changed_summary") ?? "",
      ranges: RangesAt(Call("qx_history_changed_ranges"), count) };
  }
}

// Compares the split files of A's dump with B's, as quarnix3-diff does:
// every difference in the diff's order, each { name, line, ranges, sides },
// sides[slot] being where that side's file lies in its image ({ offset,
// length }), or null where the side has no file of the name.
export function CompareSlots() {
  const differences = [];
  for (let k = 0, count = Call("qx_compare"); k < count; ++k) {
    const Side = (slot) => {
      const offset = Optional("qx_difference_offset", k, slot);
      return offset === null ? null : { offset, length: Call("qx_difference_length", k, slot) };
    };
    differences.push({
      name: TextOf("qx_difference_name", k),
      line: LineOf("qx_difference_line", k),
      ranges: RangesAt(Call("qx_difference_ranges", k), Call("qx_difference_range_count", k)),
      sides: [Side(0), Side(1)],
    });
  }
  return differences;
}

// What a person types reaches the model as UTF-8, in the room qx_input
// makes: `parts` one after the other. Returns the first part's length.
function PutInput(...parts) {
  const encoded = parts.map((part) => new TextEncoder().encode(part));
  let at = Call("qx_input", encoded.reduce((sum, part) => sum + part.length, 0));
  const bytes = Memory();  // after qx_input, which may grow the memory
  for (const part of encoded) {
    bytes.set(part, at);
    at += part.length;
  }
  return encoded[0].length;
}

// `bytes` in the room qx_input makes; returns their length.
function PutBytes(bytes) {
  const at = Call("qx_input", bytes.length);
  Memory().set(bytes, at);
  return bytes.length;
}

// The kinds of pattern a search reads, in the model's order: { name,
// example }, as "hex bytes" and "DE AD ?? EF".
export function PatternKinds() {
  const kinds = [];
  for (let kind = 0; kind < Call("qx_pattern_kind_count"); ++kind)
    kinds.push({ name: TextOf("qx_pattern_kind_name", kind), example: TextOf("qx_pattern_kind_example", kind) });
  return kinds;
}

// Starts a search of slot `slot`'s dump for `text` read as pattern kind
// `kind`, in the kept blocks alone when `keptOnly`; the model's refusal of
// the text, or null once the search is started. The model holds one search
// at a time: this one serves until the next is started, and ends when a
// new dump takes its slot.
export function StartSearch(slot, kind, keptOnly, text) {
  const length = PutInput(text);
  return TextOf("qx_search", slot, kind, keptOnly ? 1 : 0, length);
}
// Searches on through the next `bytes` offsets; false once the search is
// done (or ended).
export function SearchOn(bytes) { return InPlace(() => Call("qx_search_step", bytes) !== 0); }
// How far the search has come: { searched, total, listed, marked,
// patternLength, summary }, the summary as "1 match of DE AD in 1 block.".
export function SearchProgress() {
  return { searched: Call("qx_search_searched"), total: Call("qx_search_total"), listed: Call("qx_search_listed"),
    marked: Call("qx_search_marked_blocks"), patternLength: Call("qx_search_pattern_length"),
    summary: TextOf("qx_search_summary") ?? "" };
}
// Listed match `k`: { text, offset, position, byte }, its row's text as
// "00040C05: 01A7 (kept), byte 0005".
export function SearchHit(k) {
  return { text: TextOf("qx_search_hit_text", k), offset: ArrayAt(Uint32Array, Call("qx_search_offsets"), k + 1)[k],
    position: Call("qx_search_hit_position", k), byte: Call("qx_search_hit_byte", k) };
}
// One byte a block position, 1 where a match starts in the block; a view
// valid until the memory next grows, or null with no search.
export function SearchMarks(positions) {
  const address = Call("qx_search_marks");
  return address === 0 ? null : ArrayAt(Uint8Array, address, positions);
}

// The data inspector's rows for `bytes`, the bytes shown from the cursor
// on to their block's end: [{ label, value }], as "uint16 LE" and "ADDE
// (44510)".
export function Inspect(bytes) {
  const rows = [];
  for (let k = 0, count = Call("qx_inspect", PutBytes(bytes)); k < count; ++k)
    rows.push({ label: TextOf("qx_inspector_label", k), value: TextOf("qx_inspector_value", k) });
  return rows;
}

// Why a selection of `length` bytes is not copied as text, or null.
export function CopyRefusal(length) { return TextOf("qx_copy_refusal", length); }
// `bytes`, a selection, as hex text ("DE AD BE EF") and as a C array ("{
// 0xDE, 0xAD }"); null when refused.
export function CopyHex(bytes) { return TextOf("qx_copy_hex", PutBytes(bytes)); }
export function CopyCArray(bytes) { return TextOf("qx_copy_c_array", PutBytes(bytes)); }

// What a person typed to go to, read as an offset in slot `slot`'s dump
// (named `name`): { offset, refusal }, one of them null.
export function ReadOffset(slot, text, name) {
  const offset = Optional("qx_read_offset", slot, PutInput(text, name));
  return { offset, refusal: offset === null ? TextOf("qx_offset_refusal") : null };
}

// The way back: a split tree compared with dump A, A's edits and the dump
// saved with them, several reads voted (src/explorer/wayback_exports.cc).
// A file's bytes go in where qx_file_buffer says, texts where
// qx_text_buffer says, each ended by NUL.

// `texts` in the text buffer; returns their length.
function PutTexts(texts) {
  const bytes = new TextEncoder().encode(texts.map((text) => `${text}\0`).join(""));
  const at = Call("qx_text_buffer", bytes.length);
  Memory().set(bytes, at);
  return bytes.length;
}

// `bytes` in the file buffer; returns their length, or null when the
// memory cannot hold them.
function PutFile(bytes) {
  const at = Call("qx_file_buffer", bytes.length);
  if (at === 0) return null;
  Memory().set(bytes, at);
  return bytes.length;
}

// Runs `work` with A's edits in place in its dump, so that what `work`
// asks of the model reads the dump as edited; they are out of place
// again before anything else can ask.
function InPlace(work) {
  Call("qx_edits_in_place", 1);
  try {
    return work();
  } finally {
    Call("qx_edits_in_place", 0);
  }
}

// A tree's entries ([{ name, size, folder }]) under `prefix` ("_d.raw/"),
// listed as the programs list a folder, names matching in other letters
// when `ignoreCase`: { notes, refusal }, quarnix3-diff's notes of them
// ("_d.raw/x: not a split file") and the rebuild's refusal of the tree,
// or null.
export function ListTree(prefix, entries, ignoreCase) {
  Call("qx_tree_begin", entries.length);
  const sizes = ArrayAt(Float64Array, Call("qx_tree_sizes"), entries.length);
  const folders = ArrayAt(Uint8Array, Call("qx_tree_folders"), entries.length);
  entries.forEach(({ size, folder }, k) => { sizes[k] = size; folders[k] = folder ? 1 : 0; });
  const count = Call("qx_tree_list", ignoreCase ? 1 : 0, PutTexts([prefix, ...entries.map(({ name }) => name)]));
  const notes = [];
  for (let k = 0; k < count; ++k) notes.push(TextOf("qx_tree_note", k));
  return { notes, refusal: TextOf("qx_tree_refusal") };
}

// Starts the comparison of A's dump with the tree listed: the entries
// whose files it is to be given, in order, or null with no dump open.
export function StartTreeComparison() {
  const count = Optional("qx_tree_compare");
  if (count === null) return null;
  return Array.from({ length: count }, (_, k) => Call("qx_tree_wanted_entry", k));
}
// Compares wanted file `k`, its bytes `bytes`: false where the memory
// cannot hold them or A's dump is another by now.
export function CompareTreeFile(k, bytes) {
  const length = PutFile(bytes);
  return length !== null && Optional("qx_tree_compare_file", k, length) !== null;
}
const KindNames = ["changed", "onlyA", "onlyB"];
// The differences, in quarnix3-diff's order, of the names before wanted
// file `read` (all of them once every file was given): { differences,
// failure }, each { kind, name, line, ranges, dumpOffset, entry } (the
// dump's file's offset in A, the tree's entry; null for the side without
// the name), and where the comparison stopped of itself, or null.
export function TreeDifferences(read) {
  const differences = [];
  for (let k = 0, count = Call("qx_tree_differences", read); k < count; ++k) {
    differences.push({
      kind: KindNames[Call("qx_tree_difference_kind", k)],
      name: TextOf("qx_tree_difference_name", k),
      line: LineOf("qx_tree_difference_line", k),
      ranges: RangesAt(Call("qx_tree_difference_ranges", k), Call("qx_tree_difference_range_count", k)),
      dumpOffset: Optional("qx_tree_difference_dump_offset", k),
      entry: Optional("qx_tree_difference_entry", k),
    });
  }
  return { differences, failure: TextOf("qx_tree_failure") };
}

// A's edits as they stand, after undo and redo, given anew: `edits`, each
// { offset, bytes } typed over the dump or { offset, file } dropped on
// the block there, in the order made.
export function SetEdits(edits) {
  Call("qx_edits_clear");
  for (const edit of edits) AddEdit(edit);
}
// One more edit, after those given.
export function AddEdit({ offset, bytes, file }) {
  if (file) Call("qx_edit_file", offset, PutFile(file));
  else Call("qx_edit_bytes", offset, PutFile(bytes));
}
// What the rebuild says of a file of `length` bytes for A's block at
// `offset`, "wrong length: ...", or null where it fits.
export function BlockFileRefusal(offset, length) { return TextOf("qx_block_file_refusal", offset, length); }
// A's dump mapped as edited: the tDump's arrays say what the map of the
// edited dump says from now on.
export function MapEdited() { return Call("qx_map_edited"); }
// The bytes of A's block at `offset` as edited, a copy of them, and where
// they differ from the dump's ([first, last] pairs).
export function EditedBlock(offset, length) {
  const start = Call("qx_edited_block", offset);
  return Memory().slice(start, start + length);
}
export function EditedRanges(offset) {
  const count = Call("qx_edited_ranges", offset);
  return RangesAt(Call("qx_edited_ranges_at"), count);
}
// A's edited blocks that differ from the dump, in offset order: [{
// offset, line, first }], the line in the diff's words ("changed 01A7:
// bytes 0005-0006") and first the first changed byte.
export function EditList() {
  const blocks = [];
  for (let k = 0, count = Call("qx_edit_list"); k < count; ++k) {
    blocks.push({ offset: Call("qx_edit_list_offset", k), line: LineOf("qx_edit_list_line", k),
      first: Call("qx_edit_list_first", k) });
  }
  return blocks;
}
// The name offered for a dump saved from dump `name` ("d-rebuilt.raw"),
// and for a vote whose first read is `name` ("d-merged.raw").
export function RebuiltName(name) { return TextOf("qx_rebuilt_name", PutTexts([name])); }
export function MergedName(name) { return TextOf("qx_merged_name", PutTexts([name])); }

// The save of A's dump with its edits, and with the tree's files when
// `withTree`, as quarnix3-rebuild writes it from the files they stand
// for. The save asks for the tree's header files, then its block files:
// `ReadInOrder(entries, Take)` hands each entry's bytes to Take(k, bytes)
// in order, up to the first Take refuses or that cannot be read, and
// gives how many it handed over. Returns
// { refusal } in the rebuild's words ("path: text"), or { report, notes,
// changed }, changed being the blocks of the saved dump that differ from
// A's, in offset order, each { offset, name } under the split's names.
// The model keeps their bytes until the next save or edit.
export async function SaveEdited(withTree, dumpName, ReadInOrder) {
  const Refused = () => ({ refusal: TextOf("qx_save_refusal") });
  const Round = async (count) => {
    const entries = Array.from({ length: count }, (_, k) => Call("qx_save_file_entry", k));
    return ReadInOrder(entries, (k, bytes) => {
      const length = PutFile(bytes);
      return length !== null && Optional("qx_save_take", k, length) !== null;
    });
  };
  const headers = Optional("qx_save_begin", withTree ? 1 : 0, PutTexts([dumpName, "edits/"]));
  if (headers === null || await Round(headers) < headers) return Refused();
  const blocks = Optional("qx_save_blocks");
  if (blocks === null || await Round(blocks) < blocks) return Refused();
  const count = Optional("qx_save_finish");
  if (count === null) return Refused();
  const changed = [];
  for (let k = 0; k < count; ++k)
    changed.push({ offset: Call("qx_save_changed_offset", k), name: TextOf("qx_save_changed_name", k) });
  const notes = [];
  for (let k = 0, notesCount = Call("qx_save_note_count"); k < notesCount; ++k) notes.push(TextOf("qx_save_note", k));
  return { report: TextOf("qx_save_report"), notes, changed, blob: SavedDump(changed) };
}

// The saved file: A's bytes with each changed block in its place, copied
// into the browser's storage at once, A's dump held once all the same.
function SavedDump(changed) {
  const dump = Call("qx_bytes", 0), parts = [];
  let at = 0;
  changed.forEach(({ offset }, k) => {
    parts.push(Memory().subarray(dump + at, dump + offset), SavedBlock(k));
    at = offset + SavedBlock(k).length;
  });
  parts.push(Memory().subarray(dump + at, dump + Call("qx_dump_length", 0)));
  return new Blob(parts, { type: "application/octet-stream" });
}
// Changed block `k` of the last save: a view of its bytes, valid until the
// memory next grows.
export function SavedBlock(k) {
  return ArrayAt(Uint8Array, Call("qx_save_changed_bytes", k), Call("qx_save_changed_length", k));
}

// The vote of several reads of one flash, as quarnix3-merge votes them,
// each read held once: in a region of its own, the first once voted in
// A's slot, as A's dump.

// What the merge refuses of `reads` ([{ name, length, start, identity }],
// start a read's first two bytes, identity the same number for two reads
// of one file, 0 for none), "path: text", else null, and whether they all
// fit in the memory at once: { refusal, fits }. Nothing is read.
export function CheckReads(reads) {
  const lengths = ArrayAt(Uint32Array, Call("qx_read_lengths"), reads.length);
  const identities = ArrayAt(Uint32Array, Call("qx_read_identities"), reads.length);
  reads.forEach(({ length, identity }, k) => { lengths[k] = length; identities[k] = identity; });
  const starts = Call("qx_read_starts");
  reads.forEach(({ start }, k) => Memory().set(start, starts + 2 * k));
  const refusal = TextOf("qx_vote_check", reads.length, PutTexts(reads.map(({ name }) => name)));
  return { refusal, fits: Call("qx_reads_room", reads.length) !== 0 };
}
// Room for read `k`'s `length` bytes, the read before it there gone: a
// function that copies bytes into it at an offset, or null when the
// memory cannot hold it.
export function ReadRoom(k, length) {
  if (Call("qx_read_buffer", k, length) === 0 && length > 0) return null;
  return (offset, bytes) => Memory().set(bytes, Call("qx_read_bytes", k) + offset);
}
// Votes reads 0 to `count` - 1, named `names`, the bytes without a
// majority taken from read `prefer` (from 1; 0 for none): the merge's
// refusal, or null.
export function VoteReads(names, prefer) {
  if (Optional("qx_vote", names.length, prefer, PutTexts(names)) !== null) return null;
  return TextOf("qx_vote_refusal");
}
const FindingKinds = ["outvoted", "noMajority", "filled"];
// What the vote found: { blocks, agree, byMajority, withoutMajority,
// report, summary, findings }, the report as quarnix3-merge writes it and
// each finding { offset, kind, read, ranges, line } in image order, read
// from 1.
export function VoteOutcome() {
  const findings = [];
  for (let k = 0, count = Call("qx_vote_finding_count"); k < count; ++k) {
    findings.push({ offset: Call("qx_vote_finding_offset", k), kind: FindingKinds[Call("qx_vote_finding_kind", k)],
      read: Call("qx_vote_finding_read", k),
      ranges: RangesAt(Call("qx_vote_finding_ranges", k), Call("qx_vote_finding_range_count", k)),
      line: LineOf("qx_vote_finding_line", k) });
  }
  return { blocks: Call("qx_vote_blocks"), agree: Call("qx_vote_agree"), byMajority: Call("qx_vote_by_majority"),
    withoutMajority: Call("qx_vote_without_majority"), report: TextOf("qx_vote_report"),
    summary: LineOf("qx_vote_summary"), findings };
}
// Why the merged dump, to be saved as `name`, is not written, in the
// merge's words ("name: not written: ..."), or null.
export function VoteUnresolved(name) { return TextOf("qx_vote_unresolved", PutTexts([name])); }
// The merged dump, made a piece at a time, the pieces copied into the
// browser's storage 16 MiB at a time, so that the page never holds it
// whole in its own memory; null where the reads are no longer those voted.
// (A blob for each piece of 256 KiB cost as much as the vote.)
const MergedPartSize = 16 << 20;
export function MergedDump() {
  const parts = [], size = Call("qx_vote_piece_size");
  const gathered = new Uint8Array(Math.max(size, MergedPartSize - MergedPartSize % size));
  let filled = 0;
  for (let offset = 0; ; offset += size) {
    const length = Call("qx_vote_piece_length", offset);
    if (filled > 0 && (length === 0 || filled + length > gathered.length)) {
      parts.push(new Blob([gathered.subarray(0, filled)]));
      filled = 0;
    }
    if (length === 0) return new Blob(parts, { type: "application/octet-stream" });
    const at = Call("qx_vote_piece", offset);
    if (at === 0) return null;
    gathered.set(Memory().subarray(at, at + length), filled);
    filled += length;
  }
}
// Read `k`'s bytes from `offset`, `length` of them: a view valid until
// the memory next grows.
export function ReadBytes(k, offset, length) {
  const start = Call("qx_read_bytes", k) + offset;
  return Memory().subarray(start, start + length);
}
// Read `k` of the vote becomes slot `slot`'s dump, in place of the one
// there, mapped: the model's tDump of it, under `name`.
export function ReadToSlot(k, slot, name) {
  Call("qx_dump_buffer", slot, 0);
  Call("qx_read_to_slot", k, slot);
  return new tDump(slot, name, Call("qx_map_dump", slot));
}
