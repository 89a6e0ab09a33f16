// A's edits: a list of changes in the order made, not a copy of the dump,
// with how many of them stand (the rest undone, to be redone) and how many
// stood when the dump was last saved. An edit is { offset, bytes }, bytes
// typed over the dump from `offset`, or { offset, file }, a file's bytes
// dropped on the block at `offset`. The model is given them as they stand.

import { AddEdit, MapEdited, SetEdits, StateRoles } from "./model.js";

export class tEdits {
  constructor() {
    this.list = [];
    this.done = 0;   // the edits that stand: list[0 .. done - 1]
    this.saved = 0;  // `done` when last saved; -1 once that state is gone
  }

  // `edit` made after those that stand; the undone ones are gone.
  Add(edit) {
    if (this.saved > this.done) this.saved = -1;
    this.list.length = this.done;
    this.list.push(edit);
    ++this.done;
    AddEdit(edit);
    return edit;
  }

  // The last edit that stands undone, or the first undone one redone: the
  // edit, or null where there is none.
  Undo() {
    if (this.done === 0) return null;
    --this.done;
    SetEdits(this.Standing());
    return this.list[this.done];
  }
  Redo() {
    if (this.done === this.list.length) return null;
    AddEdit(this.list[this.done]);
    return this.list[this.done++];
  }

  Standing() { return this.list.slice(0, this.done); }
  Any() { return this.done > 0; }
  CanRedo() { return this.done < this.list.length; }
  // Whether edits stand that are not those last saved: with none standing,
  // A is its file again and leaving it loses nothing.
  Unsaved() { return this.done > 0 && this.done !== this.saved; }
  Saved() { this.saved = this.done; }
}

// After `edit` of `dump` (A's tDump) was made, undone or redone: the map
// made again, of the dump as edited, where the edit may change what it
// says (a header's bytes name the unit's blocks, and a free block is
// erased or not); whether it was.
export function MapAfter(dump, edit) {
  const position = dump.PositionAt(edit.offset);
  if (position % dump.blocksPerUnit !== 0 && dump.States()[position] !== StateRoles().free) return false;
  MapEdited();
  return true;
}
