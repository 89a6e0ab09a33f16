// The way back through the module's exports, as the page calls them, held
// to the real programs on a dump of make_dump's, with numbers made to recur
// and a cut last block: the comparison of the dump with a tree that
// quarnix3 wrote and that was then changed equals quarnix3-diff's; the
// dump saved with random edits equals what quarnix3-rebuild writes from the
// files the edits stand for (derived here, from the mapping the design
// notes give, not from the model), with the same report, notes and
// refusals; the vote of three reads equals quarnix3-merge's, report and
// output, with and without a preferred read, and its refusals too.
//   node wayback_under_node.mjs MODEL.wasm PROGRAM_DIR MAKE_DUMP SCRATCH
import { spawnSync, execFileSync } from "node:child_process";
import { cpSync, linkSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync,
         existsSync } from "node:fs";
import { join, resolve } from "node:path";
import { StartModel } from "./model_module.mjs";
import { CompareTree, None, OpenDump, OpenTree, Save, SetEdits, VoteReads } from "./wayback_client.mjs";

const [wasmPath, programs, makeDump, scratchRoot] = process.argv.slice(2).map((arg) => resolve(arg));
const Unit = 0x40000, Block = 1024;
const H4 = (n) => n.toString(16).toUpperCase().padStart(4, "0");
const H8 = (n) => n.toString(16).toUpperCase().padStart(8, "0");
const failures = [];
const Expect = (what, got, want) => {
  const [g, w] = [JSON.stringify(got), JSON.stringify(want)];
  if (g !== w) failures.push(`${what}:\n  model:   ${g.slice(0, 600)}\n  program: ${w.slice(0, 600)}`);
};
const SameBytes = (a, b) => a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

function Run(program, args, cwd, input = "") {
  const run = spawnSync(join(programs, program), args, { cwd, input, timeout: 60000 });
  return { status: run.status, stdout: run.stdout.toString(), stderr: run.stderr.toString() };
}

// A deterministic sequence of numbers, so that a failure shows again.
let seed = 12345;
const Random = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };

// make_dump's 8 units and 3000 bytes: block 2 of the last unit is cut. Unit
// 0's block 3 is superseded by unit 1's, block 100 of unit 2 by its 101.
function Fixture(path) {
  execFileSync(makeDump, [path, "8", "3000"], { input: "", timeout: 60000 });
  const bytes = new Uint8Array(readFileSync(path));
  const view = new DataView(bytes.buffer);
  const number = (unit, index) => view.getUint16(unit * Unit + 4 * index, true);
  view.setUint32(Unit + 4 * 3, number(0, 3), true);
  view.setUint32(2 * Unit + 4 * 100, number(2, 101), true);
  writeFileSync(path, bytes);
  return bytes;
}

// A folder holding the dump and the tree quarnix3 splits it into.
function SplitFolder(scratch, name, dump) {
  const folder = join(scratch, name);
  mkdirSync(folder);
  writeFileSync(join(folder, "d.raw"), dump);
  const split = Run("quarnix3", ["d.raw"], folder, "\n");
  if (split.status !== 0) throw new Error(`quarnix3: ${split.stdout}`);
  rmSync(join(folder, "d.raw.log"));
  return folder;
}

const HeaderEntry = (header, index) => header[4 * index] | header[4 * index + 1] << 8;

// The tree changed in every way the comparison and the rebuild tell: a
// block file changed, one removed, a folder where a block file was, files
// that are no split file's, a placed block, a number no header names.
function ChangeTree(tree, dump) {
  const file = (name) => join(tree, name);
  const edited = readFileSync(file(H4(HeaderEntry(dump.subarray(0x80000), 7))));
  edited[5] ^= 0x5a; edited[900] ^= 0xa5;
  writeFileSync(file(H4(HeaderEntry(dump.subarray(0x80000), 7))), edited);
  rmSync(file(H4(HeaderEntry(dump, 9))));
  const folderNamed = H4(HeaderEntry(dump.subarray(Unit), 20));
  rmSync(file(folderNamed));
  mkdirSync(file(folderNamed));
  writeFileSync(file("notes.txt"), "kept beside the tree");
  writeFileSync(file(`${H4(HeaderEntry(dump, 3))}@00000C00`), dump.subarray(0xc00, 0x1000));
  writeFileSync(file("7FFF"), new Uint8Array(Block));
  writeFileSync(file("_00F00000"), new Uint8Array(Block));
}

