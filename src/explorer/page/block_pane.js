// The side pane: the selected block's bytes near its top (or two copies
// side by side: a changed file's in A and B, or a copy of a number beside
// the copy before), the byte cursor and the data inspector at it, the
// copy buttons; then what the model says of the block in words, its save
// button, its number's copies, and a header's entries.

import { Inspect, StateRoles, States } from "./model.js";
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

// One side of the bytes shown: a block of `slot`'s dump at `position`.
function Side(state, slot, position, title) {
  const dump = state.dumps[slot];
  const offset = dump.Offset(position), length = dump.BlockLength(position);
  return { slot, position, title, offset, length, bytes: dump.Bytes(offset, length) };
}

// What the bytes view shows for the state: { heading, sides, ranges }.
function Shown(state) {
  const { slot, position } = state.selection;
  const dump = state.dumps[slot];
  if (state.copy !== null) {
    const before = state.history.Position(state.copy - 1);
    const { summary, ranges } = state.history.Changed(state.copy);
    return { heading: `Copy ${Hex8(dump.Offset(position))} beside the one before: ${summary ? `${summary} differ` : "the same bytes"}`,
      sides: [Side(state, slot, before, `Before: ${Hex8(dump.Offset(before))}`), Side(state, slot, position, `This: ${Hex8(dump.Offset(position))}`)],
      ranges };
  }
  const difference = state.chosen === null ? null : state.differences[state.chosen];
  if (difference?.kind === "changed") {
    return { heading: difference.line, ranges: difference.ranges,
      sides: [0, 1].map((side) => Side(state, side, difference.sides[side].position,
        `${SlotNames[side]}: ${Hex8(difference.sides[side].offset)}`)) };
  }
  return { heading: difference ? difference.line : `Bytes of the block at ${Hex8(dump.Offset(position))}`,
    sides: [Side(state, slot, position, "")], ranges: [] };
}

export class tBlockPane {
  // `actions` has MoveCursor(side, at, extend), ChooseCopy(k),
  // SelectCopy(k), Select(position) (a block of the selection's dump),
  // Copy(how) and Save().
  constructor(actions) {
    this.actions = actions;
    this.hex = new tHexView(Find("#hex"), {
      MoveCursor: actions.MoveCursor, Copy: () => actions.Copy("hex"), Step: (by) => this.StepChange(by),
    });
    this.history = new tHistoryList(Find("#history"), { ChooseCopy: actions.ChooseCopy, SelectCopy: actions.SelectCopy });
    this.header = new tHeaderTable(Find("#header-table"), actions.Select);
    this.shown = null;
    Find("#previous-change").addEventListener("click", () => this.StepChange(-1));
    Find("#next-change").addEventListener("click", () => this.StepChange(1));
  }

  // The selected block of `state`, with everything the pane says of it.
  Show(state) {
    if (!state.selection) return this.Clear();
    const { slot, position } = state.selection;
    const dump = state.dumps[slot];
    const kind = dump.States()[position];
    Find("#pane .empty").hidden = true;
    Find("#block").hidden = false;
    this.shown = Shown(state);
    Find("#bytes-heading").textContent = this.shown.heading;
    Find("#changes").hidden = this.shown.sides.length < 2;
    Find("#bytes").classList.toggle("empty-block", this.shown.sides.every((side) => side.length === 0));
    this.hex.Show(this.shown.sides, this.shown.ranges, state.cursor);
    const facts = Find("#facts");
    facts.replaceChildren();
    for (const [term, value] of Facts(dump, position, kind)) facts.append(Make("dt", term), Make("dd", value));
    const name = dump.OwnFileName(position);
    const save = Find("#save");
    save.hidden = !name;
    if (name) save.textContent = `Save as ${name}`;
    const selected = state.history?.CopyAt(position) ?? null;
    this.history.Show(state.history, selected, state.copy);
    this.header.Show(dump, position, kind === StateRoles().header);
    this.ShowCursor(state);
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
    const where = `${SlotNames[shown.slot]} ${Hex8(shown.offset + at)}, byte ${Hex4(at)} of the block`;
    Find("#cursor").textContent = shown.length === 0 ? "The block has no bytes in the dump." : last > first
      ? `Cursor ${where}; ${Counted(last - first + 1)} bytes selected, ${Hex8(shown.offset + first)}-${Hex8(shown.offset + last)}`
      : `Cursor ${where}`;
    const rows = Inspect(shown.slot, shown.offset + at, shown.offset + shown.length);
    Find("#inspector tbody").replaceChildren(...rows.map(({ label, value }) => {
      const row = Make("tr");
      row.append(Make("th", label, { scope: "row" }), Make("td", value));
      return row;
    }));
  }

  // The bytes the cursor selects: { slot, offset, length }.
  Selected(state) {
    const { side, anchor, at } = state.cursor;
    const shown = this.shown.sides[side];
    return { slot: shown.slot, offset: shown.offset + Math.min(anchor, at), length: Math.abs(at - anchor) + 1 };
  }

  // Moves the cursor to the next (or previous) changed byte.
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
