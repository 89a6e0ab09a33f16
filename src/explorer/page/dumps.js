// The dumps A and B: read from the person's files into the model's memory,
// with the programs' own rules and words. The bytes are held once, in the
// module's memory; the page copies them there a piece at a time.

import { DumpRefusal, ErrorWords, Fill, LengthRefusal, MakeRoom, MapSlot } from "./model.js";

export const SlotNames = ["A", "B"];
const PieceSize = 16 << 20;

// What went wrong with a file, in the programs' words: "dump.raw: text".
export class tRefusal extends Error {
  constructor(name, text) {
    super(`${name}: ${text}`);
  }
}

// Reads `file` into `slot` and maps it: the model's tDump of it. Refuses it
// as the programs do; a dump too large for the memory beside `other` (the
// other slot's tDump, or null) is refused with the programs' words for
// running out of memory and the reason.
export async function OpenDump(slot, file, other) {
  const tooLarge = LengthRefusal(file.size);
  if (tooLarge) throw new tRefusal(file.name, tooLarge);
  if (!MakeRoom(slot, file.size)) {
    const beside = other ? `: the page's memory holds 4 GiB, too little for it beside ${other.name}` : "";
    throw new tRefusal(file.name, ErrorWords().outOfMemory + beside);
  }
  try {
    await ReadInto(slot, file);
    const refusal = DumpRefusal(slot);
    if (refusal) throw new tRefusal(file.name, refusal);
  } catch (error) {
    if (error instanceof tRefusal) MakeRoom(slot, 0);  // what was read goes
    throw error;
  }
  return MapSlot(slot, file.name);
}

// Copies the file's bytes into the slot, a piece at a time, so that no
// second copy of the whole dump is ever held. A file the browser gives as
// empty may be one that is gone (deleted since it was picked, or a link to
// nothing): a read of the whole file asks the system, a slice of it does
// not, so an empty file is read whole.
async function ReadInto(slot, file) {
  if (file.size === 0) return ReadPiece(file, file);
  for (let at = 0; at < file.size; at += PieceSize) Fill(slot, at, await ReadPiece(file, file.slice(at, at + PieceSize)));
}

async function ReadPiece(file, piece) {
  try {
    return new Uint8Array(await piece.arrayBuffer());
  } catch (error) {
    const words = ErrorWords();
    throw new tRefusal(file.name, error?.name === "NotFoundError" ? words.fileNotFound : words.accessDenied);
  }
}