function CheckComparison(model, scratch, dump) {
  const folder = SplitFolder(scratch, "compare", dump);
  const tree = join(folder, "_d.raw");
  ChangeTree(tree, dump);
  const short = readFileSync(join(tree, "_00040000")).subarray(0, 1000);  // a file of the wrong size
  writeFileSync(join(tree, "_00040000"), short);
  const json = Run("quarnix3-diff", ["--json", "d.raw", "_d.raw"], folder);
  const text = Run("quarnix3-diff", ["d.raw", "_d.raw"], folder);
  OpenDump(model, dump);
  const opened = OpenTree(model, tree, "_d.raw/");
  const compared = CompareTree(model, opened);
  Expect("the comparison's differences", compared.differences, JSON.parse(json.stdout).differences);
  Expect("the comparison's lines", compared.lines.join(""), text.stdout);
  Expect("the tree's notes", opened.notes.map((note) => `quarnix3-diff: ${note}\n`).join(""), json.stderr);
  Expect("the tree's refusal", opened.refusal, null);
  if (compared.differences.length < 6)
    failures.push(`the comparison found too little to show anything: ${compared.lines.join("")}`);
}


// The files the edits stand for, as the design notes give them, worked out
// here from the dump, the tree and the edits alone, into `run`'s _d.raw
// (a copy of the tree, or an empty folder without one) and edits/.
function DeriveFiles(run, dump, tree, edits) {
  const derived = join(run, "_d.raw");
  if (tree) cpSync(tree, derived, { recursive: true });
  else mkdirSync(derived);
  mkdirSync(join(run, "edits"));
  const isFile = (name) => tree && existsSync(join(tree, name)) && statSync(join(tree, name)).isFile();
  const blockBytes = (offset) => dump.slice(offset, Math.min(offset + Block, dump.length));
  const byBlock = new Map();
  for (const [offset, what] of edits) {
    const start = offset - offset % Block;
    if (!byBlock.has(start)) byBlock.set(start, []);
    if (typeof what === "number") byBlock.get(start).push([offset - start, what]);
    else byBlock.set(start, [[null, what]]);
  }
  const applied = (start, base) => {
    let bytes = Uint8Array.from(base);
    for (const [at, what] of byBlock.get(start))
      if (at === null) bytes = Uint8Array.from(what);
      else if (at < bytes.length) bytes[at] = what;
    return bytes;
  };
  const base = (start, name) => (isFile(name) && !byBlock.get(start).some(([at]) => at === null)
    ? readFileSync(join(tree, name)) : blockBytes(start));
  // The headers as rebuilt: the tree's, then the edits.
  const headers = [];
  for (let unit = 0; unit < dump.length; unit += Unit) {
    const name = `_${H8(unit)}`;
    headers.push(byBlock.has(unit) ? applied(unit, base(unit, name))
      : isFile(name) ? readFileSync(join(tree, name)) : blockBytes(unit));
    if (byBlock.has(unit)) writeFileSync(join(derived, name), headers.at(-1));
  }
  const kept = new Map();
  for (let unit = 0; unit < dump.length; unit += Unit)
    for (let index = 1; index < 256 && unit + index * Block < dump.length; ++index) {
      const number = HeaderEntry(headers[unit / Unit], index);
      if (number !== 0xffff) kept.set(number, unit + index * Block);
    }
  for (const start of byBlock.keys()) {
    if (start % Unit === 0) continue;
    const number = HeaderEntry(headers[Math.floor(start / Unit)], start % Unit / Block);
    if (number !== 0xffff && kept.get(number) === start && isFile(H4(number)))
      writeFileSync(join(derived, H4(number)), applied(start, base(start, H4(number))));
    else writeFileSync(join(run, "edits", `${H4(number)}@${H8(start)}`), applied(start, blockBytes(start)));
  }
}

