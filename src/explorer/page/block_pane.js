// The side pane: what the model says of the selected block, in words; its
// bytes; a header's entries; a recurring number's copies with what changed
// from each to the next; and two copies' bytes side by side.

import { Call, RangesAt, TextOf } from "./model.js";
import { SlotNames, States } from "./dumps.js";
import { ShowHex, ScrollHexTo } from "./hex_view.js";
import { Hex4, Hex8 } from "./words.js";

const $ = (selector) => document.querySelector(selector);

function Element(tag, text, attributes = {}) {
  const element = document.createElement(tag);
  if (text !== undefined) element.textContent = text;
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  return element;
}

// The state of a position in words: the model's name first.
function StateWords(dump, position, state) {
  const number = Hex4(dump.numbers()[position]);
  switch (state) {
    case "header": return "header: block 0 of its unit, whose entries number the unit's blocks";
    case "kept": return `kept: the last block of number ${number}, which the split's file holds`;
    case "superseded": return `superseded: a later block of number ${number} takes its place in the split`;
    case "free": return dump.erased(position) ? "free: erased, every byte FF" : "free: holding data";
    default: return "absent: past the end of the dump";
  }
}

// The split's file of the position, or why it has none.
function SplitFileWords(dump, position, state) {
  if (state === "header" || state === "kept") return dump.ownFileName(position);
  if (state === "superseded") {
    const number = dump.numbers()[position];
    return `none: file ${Hex4(number)} holds the block at ${Hex8(dump.keptOffset(number))}`;
  }
  if (state === "free") return "none: the split writes no free block";
  return "none: past the end of the dump";
}

function EntryWords(dump, position, state) {
  const per = dump.blocksPerUnit;
  if (state === "header") {
    const entry = dump.headerEntry(position / per, 0);
    return entry < 0 ? "none: the dump ends inside it" : `${Hex8(entry)} (entry 0)`;
  }
  return state === "absent" ? "none: past the end of the dump" : Hex8(dump.entries()[position]);
}

function Facts(dump, position) {
  const state = States()[dump.states()[position]].name;
  const bytes = dump.blockBytes(position), per = dump.blocksPerUnit;
  const numbered = state === "kept" || state === "superseded" || state === "free";
  return [
    ["Dump", `${SlotNames[dump.slot]}: ${dump.name}`],
    ["Offset", Hex8(dump.offset(position))],
    ["Unit", Hex8(dump.offset(position - (position % per)))],
    ["Block", String(position % per)],
    ["Entry", EntryWords(dump, position, state)],
    ["Number", numbered ? Hex4(dump.numbers()[position]) : "none"],
    ["State", StateWords(dump, position, state)],
    ["Bytes", bytes === dump.blockSize || bytes === 0 ? String(bytes) : `${bytes} of ${dump.blockSize}: the dump ends inside it`],
    ["Split file", SplitFileWords(dump, position, state)],
  ];
}

// Shows the block at `position` of `dump`, and names the save button after
// the block's own file.
export function ShowBlock(dump, position) {
  $("#pane .empty").hidden = true;
  const facts = $("#facts");
  facts.replaceChildren();
  for (const [term, value] of Facts(dump, position)) facts.append(Element("dt", term), Element("dd", value));
  const name = dump.ownFileName(position);
  const save = $("#save");
  save.hidden = !name;
  if (name) save.textContent = `Save as ${name}`;
  const state = States()[dump.states()[position]].name;
  ShowHistory(dump, position, state);
  ShowHeaderTable(dump, position, state);
  $("#copies").hidden = true;
  const bytes = BlockBytes(dump, position);
  $("#hex").hidden = bytes.length === 0;
  ShowHex($("#hex pre"), bytes);
}

export function BlockBytes(dump, position) {
  return dump.bytes(dump.offset(position), dump.blockBytes(position));
}

export function ClearPane() {
  $("#pane .empty").hidden = false;
  $("#facts").replaceChildren();
  for (const id of ["#save", "#history", "#copies", "#header-table", "#hex"]) $(id).hidden = true;
}

