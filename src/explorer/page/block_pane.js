// The side pane: what the model says of the selected block, in words; its
// bytes; a header's entries; a recurring number's copies with what changed
// from each to the next; and two copies' bytes side by side.

import { StateRoles, States } from "./model.js";
import { SlotNames } from "./dumps.js";
import { Find, Make } from "./dom.js";
import { tHistoryList } from "./history_list.js";
import { ShowHex, ScrollHexTo } from "./hex_view.js";
import { Hex4, Hex8 } from "./words.js";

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

function Facts(dump, position, state) {
  const bytes = dump.BlockLength(position), per = dump.blocksPerUnit;
  return [
    ["Dump", `${SlotNames[dump.slot]}: ${dump.name}`],
    ["Offset", Hex8(dump.Offset(position))],
    ["Unit", Hex8(dump.Offset(position - (position % per)))],
    ["Block", String(position % per)],
    ["Entry", EntryWords(dump, position, state)],
    ["Number", States()[state].carriesNumber ? Hex4(dump.Numbers()[position]) : "none"],
    ["State", StateWords(dump, position, state)],
    ["Bytes", bytes === dump.blockSize || bytes === 0 ? String(bytes) : `${bytes} of ${dump.blockSize}: the dump ends inside it`],
    ["Split file", SplitFileWords(dump, position, state)],
  ];
}

// Two copies of a number side by side, the ranges where they differ
// marked, scrolled to the `k`th.
function ShowPair(dump, before, copy, ranges, k) {
  const Side = (position) => ({ title: Hex8(dump.Offset(position)), bytes: dump.BlockBytes(position) });
  ShowCopies(`Copies at ${Hex8(dump.Offset(before))} and ${Hex8(dump.Offset(copy))}`, [Side(before), Side(copy)],
    ranges, ranges[k][0]);
}

const history = new tHistoryList(Find("#history"), ShowPair);

// Shows the block at `position` of `dump` (a tDump), and names the save
// button after the block's own file.
export function ShowBlock(dump, position) {
  Find("#pane .empty").hidden = true;
  const state = dump.States()[position];
  const facts = Find("#facts");
  facts.replaceChildren();
  for (const [term, value] of Facts(dump, position, state)) facts.append(Make("dt", term), Make("dd", value));
  const name = dump.OwnFileName(position);
  const save = Find("#save");
  save.hidden = !name;
  if (name) save.textContent = `Save as ${name}`;
  if (States()[state].carriesNumber) history.Show(dump, dump.History(dump.Numbers()[position]), position);
  else history.Hide();
  ShowHeaderTable(dump, position, state);
  Find("#copies").hidden = true;
  const bytes = dump.BlockBytes(position);
  Find("#hex").hidden = bytes.length === 0;
  ShowHex(Find("#hex pre"), bytes);
}

export function ClearPane() {
  Find("#pane .empty").hidden = false;
  Find("#facts").replaceChildren();
  history.Hide();
  for (const id of ["#save", "#copies", "#header-table", "#hex"]) Find(id).hidden = true;
}

// Two copies' (or one file's) bytes side by side, `ranges` marked, scrolled
// to offset `at`.
export function ShowCopies(heading, sides, ranges, at) {
  const section = Find("#copies");
  const panes = Make("div", undefined, { class: "copies" });
  sides.forEach((side, k) => {
    const pre = Make("pre", undefined, { class: "hex", tabindex: "0" });
    ShowHex(pre, side.bytes, ranges);
    const pane = Make("div", undefined, { class: `copy-${"ab"[k]}` });
    pane.append(Make("h4", side.title), pre);
    panes.append(pane);
  });
  section.replaceChildren(Make("h3", heading), panes);
  section.hidden = false;
  for (const pre of section.querySelectorAll("pre")) ScrollHexTo(pre, at);
}

// A header's 256 entries as read, with the number and state of the block
// each names.
function ShowHeaderTable(dump, position, state) {
  const section = Find("#header-table");
  section.hidden = state !== StateRoles().header;
  if (section.hidden) return;
  const unit = position / dump.blocksPerUnit;
  const states = dump.States(), numbers = dump.Numbers(), kinds = States();
  const body = Make("tbody");
  for (let index = 0; index < dump.blocksPerUnit; ++index) {
    const entry = dump.HeaderEntry(unit, index);
    const kind = kinds[states[position + index]];
    const row = Make("tr");
    row.append(Make("th", String(index), { scope: "row" }), Make("td", entry === null ? "not in the dump" : Hex8(entry)),
      Make("td", kind.carriesNumber ? Hex4(numbers[position + index]) : "none"), Make("td", kind.name));
    body.append(row);
  }
  const head = Make("thead");
  head.append(Make("tr"));
  for (const name of ["Entry", "As read", "Number", "Block"]) head.firstChild.append(Make("th", name, { scope: "col" }));
  const table = Make("table");
  table.append(head, body);
  const frame = Make("div", undefined, { class: "table", tabindex: "0" });
  frame.append(table);
  section.replaceChildren(Make("h3", `Header of unit ${Hex8(dump.Offset(position))}: its ${dump.blocksPerUnit} entries`), frame);
}
