// What the page shows, in one place: the dumps open as A and B, their
// differences, the selected block, the difference chosen, the zoom, and
// the block the page's address names until its dump is open. It changes
// only through its named transitions; each tells its listeners which parts
// changed ("dumps", "selection", "zoom"), and they draw them.

import { Compare, DifferenceAt } from "./differences.js";

export class tPageState {
  // `zoomLevels` zoom levels, the page starting at `zoom`.
  constructor(zoomLevels, zoom) {
    this.dumps = [null, null];  // tDump or null, by slot (0 A, 1 B)
    this.differences = [];      // with both dumps open; see Compare
    this.selection = null;      // { slot, position }
    this.chosen = null;         // the index of the difference chosen
    this.zoomLevels = zoomLevels;
    this.zoom = zoom;
    this.wanted = null;         // { slot, offset }
    this.listeners = [];
  }

  // `listener(changed)` is called after each transition, with the Set of
  // the parts it changed.
  Listen(listener) { this.listeners.push(listener); }

  // `dump` (a tDump) is open as `slot`'s, in place of the one before.
  Open(slot, dump) {
    this.dumps[slot] = dump;
    if (this.selection?.slot === slot) this.selection = null;
    this.differences = this.dumps[0] && this.dumps[1] ? Compare(this.dumps) : [];
    this.chosen = null;
    this.Tell("dumps", "selection");
  }

  Close(slot) { this.Open(slot, null); }

  // The block at `position` of `slot`'s dump is selected, and with it the
  // difference whose file it holds, if any.
  Select(slot, position) {
    this.selection = { slot, position };
    this.chosen = DifferenceAt(this.differences, slot, position);
    this.Tell("selection");
  }

  // Difference `k` is chosen, and its block selected: A's where A has the
  // file, else B's. Nothing changes for a `k` outside the list.
  Choose(k) {
    const difference = this.differences[k];
    if (!difference) return;
    const slot = difference.sides[0] ? 0 : 1;
    this.selection = { slot, position: difference.sides[slot].position };
    this.chosen = k;
    this.Tell("selection");
  }

  // The difference `by` places after the chosen one (before, for a
  // negative `by`), kept inside the list; the first when none is chosen.
  ChooseNext(by) {
    const last = this.differences.length - 1;
    this.Choose(this.chosen === null ? 0 : Math.min(last, Math.max(0, this.chosen + by)));
  }

  // Zoom level `level`, kept among the levels there are.
  Zoom(level) {
    this.zoom = Math.min(this.zoomLevels - 1, Math.max(0, level));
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
    if (this.chosen !== null) return this.differences[this.chosen].sides[slot]?.position ?? null;
    return this.selection?.slot === slot ? this.selection.position : null;
  }

  // The slot the go-to forms and the save act on: the selection's, else
  // the first dump open; null with none open.
  ActiveSlot() { return this.selection?.slot ?? (this.dumps[0] ? 0 : this.dumps[1] ? 1 : null); }

  Tell(...parts) {
    const changed = new Set(parts);
    for (const listener of this.listeners) listener(changed);
  }
}
