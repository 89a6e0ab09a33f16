// The split tree in B's place: what it is, the rebuild's refusal of it if
// any, and quarnix3-diff's notes of its files (those that are no split
// file's, names in other letters), one Tab stop however many.

import { Find } from "./dom.js";
import { tListBox } from "./list_box.js";

export class tTreeSection {
  constructor() {
    this.section = Find("#tree");
    this.notes = [];
    this.list = new tListBox(Find("#tree-notes"), {
      id: "tree-note", label: "Notes on the tree's files",
      Row: (k, item) => { item.textContent = this.notes[k]; },
      Choose: (k) => this.list.SetActive(k),
    });
  }

  // `tree` (a tTree), or nothing.
  Show(tree) {
    this.section.hidden = !tree;
    this.notes = tree?.notes ?? [];
    if (!tree) return this.list.Show(0, null);
    const rule = tree.ignoreCase ? "names match in other letters, as on Windows" : "names match as written, as on Linux";
    const files = tree.entries.length === 1 ? "1 entry" : `${tree.entries.length} entries`;
    Find("#tree-heading").textContent = `B: split tree ${tree.prefix}, ${files}; ${rule}`;
    const refusal = Find("#tree-refusal");
    refusal.hidden = !tree.refusal && !tree.failure;
    refusal.textContent = [tree.failure, tree.refusal && `Save dump refuses the tree: ${tree.refusal}`].filter(Boolean).join(" ");
    this.list.frame.hidden = this.notes.length === 0;
    this.list.Show(this.notes.length, null);
  }
}
