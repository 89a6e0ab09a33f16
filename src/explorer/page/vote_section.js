// The vote of several reads, as quarnix3-merge reports it: its summary, a
// row for each finding in the merge's words ("0004A400: read 2 outvoted at
// bytes 0010-0013"), one Tab stop however many, where choosing a row
// shows that block's reads side by side; the read to take the bytes
// without a majority from, as --prefer names it; and the save.

import { Find, Make } from "./dom.js";
import { tListBox } from "./list_box.js";

export class tVoteSection {
  // `actions` has ChooseFinding(k), Prefer(read) (from 1; 0 for none) and
  // Save().
  constructor(actions) {
    this.section = Find("#vote");
    this.findings = [];
    this.list = new tListBox(Find("#vote-list"), {
      id: "finding", label: "What the vote found",
      Row: (k, item) => { item.textContent = this.findings[k].line; },
      Choose: actions.ChooseFinding,
    });
    this.prefer = Find("#prefer");
    this.prefer.addEventListener("change", () => actions.Prefer(Number(this.prefer.value)));
    Find("#save-merged").addEventListener("click", actions.Save);
  }

  // The vote of `state`, or nothing; the finding chosen marked, else the
  // first of the block selected.
  Show(state) {
    const { vote } = state;
    this.section.hidden = !vote;
    this.findings = vote?.findings ?? [];
    if (!vote) return this.list.Show(0, null);
    Find("#vote-heading").textContent = `Vote of ${vote.names.length} reads: ${vote.names.join(", ")}`;
    Find("#vote-summary").textContent = vote.summary;
    this.prefer.replaceChildren(Make("option", "not taken from any read: save nothing", { value: "0" }),
      ...vote.names.map((name, k) => Make("option", `taken from read ${k + 1}, ${name}`, { value: String(k + 1) })));
    this.prefer.value = String(vote.prefer);
    this.prefer.parentElement.hidden = vote.withoutMajority === 0;
    this.list.frame.hidden = this.findings.length === 0;
    const selected = state.selection?.slot === 0 ? state.dumps[0].Offset(state.selection.position) : null;
    const active = state.finding ?? this.findings.findIndex(({ offset }) => offset === selected);
    this.list.Show(this.findings.length, active < 0 ? null : active);
  }
}
