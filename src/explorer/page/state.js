// What the page shows, in one place: the dumps open as A and B (or a split
// tree in B's place), their differences and the filter on their list, the
// selected block with its number's history, the difference or the copy
// chosen, the byte cursor, the search and its result chosen, which list n
// and p step through, A's edits and the last save, the vote whose first
// read is A, the zoom, and the block the page's address names until its
// dump is open. It changes only through its named transitions; each tells
// its listeners which parts changed ("dumps", "differences", "selection",
// "cursor", "search", "zoom", "edits", "map", "saved", "vote"), and they
// draw them.

import { EditList, SetEdits, States } from "./model.js";
import { Compare, DifferenceAt, Filtered } from "./differences.js";
import { MapAfter, tEdits } from "./edits.js";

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
    this.cursor = null;         // { side, anchor, at, column, nibble }: offsets within the bytes shown,
                                // typing in "hex" (at a digit, 0 or 1) or "text"
    this.search = null;         // the tSearch under way or done
    this.result = null;         // the index of the search's match chosen
    this.stepping = "differences";  // the list n and p step through: or "results"
    this.zoomLevels = zoomLevels;
    this.zoom = null;           // a level, or null to fit the width
    this.wanted = null;         // { slot, offset }
    this.tree = null;           // the tTree in B's place, compared with A
    this.treeFile = null;       // { entry, bytes }: a tree file's bytes, shown beside its block
    this.edits = new tEdits();  // A's
    this.editList = [];         // A's edited blocks that differ from its dump (EditList)
    this.saved = null;          // the last save, until A's edits change: { name, report, notes, changed }
    this.vote = null;           // the tVote whose first read is A's dump
    this.finding = null;        // the index of the vote's finding chosen
    this.listeners = [];
  }

  // `listener(changed)` is called after each transition, with the Set of
  // the parts it changed.
  Listen(listener) { this.listeners.push(listener); }

  // `dump` (a tDump) is open as `slot`'s, in place of the one before; a
  // search of the one before ends.
  // A new dump in A ends its edits, the tree compared with it and the
  // vote; one in B takes the tree's place.
  Open(slot, dump) {
    this.dumps[slot] = dump;
    if (this.selection?.slot === slot) this.Unselect();
    this.tree = this.treeFile = this.vote = null;
    if (slot === 0) this.Unedit();
    this.Compared(this.dumps[0] && this.dumps[1] ? Compare(this.dumps) : []);
    this.Replace();
    if (this.search?.slot === slot) this.search = this.result = null;
    if (this.stepping === "results" && !this.search) this.stepping = "differences";
    this.Tell("dumps", "differences", "selection", "cursor", "search", "edits", "saved", "vote");
  }

  Close(slot) { this.Open(slot, null); }

  Compared(differences) {
    this.differences = differences;
    this.shown = Filtered(this.differences, this.filter);
    this.chosen = null;
  }

  // The selection placed again where it is, its block shown alone, once
  // what it was shown beside may be gone.
  Replace() {
    if (!this.selection) return this.Unselect();
    const { slot, position } = this.selection;
    this.Place(slot, position, this.cursor.at, 1, null, null);
  }

  Unedit() {
    this.edits = new tEdits();
    SetEdits([]);
    this.editList = [];
    this.saved = null;
  }

  // `tree` (a tTree, compared with A) stands in B's place, its
  // differences listed.
  OpenTree(tree) {
    this.dumps[1] = null;
    if (this.selection?.slot === 1) this.Unselect();
    this.tree = tree;
    this.treeFile = this.vote = null;
    this.Compared(tree.differences);
    this.Replace();
    this.Tell("dumps", "differences", "selection", "cursor", "vote");
  }

  // The bytes of the tree's entry `entry` have been read, to be shown
  // beside their block.
  TreeFileRead(entry, bytes) {
    this.treeFile = { entry, bytes };
    this.Tell("selection");
  }

  // `vote` (a tVote) is made, its first read `dump`, now A's: B and the
  // tree close.
  Voted(vote, dump) {
    this.Open(1, null);
    this.Open(0, dump);
    this.vote = vote;
    this.Tell("vote", "selection", "cursor");
  }
  // The vote made again with another read preferred.
  Preferred() {
    this.finding = null;
    this.Tell("vote", "selection", "cursor");
  }

  // Finding `k` of the vote is chosen: its block's reads shown side by
  // side, the cursor on the first byte it names.
  ChooseFinding(k) {
    const finding = this.vote?.findings[k];
    if (!finding) return;
    const dump = this.dumps[0];
    this.Place(0, dump.PositionAt(finding.offset), finding.ranges[0]?.[0] ?? 0, 1, null, null);
    this.finding = k;
    this.Tell("selection", "cursor");
  }

  Unselect() {
    this.selection = this.history = this.copy = this.cursor = this.chosen = null;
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
    this.finding = null;
    const last = Math.max(0, dump.BlockLength(position) - 1);
    const at = Math.min(byte, last);
    this.cursor = { side: this.SelectedSide(), anchor: Math.min(last, at + Math.max(1, length) - 1), at,
      column: this.cursor?.column ?? "hex", nibble: 0 };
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
  // A tree's file that A's split lacks has no block: it is shown alone.
  Choose(k) {
    const difference = this.differences[k];
    if (!difference) return;
    const slot = difference.sides[0] ? 0 : 1;
    if (difference.sides[slot].position === undefined) {
      this.Unselect();
      this.chosen = k;
      this.cursor = { side: 0, anchor: 0, at: 0, column: "hex", nibble: 0 };
    } else {
      this.Place(slot, difference.sides[slot].position, difference.ranges[0]?.[0] ?? 0, 1, k, null);
    }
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
  // With `column`, typing goes to the hex ("hex") or the ASCII ("text")
  // from then on; at the byte's first hex digit, or its second with
  // `nibble` 1.
  MoveCursor(side, at, extend, column = this.cursor?.column, nibble = 0) {
    if (!this.cursor) return;
    this.cursor = { side, anchor: extend ? this.cursor.anchor : at, at, column, nibble };
    this.Tell("cursor");
  }

  // `edit` of A is made (see edits.js), the cursor then at `cursor`.
  Edit(edit, cursor) {
    this.edits.Add(edit);
    this.Edited(edit);
    this.cursor = cursor;
    this.Tell("cursor");
  }

  // The last edit undone, or the next redone, its block selected with the
  // cursor on its first byte.
  Undo() { this.Reedited(this.edits.Undo()); }
  Redo() { this.Reedited(this.edits.Redo()); }
  Reedited(edit) {
    if (!edit) return;
    this.Edited(edit);
    const dump = this.dumps[0], position = dump.PositionAt(edit.offset);
    this.Place(0, position, edit.offset - dump.Offset(position), 1, null, null);
    this.Tell("selection", "cursor");
  }

  // After an edit changed: the map of the dump as edited where it may say
  // otherwise now, the list of edited blocks, the save shown gone.
  Edited(edit) {
    const remapped = MapAfter(this.dumps[0], edit);
    this.editList = EditList();
    this.saved = null;
    if (remapped && this.selection) {
      const { slot, position } = this.selection;
      this.history = null;
      this.Place(slot, position, this.cursor.at, 1, this.chosen, this.copy);
    }
    this.Tell("edits", "saved", ...(remapped ? ["map", "selection"] : []));
  }

  // Edited block `k` of the list is selected, the cursor on its first
  // changed byte.
  ChooseEdit(k) {
    const block = this.editList[k];
    if (!block) return;
    const dump = this.dumps[0];
    this.Place(0, dump.PositionAt(block.offset), block.first, 1, null, null);
    this.Tell("selection", "cursor");
  }

  // A's dump was saved with the edits as they stand: `saved`, { name,
  // report, notes, changed }.
  Saved(saved) {
    this.saved = saved;
    this.edits.Saved();
    this.Tell("saved", "edits");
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
