// The dumps A and B: read from the person's files into the model's memory,
// with the programs' own rules and words. The bytes are held once, in the
// module's memory; the page copies them there a piece at a time, into the
// model's staging room, so that a file that is refused, fails or is
// cancelled leaves the dump open in its slot as it was.

import { DropStaged, ErrorWords, Fill, LengthRefusal, MakeRoom, StagedRefusal, TakeStaged, tModelStopped }
  from "./model.js";

export const SlotNames = ["A", "B"];
const PieceSize = 16 << 20;
// Pieces asked for at once: the browser reads the next ones while the page
// copies one, which makes a large file's reading three times as fast as one
// piece after the other.
const PiecesAhead = 4;

// What went wrong with a file, in the programs' words: "dump.raw: text";
// with no name, the text alone, which names its file itself.
export class tRefusal extends Error {
  constructor(name, text) {
    super(name === null ? text : `${name}: ${text}`);
  }
}

// The person stopped the reading.
export class tCancelled extends Error {}

// A reading under way: how far it has come, and whether the person wants
// it stopped. `file` gives the name and size told, a file's or { name,
// size } of several read as one.
export class tReading {
  constructor(file) {
    this.file = file;
    this.read = 0;
    this.cancelled = false;
  }
  Cancel() { this.cancelled = true; }
}

// Reads `reading`'s file and makes it `slot`'s dump: the model's tDump of
// it. Refuses it as the programs do; a dump too large for the memory beside
// the dumps open (`open`, tDumps or nulls) is refused with the programs'
// words for running out of memory and the reason. Throws tCancelled when
// the person cancels; the slot then holds what it held.
export async function OpenDump(slot, reading, open) {
  const { file } = reading;
  const tooLarge = LengthRefusal(file.size);
  if (tooLarge) throw new tRefusal(file.name, tooLarge);
  if (!MakeRoom(file.size)) {
    const names = open.filter(Boolean).map((dump) => dump.name);
    const beside = names.length ? `: the page's memory holds 4 GiB, too little for it beside ${names.join(" and ")}` : "";
    throw new tRefusal(file.name, ErrorWords().outOfMemory + beside);
  }
  try {
    await ReadInto(reading);
    const refusal = StagedRefusal();
    if (refusal) throw new tRefusal(file.name, refusal);
  } catch (error) {
    if (!(error instanceof tModelStopped)) DropStaged();  // what was read goes
    throw error;
  }
  return TakeStaged(slot, file.name);
}

// Copies the file's bytes into the room, a piece at a time, so that no
// second copy of the whole dump is ever held. A file the browser gives as
// empty may be one that is gone (deleted since it was picked, or a link to
// nothing): a read of the whole file asks the system, a slice of it does
// not, so an empty file is read whole.
async function ReadInto(reading) {
  await ReadPieces(reading, reading.file, 0, Fill);
}

// Copies `file`'s bytes to `Put(offset, bytes)`, a piece at a time, in
// order, the next few being read meanwhile; counts them in `reading` from
// `done` bytes read before it on.
export async function ReadPieces(reading, file, done, Put) {
  if (file.size === 0) return ReadPiece(file.name, file);
  const ahead = [];
  for (let at = 0, next = 0; at < file.size; at += PieceSize) {
    for (; ahead.length < PiecesAhead && next < file.size; next += PieceSize)
      ahead.push(ReadPiece(file.name, file.slice(next, next + PieceSize)).catch((refusal) => refusal));
    const piece = await ahead.shift();
    if (piece instanceof tRefusal) throw piece;
    if (reading.cancelled) throw new tCancelled();
    Put(at, piece);
    reading.read = done + at + piece.length;
  }
}

// The bytes of `piece` (a file, or part of one), or the refusal of the
// file, named `name`, in the programs' words.
export async function ReadPiece(name, piece) {
  try {
    return new Uint8Array(await piece.arrayBuffer());
  } catch (error) {
    const words = ErrorWords();
    throw new tRefusal(name, error?.name === "NotFoundError" ? words.fileNotFound : words.accessDenied);
  }
}
