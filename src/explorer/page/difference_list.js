// The list of differences between A and B, in quarnix3-diff's order and
// words: one row per difference the filter lets through, the chosen one
// marked, one Tab stop however many there are; and the filter, by kind.

import { FilterCounts, Filters } from "./differences.js";
import { Find, Make } from "./dom.js";
import { tListBox } from "./list_box.js";

export class tDifferenceList {
  // `Choose(k)` is called with the index of the difference chosen, and
  // `Filter(name)` with the filter the person picks.
  constructor({ Choose, Filter }) {
    this.section = Find("#differences");
    this.select = Find("#difference-filter");
    this.differences = [];
    this.shown = [];
    this.list = new tListBox(Find("#difference-list"), {
      id: "difference", label: "Differences",
      Row: (k, item) => { item.textContent = this.differences[this.shown[k]].line; },
      Choose: (k) => Choose(this.shown[k]),
    });
    this.select.addEventListener("change", () => Filter(this.select.value));
  }

  // The differences, those `shown` (indexes) listed, `chosen` marked.
  Show(differences, shown, filter, chosen) {
    this.section.hidden = false;
    if (differences !== this.differences) this.FillFilter(differences);
    this.differences = differences;
    this.shown = shown;
    this.select.value = filter;
    Find(".count", this.section).textContent = differences.length === 0
      ? "(none: the split files are the same)" : `(${differences.length})`;
    this.select.parentElement.hidden = differences.length === 0;
    this.list.frame.hidden = shown.length === 0;
    this.list.Show(shown.length, this.Row(chosen));
  }

  // The filter's choices, each with its count.
  FillFilter(differences) {
    const counts = FilterCounts(differences);
    this.select.replaceChildren(...Filters.map(({ name, words }) =>
      Make("option", `${words} (${counts[name]})`, { value: name })));
  }

  // Marks difference `chosen` (an index, or null), in view.
  MarkChosen(chosen) { this.list.SetActive(this.Row(chosen)); }

  Row(chosen) {
    const row = chosen === null ? -1 : this.shown.indexOf(chosen);
    return row < 0 ? null : row;
  }

  Hide() {
    this.section.hidden = true;
    this.differences = [];
    this.shown = [];
    this.list.Show(0, null);
  }

  Focus() { this.list.Focus(); }
}
