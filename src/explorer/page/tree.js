// A split tree opened beside dump A, as quarnix3-diff DUMP TREE reads it:
// the folder's entries (names, sizes and which are folders) listed by the
// model with the programs' rules, then each file the comparison asks for
// read and handed over one at a time. The tree stands where dump B would,
// as the diff's B may be a tree.

import { CompareTreeFile, ErrorWords, ListTree, StartTreeComparison, TreeDifferences } from "./model.js";
import { ReadPiece, tCancelled, tRefusal } from "./dumps.js";
import { NextTask } from "./dom.js";

// The browser reads many small files far faster side by side: so many are
// read ahead of the one handed over, up to so many bytes (one at least).
const ReadAhead = 32;
const ReadAheadBytes = 8 << 20;
// The browser answers a picked file's size by a wait of its own, file by
// file: so long are they asked before the page gets a turn.
const SizesMs = 50;

// Whether a tree's names match in other letters: as they do for the
// programs on the system the browser says it runs on, Windows, and not
// elsewhere, where the programs take a name as it is written.
export function NamesIgnoreCase() {
  const platform = navigator.userAgentData?.platform || navigator.platform || "";
  return /^win/i.test(platform);
}

// The entries of a dropped folder, from its handle (getAsFileSystemHandle):
// [{ name, size, folder, file }]. Its folders are entries too, as the
// programs see them; what they hold is not read.
export async function EntriesOfHandle(handle) {
  const handles = [];
  for await (const entry of handle.values()) handles.push(entry);
  return Promise.all(handles.map(async (entry) => {
    if (entry.kind === "directory") return { name: entry.name, size: 0, folder: true, file: null };
    const file = await ReadEntry(`${handle.name}/${entry.name}`, () => entry.getFile());
    return { name: entry.name, size: file.size, folder: false, file };
  }));
}

// The same from its entry (webkitGetAsEntry), where the browser has no
// handles.
export async function EntriesOfEntry(folder) {
  const reader = folder.createReader(), entries = [];
  const Batch = () => new Promise((resolve, reject) => reader.readEntries(resolve, reject));
  for (let batch = await ReadEntry(folder.name, Batch); batch.length; batch = await ReadEntry(folder.name, Batch))
    entries.push(...batch);
  return Promise.all(entries.map(async (entry) => {
    if (entry.isDirectory) return { name: entry.name, size: 0, folder: true, file: null };
    const file = await ReadEntry(`${folder.name}/${entry.name}`, () => new Promise((resolve, reject) => entry.file(resolve, reject)));
    return { name: entry.name, size: file.size, folder: false, file };
  }));
}

// What a browser asks of the system for `path`, its failure in the
// programs' words.
async function ReadEntry(path, Ask) {
  try {
    return await Ask();
  } catch (error) {
    const words = ErrorWords();
    throw new tRefusal(path, error?.name === "NotFoundError" ? words.fileNotFound : words.accessDenied);
  }
}

// The folder picked with a folder button, from the files the browser
// gives for it (each with its path below the folder's parent): { name,
// entries }. The browser lists files alone, those of the folders inside
// too: a path with a folder in it makes that folder an entry; an empty
// folder inside it is not seen. Their sizes are asked for once the tree
// is compared (see Sized), so that the page can show how far it has come.
export function PickedFolder(files) {
  const name = files[0]?.webkitRelativePath.split("/")[0] ?? "";
  const entries = [], folders = new Set();
  for (const file of files) {
    const parts = file.webkitRelativePath.split("/");
    if (parts.length === 2) entries.push({ name: parts[1], size: null, folder: false, file });
    else if (!folders.has(parts[1])) {
      folders.add(parts[1]);
      entries.push({ name: parts[1], size: 0, folder: true, file: null });
    }
  }
  return { name, entries };
}

// Gives each of `entries` its file's size, counting them in `reading`,
// with turns for the page between; throws tCancelled once cancelled.
async function Sized(entries, reading) {
  let turn = performance.now();
  for (const entry of entries) {
    entry.size = entry.file.size;
    ++reading.read;
    if (performance.now() - turn < SizesMs) continue;
    await NextTask();
    if (reading.cancelled) throw new tCancelled();
    turn = performance.now();
  }
}

export class tTree {
  // The folder `name` with `entries` ([{ name, size, folder, file }]),
  // its names matching in other letters when `ignoreCase`.
  constructor(name, entries, ignoreCase) {
    Object.assign(this, { name, entries, ignoreCase, prefix: `${name}/` });
    this.notes = [];
    this.refusal = null;      // the rebuild's refusal of the tree
    this.differences = [];    // as Compare gives them
    this.failure = null;      // where the comparison stopped
    this.readFailure = null;  // a file that could not be read, in the programs' words
  }

  // Lists it and compares it with A's `dump`, reading each file the
  // comparison asks for; `reading` counts the sizes asked and the files
  // read, and a cancelled reading throws tCancelled. Fills notes,
  // refusal, differences and failure.
  async Compare(dump, reading) {
    const unsized = this.entries.filter(({ size }) => size === null);
    reading.file.size = unsized.length + this.entries.filter(({ folder }) => !folder).length;
    await Sized(unsized, reading);
    ({ notes: this.notes, refusal: this.refusal } = ListTree(this.prefix, this.entries, this.ignoreCase));
    const wanted = StartTreeComparison();
    reading.file.size = unsized.length + wanted.length;
    const read = await this.ReadInOrder(wanted, (k, bytes) => {
      reading.read = unsized.length + k + 1;
      if (reading.cancelled) throw new tCancelled();
      if (CompareTreeFile(k, bytes)) return true;
      this.readFailure = `${this.prefix}${this.entries[wanted[k]].name}: ${ErrorWords().outOfMemory}`;
      return false;
    });
    const { differences, failure } = TreeDifferences(read);
    this.failure = this.readFailure ?? failure;
    this.differences = differences.map((difference) => this.Shaped(dump, difference));
  }

  // A difference as the page lists them (see differences.js): the dump's
  // side where its file lies in A, the tree's its entry.
  Shaped(dump, { kind, name, line, ranges, dumpOffset, entry }) {
    const sides = [
      dumpOffset === null ? null : { offset: dumpOffset, length: dump.BlockLength(dump.PositionAt(dumpOffset)),
        position: dump.PositionAt(dumpOffset) },
      entry === null ? null : { entry, length: this.entries[entry].size, path: this.prefix + this.entries[entry].name },
    ];
    return { kind, name, line, ranges, sides };
  }

  // The bytes of entry `entry`.
  Read(entry) { return ReadPiece(this.prefix + this.entries[entry].name, this.entries[entry].file); }

  // Hands the bytes of `entries` to `Take(k, bytes)` in order, reading a
  // few ahead, up to the first that Take refuses or that cannot be read
  // (its words then in readFailure); returns how many were handed over.
  async ReadInOrder(entries, Take) {
    this.readFailure = null;
    const reading = [];
    let next = 0, ahead = 0;
    for (let k = 0; k < entries.length; ++k) {
      while (next < entries.length && reading.length < ReadAhead && (reading.length === 0 || ahead < ReadAheadBytes)) {
        const size = this.entries[entries[next]].size;
        ahead += size;
        reading.push({ size, bytes: this.Read(entries[next++]).catch((error) => error) });
      }
      const { size, bytes } = reading.shift();
      const read = await bytes;
      ahead -= size;
      if (read instanceof tRefusal) this.readFailure = read.message;
      if (!(read instanceof Uint8Array) || !Take(k, read)) return k;
    }
    return entries.length;
  }
}
