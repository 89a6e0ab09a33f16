// The explorer page: one or two dumps opened from the person's files, their
// maps, the selected block in the side pane, the differences between two,
// a search, and the selection kept in the page's address; and the way
// back: a split tree compared with A, A edited and saved, reads voted
// (wayback.js). What the page shows is the one tPageState; the person's
// actions become its transitions, each change it tells is drawn here, and
// what the action selected is brought into view with the focus where the
// next key acts. Every fact comes from the model; what goes wrong is said
// on the page, never thrown.

import { CopyCArray, CopyHex, CopyRefusal, PatternKinds, ReadOffset, StartModel, States, tModelStopped }
  from "./model.js";
import { OpenDump, SlotNames, tCancelled, tReading, tRefusal } from "./dumps.js";
import { tWayBack } from "./wayback.js";
import { tTreeSection } from "./tree_section.js";
import { tEditsSection } from "./edits_section.js";
import { tVoteSection } from "./vote_section.js";
import { tPageState } from "./state.js";
import { FittingLevel, tMapView, ZoomLevels } from "./map_view.js";
import { tBlockPane } from "./block_pane.js";
import { tDifferenceList } from "./difference_list.js";
import { tResultsList } from "./results_list.js";
import { tSearch } from "./search.js";
import { Marks } from "./differences.js";
import { KeepInAddress, ParseFragment } from "./fragment.js";
import { FollowOpening, Queue, WithProgress } from "./opening.js";
import { FollowActions, Say } from "./messages.js";
import { FollowContrast } from "./colours.js";
import { ShowLegend } from "./legend.js";
import { Download, Find, Make } from "./dom.js";
import { Hex4, Hex8, ParseHex } from "./words.js";

const state = new tPageState(ZoomLevels.length);
const views = [];  // the maps of A and B, each a tMapView
let pane, differenceList, resultsList, treeSection, editsSection, voteSection, wayBack;

function SayStatus(text) { Find("#status").textContent = text; }
function Spoken(text) { Find("#spoken").textContent = text; }

// Runs `action`; whatever goes wrong is said on the page.
async function Guarded(action) {
  try {
    await action();
  } catch (error) {
    await Failed(error);
  }
}

async function Failed(error) {
  if (error instanceof tRefusal) return Say("page", error.message);
  if (!(error instanceof tModelStopped)) return Say("page", `The page failed: ${error?.message ?? error}`);
  Say("page", `The model stopped (${error.message}); the dumps are closed. Open them again, one at a time ` +
    "or smaller ones, to go on.");
  state.search?.End();
  await StartModel();
  for (const slot of [0, 1]) state.Close(slot);
}

// Opens `file` as dump `slot` (0 A, 1 B); a file refused, failing or
// cancelled leaves the slot as it was.
function Open(slot, file) {
  performance.mark("quarnix3 chosen");
  return Queue(() => Guarded(async () => {
    if (slot === 0 && !wayBack.MayReplaceA(file.name)) return;
    Find("#main").setAttribute("aria-busy", "true");
    SayStatus(`Reading ${file.name}\u2026`);
    const reading = new tReading(file);
    try {
      const dump = await WithProgress(reading, OpenDump(slot, reading, state.dumps));
      if (state.search?.slot === slot) state.search.End();
      state.Open(slot, dump);
      performance.measure("quarnix3 dump shown", "quarnix3 chosen");
      Say(`open ${slot}`, "");
      Say("page", "");
      SayStatus(`${file.name} opened as dump ${SlotNames[slot]}.`);
      SelectWanted();
    } catch (error) {
      SayStatus(error instanceof tCancelled ? `Reading ${file.name} was cancelled; ${Slot(slot)} is as it was.` : "");
      if (error instanceof tRefusal) return Say(`open ${slot}`, error.message);
      if (!(error instanceof tCancelled)) throw error;
    } finally {
      Find("#main").setAttribute("aria-busy", "false");
    }
  }));
}

function Slot(slot) { return state.dumps[slot] ? `dump ${SlotNames[slot]}, ${state.dumps[slot].name},` : `dump ${SlotNames[slot]}`; }

// Selects the byte the address names, once its dump is open.
function SelectWanted() {
  const place = state.TakeWanted();
  if (place) GoTo(place.slot, Hex8(place.offset), false);
}

