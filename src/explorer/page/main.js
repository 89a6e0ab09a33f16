// The explorer page: one or two dumps opened from the person's files, their
// maps, the selected block in the side pane, the differences between two,
// and the selection kept in the page's address. Every fact comes from the
// model; what goes wrong is said on the page, never thrown.

import { ModelStopped, StartModel } from "./model.js";
import { OpenDump, Refusal, SlotNames, States, Summary } from "./dumps.js";
import { MapView, ZoomLevels } from "./map_view.js";
import { BlockBytes, ClearPane, ShowBlock, ShowCopies } from "./block_pane.js";
import { Compare, HideDifferences, Marks, MarkChosen, ShowDifferences } from "./differences.js";
import { KeepInAddress, ParseFragment } from "./fragment.js";
import { Hex4, Hex8, ParseHex } from "./words.js";

const $ = (selector) => document.querySelector(selector);

const dumps = [null, null];
let views = [];
let selection = null;  // { slot, position }
let differences = [];
let chosen = -1;  // the difference shown, or -1
let zoom = 2;
let wanted = ParseFragment(location.hash);  // a selection the address names, until its dump comes
let work = Promise.resolve();  // opening files, one after the other
let opened = 0;  // files whose opening has ended, well or not, and been told

// Says `text` on the page, in place of what it said before ("" clears).
function Say(text) {
  const messages = $("#messages");
  messages.replaceChildren();
  if (text) messages.append(Object.assign(document.createElement("p"), { textContent: text }));
}

function Status(text) { $("#status").textContent = text; }

// Runs `action`; whatever goes wrong is said on the page.
async function Guarded(action) {
  try {
    await action();
  } catch (error) {
    await Failed(error);
  }
}

async function Failed(error) {
  if (error instanceof Refusal) return Say(error.message);
  if (!(error instanceof ModelStopped)) return Say(`The page failed: ${error?.message ?? error}`);
  Say(`The model stopped (${error.message}); the dumps are closed. Open them again, one at a time ` +
    "or smaller ones, to go on.");
  for (const slot of [0, 1]) Close(slot);
  await StartModel();
}

function Close(slot) {
  dumps[slot] = null;
  views[slot].show(null);
  if (selection?.slot === slot) {
    selection = null;
    ClearPane();
  }
  Recompare();
}

// Opens `file` as dump `slot` (0 A, 1 B).
function Open(slot, file) {
  performance.mark("quarnix3 chosen");
  work = work.then(() => Guarded(async () => {
    $("#main").setAttribute("aria-busy", "true");
    Status(`Reading ${file.name}\u2026`);
    Say("");
    try {
      Close(slot);
      const dump = await OpenDump(slot, file, dumps[1 - slot]);
      dumps[slot] = dump;
      views[slot].show(dump);
      $(`#map-${"ab"[slot]} figcaption`).textContent = `${SlotNames[slot]}: ${dump.name}: ${Summary(dump)}`;
      Recompare();
      performance.measure("quarnix3 dump shown", "quarnix3 chosen");
      Status(`${file.name} opened as dump ${SlotNames[slot]}.`);
      ApplyWanted();
    } catch (error) {
      Status("");
      throw error;
    } finally {
      $("#main").setAttribute("aria-busy", "false");
    }
  })).then(() => {
    document.body.dataset.opened = String(++opened);
  });
  return work;
}

// With both dumps open, their differences, listed and marked.
function Recompare() {
  differences = [];
  chosen = -1;
  if (dumps[0] && dumps[1]) {
    differences = Compare(dumps[0], dumps[1]);
    views[0].setMarks(Marks(differences, dumps[0], "a"));
    views[1].setMarks(Marks(differences, dumps[1], "b"));
    ShowDifferences(differences, (k) => Guarded(() => Choose(k)));
  } else {
    for (const view of views) if (view.dump) view.setMarks(null);
    HideDifferences();
  }
}

// Selects the block the address names, once its dump is open.
function ApplyWanted() {
  if (!wanted || !dumps[wanted.slot]) return;
  const { slot, offset } = wanted;
  wanted = null;
  const position = dumps[slot].positionAt(offset);
  if (position === null) return Say(`Offset ${Hex8(offset)} is past the end of ${dumps[slot].name}.`);
  Select(slot, position);
}

