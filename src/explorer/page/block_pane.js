// The side pane: the selected block's bytes near its top (or two copies
// side by side: a changed file's in A and B or in A and a tree, a copy of
// a number beside the copy before; or a block's reads side by side), the
// byte cursor and the data inspector at it, the copy buttons; then what
// the model says of the block in words, its save button, its number's
// copies, and a header's entries. A's bytes are shown as edited, and
// typed over there.

import { EditedBlock, EditedRanges, Inspect, ReadBytes, StateRoles, States } from "./model.js";
import { SlotNames } from "./dumps.js";
import { Find, Make } from "./dom.js";
import { tHexView } from "./hex_view.js";
import { tHistoryList } from "./history_list.js";
import { tHeaderTable } from "./header_table.js";
import { Counted, Hex4, Hex8 } from "./words.js";

const PastTheEnd = "none: past the end of the dump";

// The state of a position in words: the model's name first.
function StateWords(dump, position, state) {
  const roles = StateRoles(), name = States()[state].name;
  const number = Hex4(dump.Numbers()[position]);
  switch (state) {
    case roles.header: return `${name}: block 0 of its unit, whose entries number the unit's blocks`;
    case roles.kept: return `${name}: the last block of number ${number}, which the split's file holds`;
    case roles.superseded: return `${name}: a later block of number ${number} takes its place in the split`;
    case roles.free: return `${name}: ${dump.Erased(position) ? "erased, every byte FF" : "holding data"}`;
    default: return `${name}: past the end of the dump`;
  }
}

// The split's file of the position, or why it has none.
function SplitFileWords(dump, position, state) {
  const roles = StateRoles();
  if (state === roles.header || state === roles.kept) return dump.OwnFileName(position);
  if (state === roles.superseded) {
    const number = dump.Numbers()[position];
    return `none: file ${Hex4(number)} holds the block at ${Hex8(dump.KeptOffset(number))}`;
  }
  return state === roles.free ? "none: the split writes no free block" : PastTheEnd;
}

function EntryWords(dump, position, state) {
  const roles = StateRoles();
  if (state === roles.header) {
    const entry = dump.HeaderEntry(position / dump.blocksPerUnit, 0);
    return entry === null ? "none: the dump ends inside it" : `${Hex8(entry)} (entry 0)`;
  }
  return state === roles.absent ? PastTheEnd : Hex8(dump.Entries()[position]);
}

function BytesWords(dump, position) {
  const bytes = dump.BlockLength(position), size = dump.blockSize;
  if (bytes === size || bytes === 0) return Counted(bytes, 4);
  return `${Hex4(bytes)} of ${Hex4(size)} (${bytes} of ${size}): the dump ends inside it`;
}

function Facts(dump, position, state) {
  const per = dump.blocksPerUnit;
  return [
    ["Dump", `${SlotNames[dump.slot]}: ${dump.name}`],
    ["Offset", Hex8(dump.Offset(position))],
    ["Unit", Hex8(dump.Offset(position - (position % per)))],
    ["Block", Counted(position % per, 2)],
    ["Entry", EntryWords(dump, position, state)],
    ["Number", States()[state].carriesNumber ? Hex4(dump.Numbers()[position]) : "none"],
    ["State", StateWords(dump, position, state)],
    ["Bytes", BytesWords(dump, position)],
    ["Split file", SplitFileWords(dump, position, state)],
  ];
}

// One side of the bytes shown: a block of `slot`'s dump at `position`,
// { name, slot, title, offset, length, bytes, changed, edited, editable }:
// A's as edited, which may be typed over.
function Side(state, slot, position, title, changed = []) {
  const dump = state.dumps[slot];
  const offset = dump.Offset(position), length = dump.BlockLength(position);
  const side = { name: SlotNames[slot], slot, title, offset, length, changed, edited: [], editable: slot === 0 };
  if (slot !== 0) return { ...side, bytes: dump.Bytes(offset, length).slice() };
  return { ...side, bytes: EditedBlock(offset, length), edited: EditedRanges(offset) };
}