// Goes to the byte `text` names in `slot`'s dump: its block selected, the
// cursor on it, and (with `focus`) the bytes taking the keys.
function GoTo(slot, text, focus) {
  const dump = state.dumps[slot];
  const { offset, refusal } = ReadOffset(slot, text, dump.name);
  if (refusal) return Say("go", refusal);
  const position = dump.PositionAt(offset);
  state.Select(slot, position, offset - dump.Offset(position));
  if (focus) pane.FocusBytes();
}

function ActiveDump() {
  const slot = state.ActiveSlot();
  if (slot === null) Say("go", "Open a dump first.");
  return slot;
}

function GoToNumber(text) {
  const slot = ActiveDump();
  if (slot === null) return;
  const number = ParseHex(text, 4);
  if (number === null) return Say("go", `"${text}" is not a block number: give up to 4 hex digits, as 01A7.`);
  const dump = state.dumps[slot];
  const offset = dump.KeptOffset(number);
  if (offset === null) return Say("go", `No block of ${dump.name} has number ${Hex4(number)}.`);
  state.Select(slot, dump.PositionAt(offset));
  FocusMap(slot);
}

function GoToOffset(text) {
  const slot = ActiveDump();
  if (slot !== null) GoTo(slot, text, true);
}

function FocusMap(slot) { views[slot].scroller.focus({ preventScroll: true }); }

// The search the form describes: started anew when it differs from the
// one shown, else the next match (`by` 1) or the one before (-1).
function SearchOrStep(by) {
  const slot = ActiveDump();
  if (slot === null) return;
  const kind = Number(Find("#pattern-kind").value), keptOnly = Find("#kept-only").checked;
  const text = Find("#pattern").value, shown = state.search;
  if (shown && shown.slot === slot && shown.kind === kind && shown.keptOnly === keptOnly && shown.text === text
      && shown.dump === state.dumps[slot]) {
    if (shown.done) state.ChooseNextResult(by);
    return;
  }
  return Search(new tSearch(slot, state.dumps[slot], kind, keptOnly, text));
}

async function Search(search) {
  state.search?.End();
  performance.mark("quarnix3 search started");
  const refusal = search.Start();
  if (refusal) return Say("search", refusal);
  Say("search", "");
  state.Searching(search);
  await search.Run(() => { if (state.search === search) state.Searched(); });
  if (state.search !== search) return;
  performance.measure("quarnix3 search done", "quarnix3 search started");
  if (search.listed) state.ChooseResult(0);
  Count("searched");
}

// Copies the selected bytes: as hex text ("hex"), a C array ("c") or the
// bytes themselves ("raw", with the hex text beside for a program that
// takes text alone).
async function Copy(how) {
  if (!state.cursor || !pane.shown) return;
  const { offset, bytes } = pane.Selected(state), length = bytes.length;
  const refusal = CopyRefusal(length);
  if (refusal) return Say("copy", refusal);
  const hex = CopyHex(bytes);
  try {
    if (how === "c") await navigator.clipboard.writeText(CopyCArray(bytes));
    else if (how === "hex") await navigator.clipboard.writeText(hex);
    else await navigator.clipboard.write([new ClipboardItem({
      "web application/octet-stream": new Blob([bytes.slice()], { type: "web application/octet-stream" }),
      "text/plain": new Blob([hex], { type: "text/plain" }),
    })]);
  } catch (error) {
    return Say("copy", `The browser did not let the page copy (${error?.message ?? error}).`);
  }
  const as = { hex: "as hex text", c: "as a C array", raw: "as bytes" }[how];
  const from = offset === null ? "" : ` from ${Hex8(offset)}`;
  SayStatus(`Copied ${length === 1 ? "1 byte" : `${length} bytes`}${from} ${as}.`);
}

// Saves the selected block's bytes (A's as edited) under the name the
// programs give them.
function Save() {
  if (!state.selection || !pane.shown) return;
  const { slot, position } = state.selection;
  const name = state.dumps[slot].OwnFileName(position);
  const side = pane.shown.sides.find((shown) => shown.slot === slot && shown.offset === state.dumps[slot].Offset(position));
  if (name && side) Download(new Blob([side.bytes], { type: "application/octet-stream" }), name);
}


// Draws what `changed` names of the state.
function Draw(changed) {
  const Has = (...parts) => parts.some((part) => changed.has(part));
  if (Has("dumps")) DrawDumps();
  else if (Has("map")) DrawEditedMap();
  if (Has("dumps", "differences")) DrawDifferences();
  if (Has("dumps", "search")) DrawSearch();
  if (Has("dumps", "zoom")) DrawZoom();
  if (Has("dumps", "edits", "vote")) DrawWayBack();
  if (Has("dumps", "saved")) editsSection.ShowSaved(state.saved, Hex8);
  if (Has("selection", "zoom")) DrawFrames();
  if (Has("selection")) DrawSelection();
  else if (Has("edits")) DrawTyped();
  else if (Has("cursor")) DrawCursor();
}