// A recurring number's copies in image order, each with the ranges where
// it differs from the one before, as buttons that show both copies.
function ShowHistory(dump, position, state) {
  const section = $("#history");
  const count = state === "kept" || state === "superseded" ? Call("qx_history", dump.slot, dump.numbers()[position]) : 0;
  section.hidden = count < 2;
  if (count < 2) return;
  const number = Hex4(dump.numbers()[position]);
  const list = Element("ol");
  let before = null;
  for (let k = 0; k < count; ++k) {
    const copy = Call("qx_history_position", k);
    const item = Element("li", `${Hex8(dump.offset(copy))}${k + 1 === count ? " (kept)" : ""}: `);
    if (copy === position) item.setAttribute("aria-current", "true");
    const ranges = RangesAt(Call("qx_history_changed", k), Call("qx_history_changed_count", k));
    if (k === 0) item.append("the first copy");
    else if (ranges.length === 0) item.append("the same bytes as the copy before");
    else AppendRangeButtons(item, TextOf("qx_history_changed_text", k), ranges, dump, before, copy);
    list.append(item);
    before = copy;
  }
  section.replaceChildren(Element("h3", `Number ${number}: ${count} copies in the dump`), list);
}

// "bytes 0010-003F, 0200-0203", each range a button.
function AppendRangeButtons(item, text, ranges, dump, before, copy) {
  item.append("bytes ");
  text.split(", ").forEach((words, k) => {
    if (k) item.append(", ");
    const button = Element("button", words, { type: "button" });
    button.addEventListener("click", () => ShowCopies(
      `Copies at ${Hex8(dump.offset(before))} and ${Hex8(dump.offset(copy))}`,
      [{ title: Hex8(dump.offset(before)), bytes: BlockBytes(dump, before) },
        { title: Hex8(dump.offset(copy)), bytes: BlockBytes(dump, copy) }],
      ranges, ranges[k][0]));
    item.append(button);
  });
}

// Two copies' (or one file's) bytes side by side, `ranges` marked, scrolled
// to offset `at`.
export function ShowCopies(heading, sides, ranges, at) {
  const section = $("#copies");
  const panes = Element("div", undefined, { class: "copies" });
  sides.forEach((side, k) => {
    const pre = Element("pre", undefined, { class: "hex", tabindex: "0" });
    ShowHex(pre, side.bytes, ranges);
    panes.append(Element("div", undefined, { class: `copy-${"ab"[k]}` }));
    panes.lastChild.append(Element("h4", side.title), pre);
  });
  section.replaceChildren(Element("h3", heading), panes);
  section.hidden = false;
  for (const pre of section.querySelectorAll("pre")) ScrollHexTo(pre, at);
}

// A header's 256 entries as read, with the number and state of the block
// each names.
function ShowHeaderTable(dump, position, state) {
  const section = $("#header-table");
  section.hidden = state !== "header";
  if (state !== "header") return;
  const unit = position / dump.blocksPerUnit;
  const states = dump.states(), numbers = dump.numbers(), palette = States();
  const body = Element("tbody");
  for (let index = 0; index < dump.blocksPerUnit; ++index) {
    const entry = dump.headerEntry(unit, index);
    const blockState = palette[states[position + index]].name;
    const numbered = blockState !== "header" && blockState !== "absent";
    const row = Element("tr");
    row.append(Element("th", String(index), { scope: "row" }), Element("td", entry < 0 ? "not in the dump" : Hex8(entry)),
      Element("td", numbered ? Hex4(numbers[position + index]) : "none"), Element("td", blockState));
    body.append(row);
  }
  const head = Element("thead");
  head.append(Element("tr"));
  for (const name of ["Entry", "As read", "Number", "Block"]) head.firstChild.append(Element("th", name, { scope: "col" }));
  const table = Element("table");
  table.append(head, body);
  const frame = Element("div", undefined, { class: "table", tabindex: "0" });
  frame.append(table);
  section.replaceChildren(Element("h3", `Header of unit ${Hex8(dump.offset(position))}: its ${dump.blocksPerUnit} entries`), frame);
}