// The tree's file of a difference, beside its block: its bytes once read.
function FileSide(state, { entry, path }, changed) {
  const bytes = state.treeFile?.entry === entry ? state.treeFile.bytes : new Uint8Array(0);
  return { name: `B ${path}`, slot: null, title: `B: ${path}`, offset: null, length: bytes.length, bytes, changed,
    edited: [], editable: false };
}

// The reads of the block at `position` side by side, as the vote found
// them: each read's outvoted bytes marked, and the bytes without a
// majority in all of them.
function ReadSides(state, position, block) {
  const dump = state.dumps[0], offset = dump.Offset(position), length = dump.BlockLength(position);
  return state.vote.names.map((name, k) => ({ name: `read ${k + 1}`, slot: null, title: `Read ${k + 1}: ${name}`, offset,
    length, bytes: ReadBytes(k, offset, length).slice(), changed: block.outvoted[k] ?? [], unsure: block.noMajority,
    edited: [], editable: false }));
}

// What the bytes view shows for the state: { heading, sides }.
function Shown(state) {
  const { slot, position } = state.selection;
  const dump = state.dumps[slot];
  if (state.copy !== null) {
    const before = state.history.Position(state.copy - 1);
    const { summary, ranges } = state.history.Changed(state.copy);
    return { heading: `Copy ${Hex8(dump.Offset(position))} beside the one before: ${summary ? `${summary} differ` : "the same bytes"}`,
      sides: [Side(state, slot, before, `Before: ${Hex8(dump.Offset(before))}`, ranges),
        Side(state, slot, position, `This: ${Hex8(dump.Offset(position))}`, ranges)] };
  }
  const difference = state.chosen === null ? null : state.differences[state.chosen];
  if (difference?.kind === "changed" && state.tree) {
    return { heading: difference.line, sides: [Side(state, 0, position, `A: ${Hex8(dump.Offset(position))}`, difference.ranges),
      FileSide(state, difference.sides[1], difference.ranges)] };
  }
  if (difference?.kind === "changed") {
    return { heading: difference.line,
      sides: [0, 1].map((side) => Side(state, side, difference.sides[side].position,
        `${SlotNames[side]}: ${Hex8(difference.sides[side].offset)}`, difference.ranges)) };
  }
  const voted = !difference && slot === 0 ? state.vote?.byBlock.get(dump.Offset(position)) : null;
  if (voted) return { heading: `The reads side by side: ${voted.lines.join("; ")}`, sides: ReadSides(state, position, voted) };
  return { heading: difference ? difference.line : `Bytes of the block at ${Hex8(dump.Offset(position))}`,
    sides: [Side(state, slot, position, "")] };
}

export class tBlockPane {
  // `actions` has MoveCursor(side, at, extend, column), Type(key) (true
  // where the key types), ChooseCopy(k), SelectCopy(k), Select(position)
  // (a block of the selection's dump) and Copy(how).
  constructor(actions) {
    this.actions = actions;
    this.hex = new tHexView(Find("#hex"), {
      MoveCursor: actions.MoveCursor, Copy: () => actions.Copy("hex"), Step: (by) => this.StepChange(by), Type: actions.Type,
    });
    this.history = new tHistoryList(Find("#history"), { ChooseCopy: actions.ChooseCopy, SelectCopy: actions.SelectCopy });
    this.header = new tHeaderTable(Find("#header-table"), actions.Select);
    this.shown = null;
    Find("#previous-change").addEventListener("click", () => this.StepChange(-1));
    Find("#next-change").addEventListener("click", () => this.StepChange(1));
  }

  // The selected block of `state`, with everything the pane says of it;
  // or the tree's file chosen that no block holds.
  Show(state) {
    if (!state.selection) return state.chosen !== null && state.tree ? this.ShowFile(state) : this.Clear();
    const { slot, position } = state.selection;
    const dump = state.dumps[slot];
    const kind = dump.States()[position];
    this.Fill(Shown(state), state);
    this.ShowFacts(Facts(dump, position, kind));
    const name = dump.OwnFileName(position);
    const save = Find("#save");
    save.hidden = !name;
    if (name) save.textContent = `Save as ${name}`;
    const selected = state.history?.CopyAt(position) ?? null;
    this.history.Show(state.history, selected, state.copy);
    this.header.Show(dump, position, kind === StateRoles().header);
    this.ShowCursor(state);
  }

