// What the page shows, in one place: the dumps open as A and B, their
// differences and the filter on their list, the selected block with its
// number's history, the difference or the copy chosen, the byte cursor,
// the search and its result chosen, which list n and p step through, the
// zoom, and the block the page's address names until its dump is open. It
// changes only through its named transitions; each tells its listeners
// which parts changed ("dumps", "differences", "selection", "cursor",
// "search", "zoom"), and they draw them.

import { States } from "./model.js";
import { Compare, DifferenceAt, Filtered } from "./differences.js";

export class tPageState {
  // `zoomLevels` zoom levels; the page starts fitting the maps to the
  // width they have (zoom null).
  constructor(zoomLevels) {
    this.dumps = [null, null];  // tDump or null, by slot (0 A, 1 B)
    this.differences = [];      // with both dumps open; see Compare
    this.filter = "all";        // a Filters name
    this.shown = [];            // the indexes of the differences the filter lets through
    this.selection = null;      // { slot, position }
    this.history = null;        // the selected number's tHistory, when it recurs
    this.chosen = null;         // the index of the difference chosen
    this.copy = null;           // the history's copy chosen, shown beside the copy before
    this.cursor = null;         // { side, anchor, at }: offsets within the bytes shown
    this.search = null;         // the tSearch under way or done
    this.result = null;         // the index of the search's match chosen
    this.stepping = "differences";  // the list n and p step through: or "results"
    this.zoomLevels = zoomLevels;
    this.zoom = null;           // a level, or null to fit the width
    this.wanted = null;         // { slot, offset }
    this.listeners = [];
  }

  // `listener(changed)` is called after each transition, with the Set of
  // the parts it changed.
  Listen(listener) { this.listeners.push(listener); }

  // `dump` (a tDump) is open as `slot`'s, in place of the one before; a
  // search of the one before ends.
  Open(slot, dump) {
    this.dumps[slot] = dump;
    if (this.selection?.slot === slot) this.Unselect();
    this.differences = this.dumps[0] && this.dumps[1] ? Compare(this.dumps) : [];
    this.shown = Filtered(this.differences, this.filter);
    this.chosen = null;
    if (this.search?.slot === slot) this.search = this.result = null;
    if (this.stepping === "results" && !this.search) this.stepping = "differences";
    this.Tell("dumps", "differences", "selection", "cursor", "search");
  }

  Close(slot) { this.Open(slot, null); }

  Unselect() {
    this.selection = this.history = this.copy = this.cursor = null;
  }

  // The block at `position` of `slot`'s dump is selected, with the byte
  // cursor on its byte `byte` and the `length` bytes from there selected
  // (the selection's other end the last of them); with
  // it the difference whose file it holds, if any, and its number's
  // history.
  Select(slot, position, byte = 0, length = 1) {
    this.Place(slot, position, byte, length, DifferenceAt(this.differences, slot, position), null);
    this.Tell("selection", "cursor");
  }

  // The selection, the difference chosen and the copy of its history.
  Place(slot, position, byte, length, chosen, copy) {
    const dump = this.dumps[slot];
    const number = dump.Numbers()[position];
    if (!States()[dump.States()[position]].carriesNumber) this.history = null;
    else if (this.history?.dump !== dump || this.history.number !== number) this.history = dump.History(number);
    if (this.history?.count < 2) this.history = null;
    this.selection = { slot, position };
    this.chosen = chosen;
    this.copy = copy;
    const last = Math.max(0, dump.BlockLength(position) - 1);
    const at = Math.min(byte, last);
    this.cursor = { side: this.SelectedSide(), anchor: Math.min(last, at + Math.max(1, length) - 1), at };
  }

  // Which side of the bytes shown the selected block is: the right of a
  // copy shown beside the one before, its own of a changed file's two,
  // else the only one.
  SelectedSide() {
    if (this.copy !== null) return 1;
    if (this.chosen !== null && this.differences[this.chosen].kind === "changed") return this.selection.slot;
    return 0;
  }

  // Difference `k` is chosen, and its block selected: A's where A has the
  // file, else B's. Nothing changes for a `k` outside the list.
  Choose(k) {
    const difference = this.differences[k];
    if (!difference) return;
    const slot = difference.sides[0] ? 0 : 1;
    this.Place(slot, difference.sides[slot].position, difference.ranges[0]?.[0] ?? 0, 1, k, null);
    this.stepping = "differences";
    this.Tell("selection", "cursor");
  }

