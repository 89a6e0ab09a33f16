// A recurring number's copies in image order, one row each: the copy's
// offset (a link that selects it), its state, and how it differs from the
// copy before, "45 ranges, 52 bytes"; choosing a row shows that copy
// beside the one before. One number may have millions of copies (every
// block of an all-zero dump has number 0000): the list makes only the rows
// its frame shows, asking the model for each.

import { States } from "./model.js";
import { FragmentOf } from "./fragment.js";
import { Make } from "./dom.js";
import { tListBox } from "./list_box.js";
import { Counted, Hex4, Hex8 } from "./words.js";

export class tHistoryList {
  // `section` holds the list; `ChooseCopy(k)` is called with the copy
  // chosen, and `SelectCopy(k)` with the copy whose offset is clicked.
  constructor(section, { ChooseCopy, SelectCopy }) {
    this.section = section;
    this.heading = Make("h3");
    const frame = Make("div", undefined, { id: "history-list" });
    section.replaceChildren(this.heading, frame);
    this.shown = null;  // { history, selected }
    this.list = new tListBox(frame, { id: "copy", label: "Copies", Row: (k, item) => this.Row(k, item), Choose: ChooseCopy });
    frame.addEventListener("click", (event) => {
      const link = event.target.closest?.("a[data-copy]");
      if (!link) return;
      event.preventDefault();
      event.stopPropagation();
      SelectCopy(Number(link.dataset.copy));
    });
  }

  // The copies of `history` (a tHistory), copy `active` chosen (or null),
  // the selected copy `selected` in bold; hidden with no history.
  Show(history, selected, active) {
    this.section.hidden = !history;
    if (!history) return this.Hide();
    this.shown = { history, selected };
    this.heading.textContent = `Number ${Hex4(history.number)}: ${Counted(history.count)} copies in the dump`;
    this.list.Show(history.count, active ?? selected);
  }

  Hide() {
    this.section.hidden = true;
    this.shown = null;
    this.list.Show(0, null);
  }

  Focus() { this.list.Focus(); }

  // "00040C00  kept  0020-002F": the offset a link to the copy.
  Row(k, item) {
    const { history, selected } = this.shown;
    const position = history.Position(k), dump = history.dump;
    const offset = dump.Offset(position);
    const link = Make("a", Hex8(offset), { href: FragmentOf(dump.slot, offset), tabindex: "-1", "data-copy": String(k) });
    const kept = k + 1 === history.count;
    const state = Make("span", States()[dump.States()[position]].name, { class: "state" });
    item.append(link, " ", state, " ", Make("span", this.Change(k), { class: "change" }));
    if (kept) item.classList.add("kept");
    if (k === selected) item.classList.add("selected");
  }

  Change(k) {
    if (k === 0) return "the first copy";
    return this.shown.history.Changed(k).summary || "the same bytes as the copy before";
  }
}