  // A tree's file that A's split has no file of, alone.
  ShowFile(state) {
    const difference = state.differences[state.chosen], { path, length } = difference.sides[1];
    this.Fill({ heading: difference.line, sides: [FileSide(state, difference.sides[1], [])] }, state);
    this.ShowFacts([["File", path], ["Bytes", Counted(length, 4)], ["Split file", "none: the dump's split has no file of this name"]]);
    Find("#save").hidden = true;
    this.history.Hide();
    this.header.Show(null, 0, false);
    this.ShowCursor(state);
  }

  Fill(shown, state) {
    this.shown = shown;
    Find("#pane .empty").hidden = true;
    Find("#block").hidden = false;
    Find("#bytes-heading").textContent = shown.heading;
    Find("#changes").hidden = !shown.sides.some((side) => side.changed.length || side.edited.length || side.unsure?.length);
    Find("#bytes").classList.toggle("empty-block", shown.sides.every((side) => side.length === 0));
    this.hex.Show(shown.sides, state.cursor);
  }

  ShowFacts(facts) {
    Find("#facts").replaceChildren(...facts.flatMap(([term, value]) => [Make("dt", term), Make("dd", value)]));
  }

  Clear() {
    this.shown = null;
    Find("#pane .empty").hidden = false;
    Find("#block").hidden = true;
    this.history.Hide();
  }

  // The cursor, what the bytes at it read as, and the selection's extent.
  ShowCursor(state) {
    if (!this.shown || !state.cursor) return;
    this.hex.SetCursor(state.cursor);
    const { side, anchor, at } = state.cursor;
    const shown = this.shown.sides[side];
    const first = Math.min(anchor, at), last = Math.max(anchor, at);
    const At = (byte) => (shown.offset === null ? `byte ${Hex4(byte)}` : Hex8(shown.offset + byte));
    const where = shown.offset === null ? `${shown.name}, byte ${Hex4(at)}` : `${shown.name} ${Hex8(shown.offset + at)}, byte ${Hex4(at)} of the block`;
    Find("#cursor").textContent = shown.length === 0 ? "The block has no bytes in the dump." : last > first
      ? `Cursor ${where}; ${Counted(last - first + 1)} bytes selected, ${At(first)}-${At(last)}`
      : `Cursor ${where}`;
    const rows = Inspect(shown.bytes.subarray(at));
    Find("#inspector tbody").replaceChildren(...rows.map(({ label, value }) => {
      const row = Make("tr");
      row.append(Make("th", label, { scope: "row" }), Make("td", value));
      return row;
    }));
  }

  // The side the cursor is on, as shown (see Side).
  CursorSide(state) { return this.shown?.sides[state.cursor.side] ?? null; }

  // The bytes the cursor selects: { side, offset (null in a file),
  // bytes }.
  Selected(state) {
    const { anchor, at } = state.cursor, side = this.CursorSide(state);
    const first = Math.min(anchor, at), last = Math.max(anchor, at);
    return { side, offset: side.offset === null ? null : side.offset + first, bytes: side.bytes.subarray(first, last + 1) };
  }

  // Moves the cursor to the next (or previous) marked byte.
  StepChange(by) {
    const at = this.hex.ChangedByte(by);
    if (at !== null) this.actions.MoveCursor(this.hex.cursor.side, at, false);
  }

  // The cursor's byte in view, within the pane and the bytes' own frame.
  Reveal() {
    const cell = this.hex.CursorCell() ?? Find("#bytes");
    cell.scrollIntoView({ block: "nearest", inline: "nearest" });
  }

  FocusBytes() { this.hex.element.focus({ preventScroll: true }); }
  FocusHistory() { this.history.Focus(); }
}
