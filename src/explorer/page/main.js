// The explorer page: one or two dumps opened from the person's files, their
// maps, the selected block in the side pane, the differences between two,
// and the selection kept in the page's address. What the page shows is the
// one tPageState; the person's actions become its transitions, and each
// change it tells is drawn here. Every fact comes from the model; what goes
// wrong is said on the page, never thrown.

import { StartModel, States, tModelStopped } from "./model.js";
import { OpenDump, SlotNames, tRefusal } from "./dumps.js";
import { tPageState } from "./state.js";
import { tMapView, ZoomLevels } from "./map_view.js";
import { ClearPane, ShowBlock, ShowCopies } from "./block_pane.js";
import { HideDifferences, MarkChosen, ShowDifferences } from "./difference_list.js";
import { KeepInAddress, ParseFragment } from "./fragment.js";
import { Find, Make } from "./dom.js";
import { Hex4, Hex8, ParseHex } from "./words.js";
import { Marks } from "./differences.js";

const state = new tPageState(ZoomLevels.length, 2);
const views = [];  // the maps of A and B, each a tMapView

// Says `text` on the page, in place of what it said before ("" clears).
function Say(text) {
  const messages = Find("#messages");
  messages.replaceChildren();
  if (text) messages.append(Make("p", text));
}

function SayStatus(text) { Find("#status").textContent = text; }

// Runs `action`; whatever goes wrong is said on the page.
async function Guarded(action) {
  try {
    await action();
  } catch (error) {
    await Failed(error);
  }
}

async function Failed(error) {
  if (error instanceof tRefusal) return Say(error.message);
  if (!(error instanceof tModelStopped)) return Say(`The page failed: ${error?.message ?? error}`);
  Say(`The model stopped (${error.message}); the dumps are closed. Open them again, one at a time ` +
    "or smaller ones, to go on.");
  for (const slot of [0, 1]) state.Close(slot);
  await StartModel();
}

// Runs `work` after the work queued before it: files are opened one after
// the other. Each that ends, well or not, is counted in the body's
// data-opened, which the page's tests wait on.
const Queue = (() => {
  let last = Promise.resolve();
  return (work) => (last = last.then(work).then(() => {
    document.body.dataset.opened = String(Number(document.body.dataset.opened ?? 0) + 1);
  }));
})();

// Opens `file` as dump `slot` (0 A, 1 B).
function Open(slot, file) {
  performance.mark("quarnix3 chosen");
  return Queue(() => Guarded(async () => {
    Find("#main").setAttribute("aria-busy", "true");
    SayStatus(`Reading ${file.name}\u2026`);
    Say("");
    try {
      state.Close(slot);
      state.Open(slot, await OpenDump(slot, file, state.dumps[1 - slot]));
      performance.measure("quarnix3 dump shown", "quarnix3 chosen");
      SayStatus(`${file.name} opened as dump ${SlotNames[slot]}.`);
      SelectWanted();
    } catch (error) {
      SayStatus("");
      throw error;
    } finally {
      Find("#main").setAttribute("aria-busy", "false");
    }
  }));
}

// Selects the block the address names, once its dump is open.
function SelectWanted() {
  const place = state.TakeWanted();
  if (place) SelectOffset(place.slot, place.offset);
}

function SelectOffset(slot, offset) {
  const dump = state.dumps[slot];
  const position = dump.PositionAt(offset);
  if (position === null) return Say(`Offset ${Hex8(offset)} is past the end of ${dump.name}.`);
  state.Select(slot, position);
}

function GoToNumber(text) {
  const slot = state.ActiveSlot();
  if (slot === null) return Say("Open a dump first.");
  const number = ParseHex(text, 4);
  if (number === null) return Say(`"${text}" is not a block number: give up to 4 hex digits, as 01A7.`);
  const dump = state.dumps[slot];
  const offset = dump.KeptOffset(number);
  if (offset === null) return Say(`No block of ${dump.name} has number ${Hex4(number)}.`);
  Say("");
  state.Select(slot, dump.PositionAt(offset));
}

function GoToOffset(text) {
  const slot = state.ActiveSlot();
  if (slot === null) return Say("Open a dump first.");
  const offset = ParseHex(text, 8);
  if (offset === null) return Say(`"${text}" is not an offset: give up to 8 hex digits, as 00040800.`);
  Say("");
  SelectOffset(slot, offset);
}

