// The way back called as the page calls it, through the module's exports
// (src/explorer/wayback_exports.cc), over files that node reads: a folder
// opened beside the dump in slot A and compared with it, the dump saved
// with edits, several reads voted. For the tests and the measurements
// that hold the module to the real programs.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { TextAt } from "./model_module.mjs";

export const None = 0xffffffff;
// A count or None as the module returns it: a 32-bit value, which node
// reads as signed.
const U32 = (value) => value >>> 0;

// Writes `texts`, each ended by NUL, in the text buffer; returns their length.
function PutTexts(model, texts) {
  const bytes = new TextEncoder().encode(texts.map((text) => `${text}\0`).join(""));
  const at = model.qx_text_buffer(bytes.length);  // before the view: it may grow the memory
  new Uint8Array(model.memory.buffer, at, bytes.length).set(bytes);
  return bytes.length;
}

// Puts `bytes` in the file buffer; returns their length.
function PutFile(model, bytes) {
  const at = model.qx_file_buffer(bytes.length);
  if (at === 0) throw new Error("the memory cannot hold a file of that length");
  new Uint8Array(model.memory.buffer, at, bytes.length).set(bytes);
  return bytes.length;
}

export function OpenDump(model, bytes) {
  const place = model.qx_dump_buffer(0, bytes.length);
  new Uint8Array(model.memory.buffer, place, bytes.length).set(bytes);
  model.qx_map_dump(0);
}

// Opens `folder`, whose entries' paths begin with `prefix`, beside the
// dump; returns its entries' names and quarnix3-diff's notes of them.
export function OpenTree(model, folder, prefix) {
  const entries = readdirSync(folder, { withFileTypes: true });
  model.qx_tree_begin(entries.length);
  const sizes = new Float64Array(model.memory.buffer, model.qx_tree_sizes(), entries.length);
  const folders = new Uint8Array(model.memory.buffer, model.qx_tree_folders(), entries.length);
  entries.forEach((entry, k) => {
    folders[k] = entry.isDirectory() ? 1 : 0;
    sizes[k] = entry.isDirectory() ? 0 : statSync(join(folder, entry.name)).size;
  });
  const names = entries.map((entry) => entry.name);
  const notes = model.qx_tree_list(0, PutTexts(model, [prefix, ...names]));
  const text = (address) => TextAt(model, address);
  return { folder, names, notes: Array.from({ length: notes }, (_, k) => text(model.qx_tree_note(k))),
           refusal: text(model.qx_tree_refusal()) };
}

const KindNames = ["changed", "only_in_a", "only_in_b"];

// Compares the dump with the open tree, reading each file the model asks
// for, one at a time; the differences as quarnix3-diff's JSON lists them.
export function CompareTree(model, tree) {
  const wanted = model.qx_tree_compare();
  for (let k = 0; k < wanted; ++k) {
    const bytes = readFileSync(join(tree.folder, tree.names[model.qx_tree_wanted_entry(k)]));
    model.qx_tree_compare_file(k, PutFile(model, bytes));
  }
  const count = model.qx_tree_differences(wanted);
  const differences = [];
  for (let k = 0; k < count; ++k) {
    const entry = { name: TextAt(model, model.qx_tree_difference_name(k)),
                    kind: KindNames[model.qx_tree_difference_kind(k)] };
    if (entry.kind === "changed") {
      const [a, b] = [model.qx_tree_difference_length_a(k), model.qx_tree_difference_length_b(k)];
      if (a !== b) entry.lengths = [a, b];
      const ranges = new Uint32Array(model.memory.buffer, model.qx_tree_difference_ranges(k),
                                     2 * model.qx_tree_difference_range_count(k));
      entry.bytes = [];
      for (let r = 0; r < ranges.length; r += 2) entry.bytes.push([ranges[r], ranges[r + 1]]);
    }
    differences.push(entry);
  }
  return { differences, lines: differences.map((_, k) => TextAt(model, model.qx_tree_difference_line(k))),
           failure: TextAt(model, model.qx_tree_failure()) };
}

// Gives the model `edits`, each [offset, value] or [offset, bytes of a
// file dropped on the block there], in the order made.
export function SetEdits(model, edits) {
  model.qx_edits_clear();
  for (const [offset, what] of edits) {
    if (typeof what === "number") model.qx_edit_bytes(offset, PutFile(model, Uint8Array.of(what)));
    else model.qx_edit_file(offset, PutFile(model, what));
  }
}

