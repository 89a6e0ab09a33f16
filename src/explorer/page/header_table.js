// A header's 256 entries as read, with the number and state of the block
// each names: a table that is one Tab stop (a grid), its rows moved through
// with the arrow keys, Page Up, Page Down, Home and End; Enter or a click
// on a row selects the block that row names.

import { States } from "./model.js";
import { Find, Make } from "./dom.js";
import { Counted, Hex4, Hex8 } from "./words.js";

export class tHeaderTable {
  // `section` holds the table; `Select(position)` is called with the block
  // a row names.
  constructor(section, Select) {
    this.section = section;
    this.Select = Select;
    this.active = 0;
    this.rows = [];
    this.start = 0;  // the position of the header
  }

  // Shows the header at `position` of `dump`, or nothing for another
  // block (`show` false).
  Show(dump, position, show) {
    this.section.hidden = !show;
    if (!show) return this.section.replaceChildren();
    this.start = position;
    this.active = 0;
    const body = Make("tbody");
    this.rows = [];
    for (let index = 0; index < dump.blocksPerUnit; ++index) this.rows.push(this.Row(dump, position, index));
    body.append(...this.rows);
    const head = Make("thead");
    head.append(Make("tr"));
    for (const name of ["Entry", "As read", "Number", "Block"]) head.firstChild.append(Make("th", name, { scope: "col" }));
    const table = Make("table", undefined, { role: "grid", tabindex: "0", "aria-readonly": "true",
      "aria-label": "Header entries", "aria-activedescendant": "entry-0" });
    table.append(head, body);
    table.addEventListener("keydown", (event) => this.OnKey(event));
    const frame = Make("div", undefined, { class: "table" });
    frame.append(table);
    this.section.replaceChildren(Make("h3",
      `Header of unit ${Hex8(dump.Offset(position))}: its ${Counted(dump.blocksPerUnit)} entries; Enter selects the block of one`),
    frame);
  }

  // Entry `index` of the header at `position`: as read, and the number
  // and the state of the block it names.
  Row(dump, position, index) {
    const entry = dump.HeaderEntry(position / dump.blocksPerUnit, index);
    const kind = States()[dump.States()[position + index]];
    const row = Make("tr", undefined, { id: `entry-${index}`, "aria-selected": String(index === 0) });
    row.append(Make("th", Counted(index, 2), { scope: "row" }), Make("td", entry === null ? "not in the dump" : Hex8(entry)),
      Make("td", kind.carriesNumber ? Hex4(dump.Numbers()[position + index]) : "none"), Make("td", kind.name));
    row.addEventListener("click", () => this.Select(this.start + index));
    return row;
  }

  OnKey(event) {
    if (event.altKey || event.metaKey || event.ctrlKey) return;
    const last = this.rows.length - 1;
    if (event.key === "Enter") {
      event.preventDefault();
      return this.Select(this.start + this.active);
    }
    const page = 10;
    const moves = { ArrowDown: this.active + 1, ArrowUp: this.active - 1, PageDown: this.active + page,
      PageUp: this.active - page, Home: 0, End: last };
    if (!(event.key in moves)) return;
    event.preventDefault();
    event.stopPropagation();
    this.rows[this.active].setAttribute("aria-selected", "false");
    this.active = Math.min(last, Math.max(0, moves[event.key]));
    const row = this.rows[this.active];
    row.setAttribute("aria-selected", "true");
    Find("table", this.section).setAttribute("aria-activedescendant", row.id);
    row.scrollIntoView({ block: "nearest" });
  }
}