function Select(slot, position, keepDifference = false) {
  selection = { slot, position };
  views[slot].setSelected(position);
  views[slot].reveal(position);
  if (!keepDifference) {
    views[1 - slot].setSelected(null);
    chosen = differences.findIndex((difference) => difference["ab"[slot]]?.position === position);
    MarkChosen(chosen);
  }
  ShowBlock(dumps[slot], position);
  if (chosen >= 0) ShowDifferenceBytes(differences[chosen]);
  KeepInAddress(slot, dumps[slot].offset(position));
}

// Difference `k`: its block selected on each map that has it, and both
// sides' bytes with the changed ones marked.
function Choose(k) {
  if (k < 0 || k >= differences.length) return;
  chosen = k;
  MarkChosen(k);
  const difference = differences[k];
  views[0].setSelected(difference.a?.position ?? null);
  views[1].setSelected(difference.b?.position ?? null);
  if (difference.b) views[1].reveal(difference.b.position);
  const slot = difference.a ? 0 : 1;
  Select(slot, difference["ab"[slot]].position, true);
}

function ShowDifferenceBytes(difference) {
  const sides = [];
  for (const [slot, place] of [[0, difference.a], [1, difference.b]]) {
    if (!place) continue;
    sides.push({ title: `${SlotNames[slot]}: ${difference.name} at ${Hex8(place.offset)}`, bytes: dumps[slot].bytes(place.offset, place.length) });
  }
  ShowCopies(difference.line, sides, difference.ranges, difference.ranges[0]?.[0] ?? 0);
}

// The dump that the go-to forms and the save act on: the selection's.
function ActiveSlot() { return selection?.slot ?? (dumps[0] ? 0 : dumps[1] ? 1 : null); }

function GoToNumber(text) {
  const slot = ActiveSlot();
  if (slot === null) return Say("Open a dump first.");
  const number = ParseHex(text, 4);
  if (number === null) return Say(`"${text}" is not a block number: give up to 4 hex digits, as 01A7.`);
  const offset = dumps[slot].keptOffset(number);
  if (offset === null) return Say(`No block of ${dumps[slot].name} has number ${Hex4(number)}.`);
  Say("");
  Select(slot, dumps[slot].positionAt(offset));
}

function GoToOffset(text) {
  const slot = ActiveSlot();
  if (slot === null) return Say("Open a dump first.");
  const offset = ParseHex(text, 8);
  if (offset === null) return Say(`"${text}" is not an offset: give up to 8 hex digits, as 00040800.`);
  const position = dumps[slot].positionAt(offset);
  if (position === null) return Say(`Offset ${Hex8(offset)} is past the end of ${dumps[slot].name}.`);
  Say("");
  Select(slot, position);
}