  // The difference `by` places after the chosen one among those the
  // filter lets through (before, for a negative `by`), kept inside that
  // list; the first when none of them is chosen.
  ChooseNext(by) {
    if (this.shown.length === 0) return;
    const at = this.shown.indexOf(this.chosen);
    const next = at < 0 ? 0 : Math.min(this.shown.length - 1, Math.max(0, at + by));
    this.Choose(this.shown[next]);
  }

  // The list of differences narrowed to filter `filter` (a Filters name).
  Filter(filter) {
    this.filter = filter;
    this.shown = Filtered(this.differences, filter);
    this.Tell("differences");
  }

  // Copy `k` of the selected number's history is selected; from the
  // second on it is shown beside the copy before, the cursor on the first
  // byte where they differ.
  ChooseCopy(k) {
    const history = this.history;
    if (!history || k < 0 || k >= history.count) return;
    const { slot } = this.selection, position = history.Position(k);
    const ranges = k > 0 ? history.Changed(k).ranges : [];
    this.Place(slot, position, ranges[0]?.[0] ?? 0, 1, DifferenceAt(this.differences, slot, position), k > 0 ? k : null);
    this.Tell("selection", "cursor");
  }

  // The byte cursor on byte `at` of side `side` of the bytes shown; with
  // `extend`, the selection runs from where it started to there.
  MoveCursor(side, at, extend) {
    if (!this.cursor) return;
    this.cursor = { side, anchor: extend ? this.cursor.anchor : at, at };
    this.Tell("cursor");
  }

  // `search` (a tSearch) is under way, in place of the one before; and,
  // as it goes on, has found more.
  Searching(search) {
    this.search = search;
    this.result = null;
    this.Tell("search");
  }
  Searched() { this.Tell("search"); }

  // Match `k` of the search is chosen: its block selected, the cursor on
  // its first byte and its bytes selected; n and p step through the
  // matches from then on.
  ChooseResult(k) {
    const search = this.search;
    if (!search || k < 0 || k >= search.listed) return;
    const hit = search.Hit(k);
    const last = this.dumps[search.slot].BlockLength(hit.position) - hit.byte;
    this.Place(search.slot, hit.position, hit.byte, Math.min(search.patternLength, last),
      DifferenceAt(this.differences, search.slot, hit.position), null);
    this.result = k;
    this.stepping = "results";
    this.Tell("selection", "cursor", "search");
  }

  // The match `by` places after the chosen one (before, for a negative
  // `by`), kept inside the list; with none chosen, the first (or the last).
  ChooseNextResult(by) {
    const listed = this.search?.listed ?? 0;
    if (listed === 0) return;
    this.ChooseResult(this.result === null ? (by > 0 ? 0 : listed - 1) : Math.min(listed - 1, Math.max(0, this.result + by)));
  }

  // n and p: the next or the previous item of the list in use.
  Step(by) {
    if (this.stepping === "results" && this.search?.listed) return this.ChooseNextResult(by);
    this.ChooseNext(by);
  }

  // Zoom level `level`, kept among the levels there are; null fits the
  // maps to their width.
  Zoom(level) {
    this.zoom = level === null ? null : Math.min(this.zoomLevels - 1, Math.max(0, level));
    this.Tell("zoom");
  }

  // The block that holds `offset` of `slot`'s dump is wanted selected (as
  // the address names it), once that dump is open; null wants nothing.
  Want(place) { this.wanted = place; }

  // The wanted block, once its dump is open: it is then no longer wanted.
  TakeWanted() {
    const place = this.wanted;
    if (!place || !this.dumps[place.slot]) return null;
    this.wanted = null;
    return place;
  }

  // The block a map frames as selected: the chosen difference's file on
  // that side, else the selection if it is on that map; or null.
  SelectedOn(slot) {
    if (this.chosen !== null && this.copy === null) return this.differences[this.chosen].sides[slot]?.position ?? null;
    return this.selection?.slot === slot ? this.selection.position : null;
  }

  // The slot the go-to forms, the search and the save act on: the
  // selection's, else the first dump open; null with none open.
  ActiveSlot() { return this.selection?.slot ?? (this.dumps[0] ? 0 : this.dumps[1] ? 1 : null); }

  Tell(...parts) {
    const changed = new Set(parts);
    for (const listener of this.listeners) listener(changed);
  }
}