// Each map with its dump and caption; the first view while none is open.
function DrawDumps() {
  const any = Boolean(state.dumps[0] || state.dumps[1]);
  for (const id of ["#maps", "#pane"]) Find(id).hidden = !any;
  Find("#welcome").hidden = any;
  Find("#main").classList.toggle("first-view", !any);
  (any ? Find("header .bar") : Find("#welcome-open")).append(Find("#open"));
  Find(".maps").classList.toggle("two", Boolean(state.dumps[0] && state.dumps[1]));
  views.forEach((view, slot) => {
    const dump = state.dumps[slot];
    if (view.dump !== dump) view.Show(dump, dump ? `Map of dump ${SlotNames[slot]}: ${dump.name}` : "");
    if (dump) DrawCaption(slot);
  });
  treeSection.Show(state.tree);
}

function DrawCaption(slot) {
  const dump = state.dumps[slot], voted = slot === 0 && state.vote ? ` (read 1 of the ${state.vote.names.length} voted)` : "";
  Find(`#map-${"ab"[slot]} figcaption`).textContent = `${SlotNames[slot]}: ${dump.name}${voted}: ${dump.Sentence()}`;
}

// A's map once made again of the dump as edited: its cells and caption.
function DrawEditedMap() {
  views[0].Draw();
  DrawCaption(0);
}

// A's edits and the vote: their sections, their marks on A's map, and the
// legend for what the maps mark.
function DrawWayBack() {
  editsSection.Show(state);
  voteSection.Show(state);
  const dump = state.dumps[0];
  if (dump) {
    DrawCaption(0);
    const edited = new Uint8Array(dump.positions);
    for (const { offset } of state.editList) edited[dump.PositionAt(offset)] = 1;
    views[0].SetEdited(state.editList.length ? edited : null);
    if (state.vote) views[0].SetMarks(state.vote.Marks(dump.positions, dump.blockSize));
  }
  DrawLegend();
}

function DrawLegend() { ShowLegend({ vote: Boolean(state.vote), edited: state.editList.length > 0 }); }

// The bytes typed over, shown at once, the cursor where typing goes next.
function DrawTyped() {
  pane.Show(state);
  pane.Reveal();
  Spoken(Find("#cursor").textContent);
}

// The list of differences and their marks on the maps.
function DrawDifferences() {
  const compared = state.dumps[0] && (state.dumps[1] || state.tree);
  views.forEach((view, slot) => {
    if (state.dumps[slot]) view.SetMarks(compared ? Marks(state.differences, state.shown, slot, state.dumps[slot].positions) : null);
  });
  if (compared) differenceList.Show(state.differences, state.shown, state.filter, state.chosen);
  else differenceList.Hide();
}

function DrawSearch() {
  const search = state.search;
  views.forEach((view, slot) => view.SetFound(search?.slot === slot ? () => search.Marks() : null));
  resultsList.Show(search, state.result);
}

function FitLevel() {
  const widths = views.filter((view) => view.dump).map((view) => view.scroller.clientWidth);
  return widths.length ? FittingLevel(Math.min(...widths), 256) : 2;
}

// The zoom level `by` levels in (out, for a negative `by`) from the one
// shown, fitted or not.
function ZoomBy(by) { state.Zoom((state.zoom ?? FitLevel()) + by); }

function DrawZoom() {
  const level = state.zoom ?? FitLevel();
  for (const view of views) view.SetZoom(ZoomLevels[level]);
  Find("#zoom-level").textContent = `${ZoomLevels[level].width} px a block`;
  Find("#zoom-fit").setAttribute("aria-pressed", String(state.zoom === null));
}

// The selected block framed and in view on its map, the other map beside
// it row for row, and the chosen difference's block framed on both.
function DrawFrames() {
  views.forEach((view, slot) => view.SetSelected(state.SelectedOn(slot)));
  const slot = state.selection?.slot;
  if (slot === undefined) return;
  const position = state.SelectedOn(slot);
  if (position !== null) views[slot].Reveal(position);
  if (state.dumps[1 - slot]) views[1 - slot].Follow(views[slot]);
}