// Saves the selected block's bytes under the name the programs give them.
function Save() {
  if (!selection) return;
  const dump = dumps[selection.slot];
  const name = dump.ownFileName(selection.position);
  if (!name) return;
  const url = URL.createObjectURL(new Blob([BlockBytes(dump, selection.position).slice()], { type: "application/octet-stream" }));
  const link = Object.assign(document.createElement("a"), { href: url, download: name });
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function SetZoom(level) {
  zoom = Math.min(ZoomLevels.length - 1, Math.max(0, level));
  for (const view of views) view.setZoom(ZoomLevels[zoom]);
  $("#zoom-level").textContent = `${ZoomLevels[zoom].width} px a block`;
  if (selection) views[selection.slot].reveal(selection.position);
}

function Hover(slot, position, x, y) {
  const tooltip = $("#tooltip");
  if (position === null || !dumps[slot]) {
    tooltip.hidden = true;
    return;
  }
  tooltip.textContent = HoverText(dumps[slot], position);
  tooltip.style.left = `${Math.min(x + 14, window.innerWidth - tooltip.offsetWidth - 4)}px`;
  tooltip.style.top = `${y + 16}px`;
  tooltip.hidden = false;
}

// "00040800: kept, entry 00000010, number 0010".
function HoverText(dump, position) {
  const state = States()[dump.states()[position]].name;
  let text = `${Hex8(dump.offset(position))}: ${state}`;
  if (state === "kept" || state === "superseded" || state === "free")
    text += `, entry ${Hex8(dump.entries()[position])}, number ${Hex4(dump.numbers()[position])}`;
  return text;
}

function ShowLegend() {
  const legend = $("#legend");
  const entry = (swatch, words) => {
    const item = document.createElement("li");
    item.append(swatch, words);
    legend.append(item);
  };
  for (const state of States()) {
    const swatch = Object.assign(document.createElement("span"), { className: "swatch" });
    swatch.style.background = state.colour;
    entry(swatch, state.name);
  }
  const drawn = (draw, words) => {
    const canvas = Object.assign(document.createElement("canvas"), { width: 18, height: 16 });
    draw(canvas.getContext("2d"));
    entry(canvas, words);
  };
  drawn((c) => { c.strokeStyle = "#000000"; c.strokeRect(1.5, 1.5, 15, 13); c.strokeStyle = "#FFFFFF"; c.strokeRect(2.5, 2.5, 13, 11); },
    "cut: part of it in the dump");
  drawn((c) => { c.fillStyle = "#000000"; c.fillRect(2, 6, 14, 4); }, "mark below: changed");
  drawn((c) => { c.fillStyle = "#000000"; c.fillRect(2, 6, 14, 1); c.fillRect(2, 9, 14, 1); }, "mark below: only in this dump");
}

function OnKey(event) {
  const typing = event.target.closest?.("input, textarea, select");
  if (typing || event.ctrlKey || event.altKey || event.metaKey) return;
  const actions = {
    n: () => Choose(chosen < 0 ? 0 : Math.min(differences.length - 1, chosen + 1)),
    p: () => Choose(chosen < 0 ? 0 : Math.max(0, chosen - 1)),
    "+": () => SetZoom(zoom + 1), "=": () => SetZoom(zoom + 1), "-": () => SetZoom(zoom - 1),
  };
  if (!(event.key in actions)) return;
  event.preventDefault();
  Guarded(actions[event.key]);
}

// Drop one dump to open it as A (on B's map, as B), or two to compare.
function OnDrop(event) {
  event.preventDefault();
  document.body.classList.remove("dragging");
  const files = [...(event.dataTransfer?.files ?? [])];
  if (files.length === 0) return;
  if (files.length > 2) Say(`${files.length} files dropped: the first two are opened, as A and B.`);
  if (files.length >= 2) {
    Open(0, files[0]);
    Open(1, files[1]);
  } else {
    Open(event.target.closest?.("#map-b") ? 1 : 0, files[0]);
  }
}

function Listen() {
  for (const [slot, id] of [[0, "#file-a"], [1, "#file-b"]]) {
    $(id).addEventListener("change", (event) => {
      const file = event.target.files[0];
      event.target.value = "";
      if (file) Open(slot, file);
    });
  }
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", OnDrop);
  document.addEventListener("keydown", OnKey);
  $("#go-number").addEventListener("submit", (event) => {
    event.preventDefault();
    Guarded(() => GoToNumber($("#number").value));
  });
  $("#go-offset").addEventListener("submit", (event) => {
    event.preventDefault();
    Guarded(() => GoToOffset($("#offset").value));
  });
  $("#save").addEventListener("click", () => Guarded(Save));
  $("#zoom-in").addEventListener("click", () => Guarded(() => SetZoom(zoom + 1)));
  $("#zoom-out").addEventListener("click", () => Guarded(() => SetZoom(zoom - 1)));
  window.addEventListener("hashchange", () => Guarded(() => {
    wanted = ParseFragment(location.hash);
    ApplyWanted();
  }));
  // Nothing is left to reach the console: what escapes is said on the page.
  window.addEventListener("error", (event) => {
    event.preventDefault();
    Say(`The page failed: ${event.message}`);
  });
  window.addEventListener("unhandledrejection", (event) => {
    event.preventDefault();
    Failed(event.reason);
  });
}

async function Start() {
  await StartModel();
  views = [0, 1].map((slot) => new MapView($(`#map-${"ab"[slot]}`), {
    select: (position) => Guarded(() => Select(slot, position)),
    hover: (position, x, y) => Hover(slot, position, x, y),
  }));
  ShowLegend();
  SetZoom(zoom);
  Listen();
  document.body.dataset.ready = "true";
}

Guarded(Start);