// Saves with `edits` through the exports and runs quarnix3-rebuild on the
// files they stand for: the same bytes, report, notes, or refusal.
function CheckSave(what, model, scratch, dump, tree, edits) {
  const run = join(scratch, `run-${what.replaceAll(" ", "-")}`);
  mkdirSync(run);
  writeFileSync(join(run, "d.raw"), dump);
  DeriveFiles(run, dump, tree, edits);
  const rebuilt = Run("quarnix3-rebuild", ["--blocks", "edits", "-o", "out.raw", "d.raw"], run);
  OpenDump(model, dump);
  const opened = tree ? OpenTree(model, tree, "_d.raw/") : null;
  // As the page does: the comparison first, which spares the save the
  // files it found the same where they go.
  if (opened) CompareTree(model, opened);
  SetEdits(model, edits);
  const saved = Save(model, dump, "d.raw", opened);
  if (saved.refusal !== undefined) {
    Expect(`${what}: the refusal`, [1, `quarnix3-rebuild: ${saved.refusal}\n`], [rebuilt.status, rebuilt.stderr]);
    return saved;
  }
  Expect(`${what}: the report`, [0, saved.report], [rebuilt.status, rebuilt.stdout]);
  Expect(`${what}: the notes`, saved.notes.map((note) => `quarnix3-rebuild: ${note}\n`).join(""), rebuilt.stderr);
  if (!existsSync(join(run, "out.raw")) || !SameBytes(saved.saved, readFileSync(join(run, "out.raw"))))
    failures.push(`${what}: the saved dump differs from the rebuild's`);
  return saved;
}

function CheckSaves(model, scratch, dump) {
  const folder = SplitFolder(scratch, "save", dump);
  const tree = join(folder, "_d.raw");
  ChangeTree(tree, dump);
  const edits = [];
  const set = (offset) => edits.push([offset, Random(256)]);
  for (let k = 0; k < 12; ++k) set(Unit * Random(8) + Block * (1 + Random(255)) + Random(Block));  // blocks of every kind
  set(0xc00 + 17);                                           // the superseded block 3 of unit 0
  set(2 * Unit + 100 * Block + 3);                           // superseded within its unit
  set(0x80000 + 7 * Block + 6);                              // a block whose tree file changed too
  set(2 * Unit + 64 * Block + 500);                          // a free block
  set(dump.length - 1);                                      // the cut last block
  edits.push([4 * Unit + 4 * 10, 0x34], [4 * Unit + 4 * 10 + 1, 0x12]);  // block 10 of unit 4 renumbered 1234,
  set(4 * Unit + 10 * Block + 8);                                        // and edited
  // Block 31 of unit 6 given block 30's number: the tree's file of it
  // goes to block 31 now, the file of 31's number nowhere.
  edits.push([6 * Unit + 4 * 31, dump[6 * Unit + 4 * 30]], [6 * Unit + 4 * 31 + 1, dump[6 * Unit + 4 * 30 + 1]]);
  set(6 * Unit + 30 * Block + 8);
  const withTree = CheckSave("edits with the tree", model, scratch, dump, tree, edits);
  if (withTree.files?.length < 10) failures.push("the save with the tree changed too few blocks to show anything");
  CheckSave("edits without a tree", model, scratch, dump, null, edits);
  const undone = CheckSave("every edit undone", model, scratch, dump, null, []);
  if (!undone.saved || !SameBytes(undone.saved, dump)) failures.push("undoing every edit does not save the dump");
  const dropped = Uint8Array.from(dump.subarray(0xc00, 0x1000)).fill(0x5a, 10, 20);
  CheckSave("a dropped block file", model, scratch, dump, tree, [[0xc00, dropped], [0xc00 + 30, 1]]);
  CheckSave("a dropped file of the wrong size", model, scratch, dump, tree, [[0xc00, dropped.subarray(0, 1000)]]);
  CheckSave("a dropped header of the wrong size", model, scratch, dump, null, [[3 * Unit, new Uint8Array(4)]]);
  // An empty file, the first file a fresh module is handed: it has room
  // for it, though it has none yet.
  CheckSave("a dropped empty file", StartModel(wasmPath), scratch, dump, null, [[0xc00, new Uint8Array(0)]]);
  writeFileSync(join(tree, H4(HeaderEntry(dump.subarray(5 * Unit), 9))), new Uint8Array(10));
  CheckSave("a tree file of the wrong size", model, scratch, dump, tree, edits);
}

