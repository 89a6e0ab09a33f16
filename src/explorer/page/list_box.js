// A list of any length that is one Tab stop: its frame takes the focus,
// the arrow keys, Page Up, Page Down, Home and End move through its rows,
// and the row reached is chosen at once (Enter and a click choose it too).
// The frame names that row to assistive technology (aria-activedescendant).
// A list may hold millions of rows (every copy of number 0000 in an
// all-zero dump), so it makes only the rows its frame shows, each asked of
// its owner: neither its time nor its memory grows with the count.

import { InNextFrame, Make } from "./dom.js";

const RowEms = 1.6;  // a row's height, in the root font's size
// The tallest the list's scrolling room is made, in CSS pixels: a browser
// lays out nothing much taller than 2^25 pixels. A list that would be
// taller scrolls by more than a row a pixel.
const TallestRoom = 1 << 22;

export class tListBox {
  // A list in `frame` (an element the page gives it), its rows' ids
  // starting with `id`; `Row(k, item)` fills the item of row `k`, and
  // `Choose(k)` is called when row `k` is chosen.
  constructor(frame, { id, label, Row, Choose }) {
    Object.assign(this, { frame, id, Row, Choose });
    frame.classList.add("list-box");
    frame.setAttribute("role", "listbox");
    frame.setAttribute("tabindex", "0");
    frame.setAttribute("aria-label", label);
    this.room = Make("div", undefined, { class: "room" });
    this.list = Make("div", undefined, { class: "rows", role: "presentation" });
    this.room.append(this.list);
    frame.replaceChildren(this.room);
    this.count = 0;
    this.active = null;  // the chosen row, or null
    this.drawn = null;   // { first, last }: the rows made
    this.DrawSoon = InNextFrame(() => this.Draw());
    frame.addEventListener("scroll", this.DrawSoon);
    frame.addEventListener("keydown", (event) => this.OnKey(event));
    frame.addEventListener("click", (event) => this.OnClick(event));
    new ResizeObserver(() => this.Draw()).observe(frame);
  }

  // `count` rows, row `active` (or null) the chosen one, in view.
  Show(count, active) {
    this.count = count;
    this.active = active;
    this.row = RowEms * parseFloat(getComputedStyle(document.documentElement).fontSize);
    this.room.style.height = `${Math.min(TallestRoom, count * this.row)}px`;
    this.drawn = null;
    if (active !== null) this.Reveal(active);
    this.Draw();
  }

  // Row `k` (or null) marked as the chosen one, in view.
  SetActive(k) {
    this.active = k;
    if (k !== null) this.Reveal(k);
    this.drawn = null;
    this.Draw();
  }

  // Where the frame stands: the row at its top, with a fraction for a row
  // in part above it, how many rows it shows, and the room it scrolls by.
  Place() {
    const rows = this.frame.clientHeight / this.row;
    const room = this.room.offsetHeight - this.frame.clientHeight;
    const top = room > 0 ? (this.frame.scrollTop / room) * (this.count - rows) : 0;
    return { top, rows, room };
  }

  // Scrolls so that row `k` is in view, near the middle unless it is.
  Reveal(k) {
    const { top, rows, room } = this.Place();
    if (room <= 0 || (k >= top && k + 1 <= top + rows)) return;
    const wanted = Math.min(Math.max(0, k - (rows - 1) / 2), this.count - rows);
    this.frame.scrollTop = (wanted / (this.count - rows)) * room;
  }

  // The rows in view, and none other; the rows already there stay.
  Draw() {
    if (!this.row) return;
    const { top, rows } = this.Place();
    const first = Math.floor(top), last = Math.min(this.count - 1, Math.floor(top + rows));
    this.list.style.transform = `translateY(${this.frame.scrollTop - (top - first) * this.row}px)`;
    if (this.drawn?.first === first && this.drawn.last === last) return;
    this.drawn = { first, last };
    const items = [];
    for (let k = first; k <= last; ++k) items.push(this.MakeRow(k));
    this.list.replaceChildren(...items);
    if (this.active !== null && this.active >= first && this.active <= last)
      this.frame.setAttribute("aria-activedescendant", `${this.id}-${this.active}`);
    else this.frame.removeAttribute("aria-activedescendant");
  }

  MakeRow(k) {
    const item = Make("div", undefined, { role: "option", id: `${this.id}-${k}`, "aria-selected": String(k === this.active),
      "data-index": String(k) });
    item.style.height = item.style.lineHeight = `${this.row}px`;
    this.Row(k, item);
    return item;
  }

  // Takes the focus, its frame scrolled into view as little as it takes.
  Focus() {
    this.frame.focus({ preventScroll: true });
    this.frame.scrollIntoView({ block: "nearest" });
  }

  RowsInView() { return Math.max(1, Math.floor(this.frame.clientHeight / this.row) - 1); }

  OnKey(event) {
    if (event.altKey || event.metaKey || event.ctrlKey || this.count === 0) return;
    const at = this.active ?? -1, last = this.count - 1;
    const moves = { ArrowDown: at + 1, ArrowUp: at - 1, PageDown: at + this.RowsInView(), PageUp: at - this.RowsInView(),
      Home: 0, End: last, Enter: Math.max(0, at) };
    if (!(event.key in moves)) return;
    event.preventDefault();
    event.stopPropagation();
    this.Choose(Math.min(last, Math.max(0, moves[event.key])));
  }

  OnClick(event) {
    const item = event.target.closest?.("[role=option]");
    if (item && this.frame.contains(item)) this.Choose(Number(item.dataset.index));
  }
}