// The selected block in the pane, in view, and in the address; the chosen
// difference and match in their lists.
function DrawSelection() {
  differenceList.MarkChosen(state.chosen);
  resultsList.Show(state.search, state.result);
  editsSection.Show(state);
  voteSection.Show(state);
  wayBack.ShowTreeFile();
  pane.Show(state);
  Find("#put-file").hidden = state.selection?.slot !== 0;
  if (!state.selection) return;
  pane.Reveal();
  KeepListInView();
  const { slot, position } = state.selection;
  const dump = state.dumps[slot];
  KeepInAddress(slot, dump.Offset(position));
  Spoken(`${SlotNames[slot]} ${HoverText(dump, position)}`);
}

// The list that holds the focus, on the maps' side, kept in view: a first
// choice fills the pane, which on a narrow window takes room from them.
function KeepListInView() {
  const focused = document.activeElement;
  if (focused?.getAttribute("role") === "listbox" && focused.closest("#maps")) focused.scrollIntoView({ block: "nearest" });
}

function DrawCursor() {
  pane.ShowCursor(state);
  pane.Reveal();
  Spoken(Find("#cursor").textContent);
}

function Hover(slot, position, x, y) {
  const tooltip = Find("#tooltip");
  if (position === null || !state.dumps[slot]) {
    tooltip.hidden = true;
    return;
  }
  tooltip.textContent = HoverText(state.dumps[slot], position);
  tooltip.hidden = false;
  // Above the pointer, so that the rows below it stay in sight.
  tooltip.style.left = `${Math.max(4, Math.min(x + 12, window.innerWidth - tooltip.offsetWidth - 4))}px`;
  tooltip.style.top = `${Math.max(4, y - tooltip.offsetHeight - 12)}px`;
}

// "00040800: kept, entry 00000010, number 0010".
function HoverText(dump, position) {
  const kind = States()[dump.States()[position]];
  let text = `${Hex8(dump.Offset(position))}: ${kind.name}`;
  if (kind.carriesNumber) text += `, entry ${Hex8(dump.Entries()[position])}, number ${Hex4(dump.Numbers()[position])}`;
  return text;
}

// n and p step through the list in use, which takes the focus; + and -
// zoom; Ctrl+Z undoes an edit of A, Ctrl+Y and Ctrl+Shift+Z redo it. Not
// in a text field, where they are letters and its own undo.
function OnKey(event) {
  const typing = event.target.closest?.("input, textarea, select");
  if (typing || event.altKey) return;
  if (event.ctrlKey || event.metaKey) return OnUndoKey(event);
  const actions = {
    n: () => Step(1), p: () => Step(-1),
    "+": () => ZoomBy(1), "=": () => ZoomBy(1), "-": () => ZoomBy(-1),
  };
  if (!(event.key in actions)) return;
  event.preventDefault();
  Guarded(actions[event.key]);
}

function OnUndoKey(event) {
  const key = event.key.toLowerCase();
  if (key !== "z" && key !== "y") return;
  event.preventDefault();
  Guarded(() => (key === "y" || event.shiftKey ? wayBack.Redo() : wayBack.Undo()));
}

function Step(by) {
  state.Step(by);
  if (state.stepping === "results") resultsList.Focus();
  else if (state.chosen !== null) differenceList.Focus();
}

// Runs `action` when `form` is sent, on the text of its field `field`.
function OnSubmit(form, field, action) {
  Find(form).addEventListener("submit", (event) => {
    event.preventDefault();
    Guarded(() => action(Find(field).value));
  });
}

function FollowSearchForm() {
  Find("#pattern-kind").replaceChildren(...PatternKinds().map(({ name }, kind) => Make("option", name, { value: String(kind) })));
  const Example = () => { Find("#pattern").placeholder = PatternKinds()[Number(Find("#pattern-kind").value)].example; };
  Find("#pattern-kind").addEventListener("change", Example);
  Example();
  Find("#search").addEventListener("submit", (event) => {
    event.preventDefault();
    Guarded(() => SearchOrStep(1));
  });
  Find("#pattern").addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    Guarded(() => SearchOrStep(event.shiftKey ? -1 : 1));
  });
}