// `read` with `value` XORed in at each of `offsets`.
const Damaged = (read, offsets, value) => {
  const copy = Uint8Array.from(read);
  for (const offset of offsets) copy[offset] ^= value;
  return copy;
};

function CheckVote(model, scratch, dump) {
  const folder = join(scratch, "vote");
  mkdirSync(folder);
  const offsets = (count, stride, first) => Array.from({ length: count }, (_, k) => first + k * stride);
  const second = Damaged(dump, [...offsets(40, 40961, 4), 0x41000 + 7], 0x10);
  const third = Damaged(dump, [...offsets(30, 65537, 8), 0x41000 + 7, 0x41000 + 8], 0x01);  // a byte with three values
  const fourth = Damaged(dump, offsets(30, 65537, 8), 0x01);
  const files = { "r1.raw": dump, "r2.raw": second, "r3.raw": third, "r4.raw": fourth,
                  "short.raw": dump.subarray(0, dump.length - 1024), "bebe.raw": Uint8Array.from(dump).fill(0xba, 0, 1).fill(0xbe, 1, 2) };
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, name), bytes);
  linkSync(join(folder, "r1.raw"), join(folder, "again.raw"));
  const cases = [
    ["three reads, a byte without a majority", ["r1.raw", "r2.raw", "r3.raw"], 0],
    ["the same, read 2 preferred", ["r1.raw", "r2.raw", "r3.raw"], 2],
    ["three reads damaged at different places", ["r1.raw", "r2.raw", "r4.raw"], 0],
    ["two reads, read 1 preferred", ["r2.raw", "r4.raw"], 1],
    ["reads of unequal length", ["r1.raw", "short.raw", "r2.raw"], 0],
    ["a read in the BEBE form", ["r1.raw", "r2.raw", "bebe.raw"], 0],
    ["the same file given twice", ["r1.raw", "r2.raw", "again.raw"], 0],
  ];
  for (const [what, names, prefer] of cases) {
    const options = prefer ? ["--prefer", String(prefer)] : [];
    rmSync(join(folder, "out.raw"), { force: true });
    const json = Run("quarnix3-merge", ["--json", ...options, "-o", "out.raw", ...names], folder);
    rmSync(join(folder, "out.raw"), { force: true });
    const text = Run("quarnix3-merge", [...options, "-o", "out.raw", ...names], folder);
    const identities = names.map((name) => (name === "again.raw" ? 1 : names.indexOf(name) + 1));
    const reads = names.map((name, k) => [name, files[name] ?? dump, identities[k]]);
    const voted = VoteReads(model, reads, prefer, "out.raw");
    if (voted.refusal !== undefined) {
      Expect(`${what}: the refusal`, [2, `quarnix3-merge: ${voted.refusal}\n`], [json.status, json.stderr]);
      continue;
    }
    if (json.stdout === "") {
      failures.push(`${what}: the merge refused what the model votes: ${json.stderr}`);
      continue;
    }
    const { blocks, agree, by_majority, without_majority, differing } = JSON.parse(json.stdout);
    Expect(`${what}: the report's facts`, voted.facts, { blocks, agree, by_majority, without_majority, differing });
    Expect(`${what}: the report`, voted.report, text.stdout);
    const unresolved = voted.unresolved === null ? "" : `quarnix3-merge: ${voted.unresolved}\n`;
    Expect(`${what}: the refusal to write`, unresolved, text.stderr);
    if (voted.unresolved === null && !SameBytes(voted.merged, readFileSync(join(folder, "out.raw"))))
      failures.push(`${what}: the merged dump differs from the merge's`);
    if (voted.facts.differing.length === 0) failures.push(`${what}: the reads do not differ`);
  }
}

const scratch = mkdtempSync(join(scratchRoot, "wayback-under-node-"));
try {
  const dump = Fixture(join(scratch, "d.raw"));
  const model = StartModel(wasmPath);
  CheckComparison(model, scratch, dump);
  CheckSaves(model, scratch, dump);
  CheckVote(model, scratch, dump);
  if (failures.length) {
    console.error(failures.join("\n"));
    process.exit(1);
  }
  console.log("the comparison, the saves and the votes agree with the programs");
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
