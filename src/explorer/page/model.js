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

// Slot `slot` (0 A, 1 B) made ready for a dump of `length` bytes, its
// earlier dump, its map and the comparison gone; false when the memory
// cannot hold it.
export function MakeRoom(slot, length) { return Call("qx_dump_buffer", slot, length) !== 0; }
// Copies `bytes` into the slot's dump at `offset`.
export function Fill(slot, offset, bytes) { Memory().set(bytes, Call("qx_bytes", slot) + offset); }
// What the programs say of the slot's dump if they refuse it, or null.
export function DumpRefusal(slot) { return TextOf("qx_dump_refusal", slot); }
// Maps the slot's dump: the model's facts of it, under the file's name.
export function MapSlot(slot, name) { return new tDump(slot, name, Call("qx_map_dump", slot)); }

// A dump the model holds and has mapped. Block positions count from 0, a
// unit's 256 in a row (unit * 256 + index); offsets are the image's. The
// arrays are views into the module's memory, valid until it next grows.
export class tDump {
  constructor(slot, name, positions) {
    this.slot = slot;
    this.name = name;
    this.positions = positions;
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
  History(number) { return new tHistory(this, Call("qx_history", this.slot, number)); }
}

// A number's copies in image order, the last the one the split keeps. The
// model holds one history at a time: this one serves until the next is
// made or its dump's slot changes.
class tHistory {
  constructor(dump, count) {
    this.dump = dump;
    this.count = count;  // 0 unless the number recurs
  }
  Position(k) { return Call("qx_history_position", k); }
  // Which copy the block at `position` is, or null.
  CopyAt(position) { return Optional("qx_history_copy_at", position); }
  // Where copy `k` differs from the copy before: { text: "0010-003F,
  // 0200-0203", ranges: [[first, last], ...] }, no range for the first.
  Changed(k) {
    const count = Call("qx_history_changed", k);
    return { text: TextOf("qx_history_changed_text"), ranges: RangesAt(Call("qx_history_changed_ranges"), count) };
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
      line: TextOf("qx_difference_line", k).replace(/\n$/, ""),
      ranges: RangesAt(Call("qx_difference_ranges", k), Call("qx_difference_range_count", k)),
      sides: [Side(0), Side(1)],
    });
  }
  return differences;
}