// The save, copy and zoom buttons; the fitted zoom follows the maps'
// width.
function FollowButtons() {
  Find("#save").addEventListener("click", () => Guarded(Save));
  for (const [id, how] of [["#copy-hex", "hex"], ["#copy-c", "c"], ["#copy-raw", "raw"]])
    Find(id).addEventListener("click", () => Guarded(() => Copy(how)));
  Find("#zoom-in").addEventListener("click", () => Guarded(() => ZoomBy(1)));
  Find("#zoom-out").addEventListener("click", () => Guarded(() => ZoomBy(-1)));
  Find("#zoom-fit").addEventListener("click", () => Guarded(() => state.Zoom(null)));
  new ResizeObserver(() => { if (state.zoom === null) DrawZoom(); }).observe(Find("#maps"));
}

function Listen() {
  FollowActions();
  FollowOpening({ Open, OpenTree: (folder) => wayBack.OpenTree(folder), Vote: (files) => wayBack.Vote(files),
    PutInBlock: (file) => wayBack.PutInBlock(file) },
  () => ({ anyOpen: Boolean(state.dumps[0] || state.dumps[1]), block: wayBack.DropBlock() }));
  // Leaving the page with edits not saved asks first.
  window.addEventListener("beforeunload", (event) => {
    if (!state.edits.Unsaved()) return;
    event.preventDefault();
    event.returnValue = "";
  });
  FollowSearchForm();
  document.addEventListener("keydown", OnKey);
  OnSubmit("#go-number", "#number", GoToNumber);
  OnSubmit("#go-offset", "#offset", GoToOffset);
  FollowButtons();
  // Redrawn in the theme's colours; the page's tests wait on data-contrast.
  FollowContrast((forced) => {
    DrawLegend();
    for (const view of views) view.Draw();
    document.body.dataset.contrast = forced ? "forced" : "none";
  });
  window.addEventListener("hashchange", () => Guarded(() => {
    state.Want(ParseFragment(location.hash));
    SelectWanted();
  }));
  // Nothing is left to reach the console: what escapes is said on the page.
  window.addEventListener("error", (event) => {
    event.preventDefault();
    Say("page", `The page failed: ${event.message}`);
  });
  window.addEventListener("unhandledrejection", (event) => {
    event.preventDefault();
    Failed(event.reason);
  });
}

function MakeViews() {
  for (const slot of [0, 1]) {
    views.push(new tMapView(Find(`#map-${"ab"[slot]}`), {
      Select: (position) => Guarded(() => state.Select(slot, position)),
      Hover: (position, x, y) => Hover(slot, position, x, y),
      Scrolled: () => { if (state.dumps[1 - slot]) views[1 - slot].Follow(views[slot]); },
    }));
  }
  pane = new tBlockPane({
    MoveCursor: (side, at, extend, column) => Guarded(() => state.MoveCursor(side, at, extend, column)),
    Type: (key) => wayBack.Type(key),
    ChooseCopy: (k) => Guarded(() => state.ChooseCopy(k)),
    SelectCopy: (k) => Guarded(() => state.Select(state.selection.slot, state.history.Position(k))),
    Select: (position) => Guarded(() => {
      state.Select(state.selection.slot, position);
      FocusMap(state.selection.slot);
    }),
    Copy: (how) => Guarded(() => Copy(how)),
  });
  differenceList = new tDifferenceList({
    Choose: (k) => Guarded(() => state.Choose(k)),
    Filter: (filter) => Guarded(() => state.Filter(filter)),
  });
  resultsList = new tResultsList({ Choose: (k) => Guarded(() => state.ChooseResult(k)) });
  MakeWayBack();
}

function MakeWayBack() {
  wayBack = new tWayBack(state, { Guarded, SayStatus, Pane: () => pane, Count });
  treeSection = new tTreeSection();
  editsSection = new tEditsSection({
    Undo: () => Guarded(() => wayBack.Undo()), Redo: () => Guarded(() => wayBack.Redo()),
    Save: () => wayBack.SaveDump(), ChooseEdit: (k) => Guarded(() => state.ChooseEdit(k)),
    SaveChanged: (k) => wayBack.SaveChanged(k),
  });
  voteSection = new tVoteSection({
    ChooseFinding: (k) => Guarded(() => state.ChooseFinding(k)),
    Prefer: (read) => wayBack.Prefer(read), Save: () => wayBack.SaveMerged(),
  });
}

// Counts an action ended in the body's data-`name`, which the page's tests
// wait on.
function Count(name) { document.body.dataset[name] = String(Number(document.body.dataset[name] ?? 0) + 1); }

async function Start() {
  await StartModel();
  state.Want(ParseFragment(location.hash));
  MakeViews();
  state.Listen(Draw);
  DrawLegend();
  DrawDumps();
  Listen();
  document.body.dataset.ready = "true";
}

Guarded(Start);