// Saves the selected block's bytes under the name the programs give them.
function Save() {
  if (!state.selection) return;
  const { slot, position } = state.selection;
  const dump = state.dumps[slot];
  const name = dump.OwnFileName(position);
  if (!name) return;
  const url = URL.createObjectURL(new Blob([dump.BlockBytes(position).slice()], { type: "application/octet-stream" }));
  Make("a", undefined, { href: url, download: name }).click();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Draws what `changed` names of the state.
function Draw(changed) {
  if (changed.has("dumps")) DrawDumps();
  if (changed.has("zoom")) DrawZoom();
  if (changed.has("selection") || changed.has("zoom")) DrawFrames();
  if (changed.has("selection")) DrawSelection();
}

// Each map with its dump, caption and marks; the list of differences.
function DrawDumps() {
  const compared = state.dumps[0] && state.dumps[1];
  views.forEach((view, slot) => {
    const dump = state.dumps[slot];
    if (view.dump !== dump) view.Show(dump);
    if (dump) {
      Find(`#map-${"ab"[slot]} figcaption`).textContent = `${SlotNames[slot]}: ${dump.name}: ${dump.Sentence()}`;
      view.SetMarks(compared ? Marks(state.differences, slot, dump.positions) : null);
    }
  });
  if (compared) ShowDifferences(state.differences, (k) => Guarded(() => state.Choose(k)));
  else HideDifferences();
}

function DrawZoom() {
  for (const view of views) view.SetZoom(ZoomLevels[state.zoom]);
  Find("#zoom-level").textContent = `${ZoomLevels[state.zoom].width} px a block`;
}

// The selected block framed and in view on its map, and the chosen
// difference's on both.
function DrawFrames() {
  views.forEach((view, slot) => {
    const position = state.SelectedOn(slot);
    view.SetSelected(position);
    if (position !== null) view.Reveal(position);
  });
}

// The selected block in the pane and in the address; the chosen
// difference in the list.
function DrawSelection() {
  MarkChosen(state.chosen);
  if (!state.selection) return ClearPane();
  const { slot, position } = state.selection;
  const dump = state.dumps[slot];
  ShowBlock(dump, position);
  if (state.chosen !== null) ShowDifferenceBytes(state.differences[state.chosen]);
  KeepInAddress(slot, dump.Offset(position));
}

// A difference's file on each side that has it, its changed bytes marked.
function ShowDifferenceBytes(difference) {
  const sides = [];
  difference.sides.forEach((side, slot) => {
    if (side) sides.push({ title: `${SlotNames[slot]}: ${difference.name} at ${Hex8(side.offset)}`,
      bytes: state.dumps[slot].Bytes(side.offset, side.length) });
  });
  ShowCopies(difference.line, sides, difference.ranges, difference.ranges[0]?.[0] ?? 0);
}

function Hover(slot, position, x, y) {
  const tooltip = Find("#tooltip");
  if (position === null || !state.dumps[slot]) {
    tooltip.hidden = true;
    return;
  }
  tooltip.textContent = HoverText(state.dumps[slot], position);
  tooltip.style.left = `${Math.min(x + 14, window.innerWidth - tooltip.offsetWidth - 4)}px`;
  tooltip.style.top = `${y + 16}px`;
  tooltip.hidden = false;
}

// "00040800: kept, entry 00000010, number 0010".
function HoverText(dump, position) {
  const kind = States()[dump.States()[position]];
  let text = `${Hex8(dump.Offset(position))}: ${kind.name}`;
  if (kind.carriesNumber) text += `, entry ${Hex8(dump.Entries()[position])}, number ${Hex4(dump.Numbers()[position])}`;
  return text;
}

function ShowLegend() {
  const legend = Find("#legend");
  const Entry = (swatch, words) => {
    const item = Make("li");
    item.append(swatch, words);
    legend.append(item);
  };
  for (const { name, colour } of States()) {
    const swatch = Make("span", undefined, { class: "swatch" });
    swatch.style.background = colour;
    Entry(swatch, name);
  }
  const Drawn = (draw, words) => {
    const canvas = Make("canvas", undefined, { width: 18, height: 16 });
    draw(canvas.getContext("2d"));
    Entry(canvas, words);
  };
  Drawn((c) => { c.strokeStyle = "#000000"; c.strokeRect(1.5, 1.5, 15, 13); c.strokeStyle = "#FFFFFF"; c.strokeRect(2.5, 2.5, 13, 11); },
    "cut: part of it in the dump");
  Drawn((c) => { c.fillStyle = "#000000"; c.fillRect(2, 6, 14, 4); }, "mark below: changed");
  Drawn((c) => { c.fillStyle = "#000000"; c.fillRect(2, 6, 14, 1); c.fillRect(2, 9, 14, 1); }, "mark below: only in this dump");
}

function OnKey(event) {
  const typing = event.target.closest?.("input, textarea, select");
  if (typing || event.ctrlKey || event.altKey || event.metaKey) return;
  const actions = {
    n: () => state.ChooseNext(1), p: () => state.ChooseNext(-1),
    "+": () => state.Zoom(state.zoom + 1), "=": () => state.Zoom(state.zoom + 1), "-": () => state.Zoom(state.zoom - 1),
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

// Runs `action` when `form` is sent, on the text of its field `field`.
function OnSubmit(form, field, action) {
  Find(form).addEventListener("submit", (event) => {
    event.preventDefault();
    Guarded(() => action(Find(field).value));
  });
}

function Listen() {
  for (const [slot, id] of [[0, "#file-a"], [1, "#file-b"]]) {
    Find(id).addEventListener("change", (event) => {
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
  OnSubmit("#go-number", "#number", GoToNumber);
  OnSubmit("#go-offset", "#offset", GoToOffset);
  Find("#save").addEventListener("click", () => Guarded(Save));
  Find("#zoom-in").addEventListener("click", () => Guarded(() => state.Zoom(state.zoom + 1)));
  Find("#zoom-out").addEventListener("click", () => Guarded(() => state.Zoom(state.zoom - 1)));
  window.addEventListener("hashchange", () => Guarded(() => {
    state.Want(ParseFragment(location.hash));
    SelectWanted();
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
  state.Want(ParseFragment(location.hash));
  for (const slot of [0, 1]) {
    views.push(new tMapView(Find(`#map-${"ab"[slot]}`), {
      Select: (position) => Guarded(() => state.Select(slot, position)),
      Hover: (position, x, y) => Hover(slot, position, x, y),
    }));
  }
  state.Listen(Draw);
  ShowLegend();
  DrawZoom();
  Listen();
  document.body.dataset.ready = "true";
}

Guarded(Start);
