// The search's matches, listed by block as the model words them
// ("00040C05: 01A7 (kept), byte 0005"), the chosen one marked, one Tab
// stop however many there are; above them, what the search has found.

import { Find } from "./dom.js";
import { tListBox } from "./list_box.js";

export class tResultsList {
  // `Choose(k)` is called with the match chosen.
  constructor({ Choose }) {
    this.section = Find("#results");
    this.summary = Find("#results .summary");
    this.search = null;
    this.drawn = null;  // the search whose rows the list holds
    this.list = new tListBox(Find("#result-list"), {
      id: "result", label: "Matches",
      Row: (k, item) => { item.textContent = this.search.Hit(k).text; },
      Choose,
    });
  }

  // What `search` (a tSearch, or null) has found, match `chosen` marked.
  Show(search, chosen) {
    this.section.hidden = !search;
    this.search = search;
    if (!search) return this.list.Show(0, null);
    this.summary.textContent = search.summary;
    this.list.frame.hidden = search.listed === 0;
    if (this.drawn !== search || this.list.count !== search.listed || this.list.active !== chosen) {
      this.drawn = search;
      this.list.Show(search.listed, chosen);
    }
  }

  Focus() { this.list.Focus(); }
}
