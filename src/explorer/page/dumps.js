// The dumps A and B: read from the person's files into the model's memory,
// with the programs' own rules and words, and what the model says of them.
// The bytes are held once, in the module's memory; the page copies them
// there a piece at a time.

import { ArrayAt, Call, Memory, TextOf } from "./model.js";

export const SlotNames = ["A", "B"];
const PieceSize = 16 << 20;

// A dump the model holds: its file's name and what the map needs at hand.
export class Dump {
  constructor(slot, name, positions) {
    this.slot = slot;
    this.name = name;
    this.positions = positions;
    this.blocksPerUnit = Call("qx_blocks_per_unit");
    this.blockSize = Call("qx_block_size");
    this.units = positions / this.blocksPerUnit;
  }
  states() { return ArrayAt(Uint8Array, Call("qx_states", this.slot), this.positions); }
  numbers() { return ArrayAt(Uint16Array, Call("qx_numbers", this.slot), this.positions); }
  entries() { return ArrayAt(Uint32Array, Call("qx_entries", this.slot), this.positions); }
  offset(position) { return Call("qx_position_offset", position); }
  blockBytes(position) { return Call("qx_block_bytes", this.slot, position); }
  // The image's bytes from `offset`, `length` of them: a view into the
  // model's memory, valid until it next grows.
  bytes(offset, length) {
    const start = Call("qx_bytes", this.slot) + offset;
    return Memory().subarray(start, start + length);
  }
  positionAt(offset) { return Optional(Call("qx_position_at", this.slot, offset)); }
  keptOffset(number) { return Optional(Call("qx_kept_offset", this.slot, number)); }
  ownFileName(position) { return TextOf("qx_own_file_name", this.slot, position); }
  erased(position) { return Call("qx_erased", this.slot, position) !== 0; }
  headerEntry(unit, index) { return Call("qx_header_entry", this.slot, unit, index); }
}

function Optional(value) { return value === 0xFFFFFFFF ? null : value; }

// What went wrong with a file, in the programs' words: "dump.raw: text".
export class Refusal extends Error {
  constructor(name, text) {
    super(`${name}: ${text}`);
  }
}

// Reads `file` into `slot` and maps it. Refuses it as the programs do; a
// dump too large for the memory beside the other one is refused with the
// programs' words for running out of memory and the reason.
export async function OpenDump(slot, file, other) {
  const tooLarge = TextOf("qx_length_refusal", BigInt(file.size));
  if (tooLarge) throw new Refusal(file.name, tooLarge);
  const place = Call("qx_dump_buffer", slot, file.size);
  if (place === 0) {
    const beside = other ? `: the page's memory holds 4 GiB, too little for it beside ${other.name}` : "";
    throw new Refusal(file.name, TextOf("qx_out_of_memory") + beside);
  }
  await ReadInto(file, place);
  const refusal = TextOf("qx_dump_refusal", slot);
  if (refusal) {
    Call("qx_dump_buffer", slot, 0);
    throw new Refusal(file.name, refusal);
  }
  return new Dump(slot, file.name, Call("qx_map_dump", slot));
}

// Copies the file's bytes to `place`, a piece at a time, so that no second
// copy of the whole dump is ever held.
async function ReadInto(file, place) {
  for (let at = 0; at < file.size; at += PieceSize) {
    let piece;
    try {
      piece = new Uint8Array(await file.slice(at, at + PieceSize).arrayBuffer());
    } catch (error) {
      const text = error?.name === "NotFoundError" ? "qx_file_not_found" : "qx_access_denied";
      throw new Refusal(file.name, TextOf(text));
    }
    Memory().set(piece, place + at);
  }
}

// What the map's report and picture say of the whole dump: "00040BB8
// bytes (265144), 2 units; the split writes 519 files (516 numbers); 5
// superseded".
export function Summary(dump) {
  const files = Call("qx_files_written", dump.slot);
  return `${TextOf("qx_length_text", dump.slot)}; the split writes ${files} ${files === 1 ? "file" : "files"} ` +
    `(${Call("qx_distinct_numbers", dump.slot)} numbers); ` +
    `${Call("qx_state_total", dump.slot, StateIndex("superseded"))} superseded`;
}

// The states as the model names and colours them, in the model's order.
let states = null;
export function States() {
  if (!states) {
    states = [];
    for (let state = 0; state < Call("qx_state_count"); ++state)
      states.push({ name: TextOf("qx_state_name", state), colour: TextOf("qx_state_colour", state) });
  }
  return states;
}

export function StateIndex(name) {
  return States().findIndex((state) => state.name === name);
}
