// A's edits: undo, redo and the save, the blocks the edits change in the
// diff's words, one Tab stop however many; and once saved, the rebuild's
// report, the files it left out, and the blocks that changed offered as
// files under the split's names.

import { Find } from "./dom.js";
import { tListBox } from "./list_box.js";

export class tEditsSection {
  // `actions` has Undo(), Redo(), Save(), ChooseEdit(k) and SaveChanged(k),
  // which saves changed block k of the last save as a file.
  constructor(actions) {
    this.section = Find("#edits");
    this.edits = [];
    this.changed = [];
    this.chosen = null;  // the changed block chosen in the save's list
    this.list = new tListBox(Find("#edit-list"), {
      id: "edit", label: "Edited blocks",
      Row: (k, item) => { item.textContent = this.edits[k].line; },
      Choose: actions.ChooseEdit,
    });
    this.savedList = new tListBox(Find("#saved-list"), {
      id: "changed", label: "Changed blocks, to save as files",
      Row: (k, item) => { item.textContent = `${this.changed[k].name} at ${this.changed[k].offsetText}`; },
      Choose: (k) => this.ChooseChanged(k),
    });
    Find("#undo").addEventListener("click", actions.Undo);
    Find("#redo").addEventListener("click", actions.Redo);
    Find("#save-dump").addEventListener("click", actions.Save);
    Find("#save-changed").addEventListener("click", () => this.chosen !== null && actions.SaveChanged(this.chosen));
  }

  // The edits of `state` (shown while A is open), the edited block
  // selected marked.
  Show(state) {
    this.section.hidden = !state.dumps[0];
    this.edits = state.editList;
    const { edits } = state;
    Find("#edits .count").textContent = this.edits.length === 0 ? "" : `(${this.edits.length} ${this.edits.length === 1 ? "block" : "blocks"}${edits.Unsaved() ? ", not saved" : ""})`;
    Find("#undo").disabled = !edits.Any();
    Find("#redo").disabled = !edits.CanRedo();
    this.list.frame.hidden = this.edits.length === 0;
    const selected = state.selection?.slot === 0 ? state.dumps[0].Offset(state.selection.position) : null;
    const active = this.edits.findIndex(({ offset }) => offset === selected);
    this.list.Show(this.edits.length, active < 0 ? null : active);
  }

  // The last save (`saved`, or null): what the rebuild said, and the
  // changed blocks.
  ShowSaved(saved, Offset) {
    Find("#saved").hidden = !saved;
    this.changed = saved?.changed.map((block) => ({ ...block, offsetText: Offset(block.offset) })) ?? [];
    this.chosen = null;
    Find("#save-changed").hidden = true;
    if (!saved) return this.savedList.Show(0, null);
    Find("#saved-heading").textContent = `Saved as ${saved.name}`;
    Find("#saved-report").textContent = [...saved.notes, saved.report.trimEnd()].join("\n");
    this.savedList.frame.hidden = this.changed.length === 0;
    this.savedList.Show(this.changed.length, null);
  }

  ChooseChanged(k) {
    this.chosen = k;
    this.savedList.SetActive(k);
    const button = Find("#save-changed");
    button.hidden = false;
    button.textContent = `Save as ${this.changed[k].name}`;
  }

  FocusSaved() { this.savedList.Focus(); }
}
