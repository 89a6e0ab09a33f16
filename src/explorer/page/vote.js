// Several reads of one flash voted into one dump, as quarnix3-merge votes
// them: what the merge refuses is told before any read is read, and so is
// a memory too small for them; each read is then held once, in the
// model's memory. Once voted, the first read becomes dump A.

import { CheckReads, ErrorWords, MergedDump, MergedName, ReadRoom, VoteOutcome, VoteReads, VoteUnresolved }
  from "./model.js";
import { ReadPiece, ReadPieces, tCancelled, tRefusal } from "./dumps.js";
import { MarkKinds } from "./differences.js";

const ComparedPiece = 16 << 20;

// Which reads are one file given twice, as far as the browser lets the
// page tell: it gives no file's identity, and renames a file dropped twice
// ("r1 (1).raw"), so two reads are one file when their lengths, their
// times of last change and their bytes are the same (a copy that kept its
// time is one read given twice too). By read, a number, the same for the
// same file; the bytes are compared only where the rest is the same.
// `reading` may be cancelled meanwhile.
export async function Identities(files, reading) {
  const identities = [];
  for (const [k, file] of files.entries()) {
    let same = -1;
    for (let j = 0; j < k && same < 0; ++j) {
      const alike = file.size === files[j].size && file.lastModified === files[j].lastModified;
      if (alike && await SameBytes(file, files[j], reading)) same = j;
    }
    identities.push(same < 0 ? k + 1 : identities[same]);
  }
  return identities;
}

async function SameBytes(a, b, reading) {
  for (let at = 0; at < a.size; at += ComparedPiece) {
    const [x, y] = await Promise.all([a, b].map((file) => ReadPiece(file.name, file.slice(at, at + ComparedPiece))));
    if (reading.cancelled) throw new tCancelled();
    if (x.some((byte, k) => byte !== y[k])) return false;
  }
  return true;
}

// Reads `files` and votes them, the bytes without a majority left as they
// are; `reading` (a tReading of them all) counts the bytes read and may be
// cancelled. Returns the tVote, or throws a tRefusal in the merge's
// words, or tCancelled. `open` names the dumps open, for a refusal of
// the memory.
export async function ReadAndVote(files, reading, open) {
  const names = files.map((file) => file.name), identities = await Identities(files, reading);
  const starts = await Promise.all(files.map((file) => ReadPiece(file.name, file.slice(0, 2))));
  const { refusal, fits } = CheckReads(files.map((file, k) => ({ name: names[k], length: file.size,
    start: starts[k], identity: identities[k] })));
  if (refusal) throw new tRefusal(null, refusal);
  if (!fits) throw MemoryRefusal(names, open);
  let done = 0;
  for (const [k, file] of files.entries()) {
    const Put = ReadRoom(k, file.size);
    if (!Put) throw MemoryRefusal(names, open);
    await ReadPieces(reading, file, done, Put);
    done += file.size;
  }
  const refused = VoteReads(names, 0);
  if (refused) throw new tRefusal(null, refused);
  return new tVote(names);
}

function MemoryRefusal(names, open) {
  const beside = open.length ? ` beside ${open.join(" and ")}` : "";
  return new tRefusal(names.join(", "), `${ErrorWords().outOfMemory}: the page's memory holds 4 GiB, too little for ` +
    `${names.length} reads${beside}`);
}

export class tVote {
  // The vote of the reads `names`, as the model last made it.
  constructor(names) {
    this.names = names;
    this.prefer = 0;  // the read (from 1) bytes without a majority are taken from; 0 for none
    this.Update();
  }

  // The outcome the model holds: the report, the counts, the findings,
  // and by block offset what was found there.
  Update() {
    Object.assign(this, VoteOutcome());
    this.byBlock = new Map();
    for (const finding of this.findings) {
      if (!this.byBlock.has(finding.offset)) this.byBlock.set(finding.offset, { lines: [], outvoted: [], noMajority: [] });
      const block = this.byBlock.get(finding.offset);
      block.lines.push(finding.line);
      if (finding.kind === "outvoted") block.outvoted[finding.read - 1] = finding.ranges;
      if (finding.kind === "noMajority") block.noMajority = finding.ranges;
    }
  }

  // Voted again with read `prefer` (from 1; 0 for none) giving the bytes
  // without a majority, as --prefer gives them.
  Prefer(prefer) {
    const refused = VoteReads(this.names, prefer);
    if (refused) throw new tRefusal(null, refused);
    this.prefer = prefer;
    this.Update();
  }

  // The marks below the map's cells, by position among `positions` of
  // `blockSize` bytes: where a read was outvoted, and where a byte has no
  // majority.
  Marks(positions, blockSize) {
    const marks = new Uint8Array(positions);
    for (const [offset, block] of this.byBlock)
      marks[offset / blockSize] = block.noMajority.length ? MarkKinds.noMajority : MarkKinds.outvoted;
    return marks;
  }

  // The name the merged dump is offered under, and why it is not written
  // (bytes without a majority, and no read chosen for them), or null.
  SavedName() { return MergedName(this.names[0]); }
  Unresolved() { return VoteUnresolved(this.SavedName()); }
  // The merged dump, or null where the reads are no longer those voted.
  Merged() { return MergedDump(); }
}