// Saves the dump with the edits given, and the open tree's files when
// `tree` is given: the saved bytes, the report and the notes, or the
// refusal; and the changed blocks under the split's names.
export function Save(model, dump, dumpName, tree) {
  const text = (address) => TextAt(model, address);
  const refused = () => ({ refusal: text(model.qx_save_refusal()) });
  const readRound = (count) => {
    for (let k = 0; k < count; ++k) {
      const bytes = readFileSync(join(tree.folder, tree.names[model.qx_save_file_entry(k)]));
      if (U32(model.qx_save_take(k, PutFile(model, bytes))) === None) return false;
    }
    return true;
  };
  let count = U32(model.qx_save_begin(tree ? 1 : 0, PutTexts(model, [dumpName, "edits/"])));
  if (count === None || !readRound(count)) return refused();
  count = U32(model.qx_save_blocks());
  if (count === None || !readRound(count)) return refused();
  const changed = model.qx_save_finish();
  // The saved file as the page writes it: the dump's bytes, each changed
  // block in its place.
  const saved = Uint8Array.from(dump);
  const files = [];
  for (let k = 0; k < changed; ++k) {
    const offset = model.qx_save_changed_offset(k);
    const bytes = new Uint8Array(model.memory.buffer, model.qx_save_changed_bytes(k), model.qx_save_changed_length(k));
    saved.set(bytes, offset);
    files.push([text(model.qx_save_changed_name(k)), offset]);
  }
  const notes = Array.from({ length: model.qx_save_note_count() }, (_, k) => text(model.qx_save_note(k)));
  return { saved, report: text(model.qx_save_report()), notes, files };
}

// Votes `reads` ([name, bytes, identity]) with read `prefer` (from 1, or
// 0) preferred: the report's facts as quarnix3-merge's JSON gives them, its
// text, and the merged bytes made a piece at a time; or the refusal.
export function VoteReads(model, reads, prefer, output) {
  const text = (address) => TextAt(model, address);
  reads.forEach(([, bytes], k) => {
    if (!model.qx_read_room(k, bytes.length)) throw new Error(`read ${k + 1} does not fit`);
    const at = model.qx_read_buffer(k, bytes.length);
    new Uint8Array(model.memory.buffer, at, bytes.length).set(bytes);
  });
  const identities = new Uint32Array(model.memory.buffer, model.qx_read_identities(), reads.length);
  reads.forEach(([, , identity], k) => { identities[k] = identity; });
  if (U32(model.qx_vote(reads.length, prefer, PutTexts(model, reads.map(([name]) => name)))) === None)
    return { refusal: text(model.qx_vote_refusal()) };
  const facts = { blocks: model.qx_vote_blocks(), agree: model.qx_vote_agree(),
                  by_majority: model.qx_vote_by_majority(), without_majority: model.qx_vote_without_majority(),
                  differing: [] };
  for (let k = 0, count = model.qx_vote_finding_count(); k < count; ++k) {
    const offset = model.qx_vote_finding_offset(k);
    if (facts.differing.at(-1)?.offset !== offset)
      facts.differing.push({ offset, outvoted: [], no_majority: [], filled_from: null });
    const block = facts.differing.at(-1);
    const ranges = new Uint32Array(model.memory.buffer, model.qx_vote_finding_ranges(k),
                                   2 * model.qx_vote_finding_range_count(k));
    const bytes = [];
    for (let r = 0; r < ranges.length; r += 2) bytes.push([ranges[r], ranges[r + 1]]);
    const kind = model.qx_vote_finding_kind(k);
    if (kind === 0) block.outvoted.push({ read: model.qx_vote_finding_read(k), bytes });
    else if (kind === 1) block.no_majority = bytes;
    else block.filled_from = model.qx_vote_finding_read(k);
  }
  const unresolved = text(model.qx_vote_unresolved(PutTexts(model, [output])));
  const length = reads[0][1].length;
  const merged = new Uint8Array(length);
  for (let offset = 0; offset < length; offset += model.qx_vote_piece_size()) {
    const at = model.qx_vote_piece(offset);
    merged.set(new Uint8Array(model.memory.buffer, at, model.qx_vote_piece_length(offset)), offset);
  }
  return { facts, report: text(model.qx_vote_report()), unresolved, merged };
}
