// A recurring number's copies in image order, the kept one marked, each
// with the ranges where it differs from the copy before, as buttons that
// show both copies. One number may have millions of copies (every block of
// an all-zero dump has number 0000), so the list makes only the rows its
// frame shows, asking the model for each: neither its time nor its memory
// grows with the count.

import { Find, Make } from "./dom.js";
import { Hex4, Hex8 } from "./words.js";

const RowEms = 1.75;  // a row's height, in the root font's size
// The tallest the list's scrolling room is made, in CSS pixels: a browser
// lays out nothing much taller than 2^25 pixels. A list that would be
// taller scrolls by more than a row a pixel.
const TallestRoom = 1 << 22;

export class tHistoryList {
  // `section` holds the list; `ShowPair(dump, before, copy, ranges, k)`
  // shows the copies at positions `before` and `copy` side by side, the
  // `ranges` where they differ marked, scrolled to the `k`th.
  constructor(section, ShowPair) {
    this.section = section;
    this.ShowPair = ShowPair;
    this.heading = Make("h3");
    this.frame = Make("div", undefined, { class: "rows", tabindex: "0" });
    this.room = Make("div", undefined, { class: "room" });
    this.list = Make("ol");
    this.room.append(this.list);
    this.frame.append(this.room);
    section.replaceChildren(this.heading, this.frame);
    this.shown = null;  // { dump, history, position }
    this.drawn = null;  // { first, last }: the copies whose rows are made
    this.pending = false;
    this.frame.addEventListener("scroll", () => this.DrawSoon());
  }

  // The copies of `history` (a tHistory of `dump`) with the one at
  // `position` marked and in view; hidden for a number that does not recur.
  Show(dump, history, position) {
    this.section.hidden = history.count < 2;
    if (this.section.hidden) return this.Hide();
    this.shown = { dump, history, position };
    this.drawn = null;
    this.row = RowEms * parseFloat(getComputedStyle(document.documentElement).fontSize);
    const number = dump.Numbers()[position];
    this.heading.textContent = `Number ${Hex4(number)}: ${history.count} copies in the dump`;
    this.room.style.height = `${Math.min(TallestRoom, history.count * this.row)}px`;
    this.Reveal(history.CopyAt(position) ?? 0);
    this.Draw();
  }

  Hide() {
    this.section.hidden = true;
    this.shown = null;
    this.list.replaceChildren();
  }

  // Where the frame stands: the copy at its top, with a fraction for a row
  // in part above it, and how many rows it shows.
  Place() {
    const rows = this.frame.clientHeight / this.row;
    const room = this.room.offsetHeight - this.frame.clientHeight;
    const top = room > 0 ? (this.frame.scrollTop / room) * (this.shown.history.count - rows) : 0;
    return { top, rows, room };
  }

  // Scrolls so that copy `k` is in view, near the middle unless it is.
  Reveal(k) {
    const { top, rows, room } = this.Place();
    if (room <= 0 || (k >= top && k + 1 <= top + rows)) return;
    const wanted = Math.min(Math.max(0, k - (rows - 1) / 2), this.shown.history.count - rows);
    this.frame.scrollTop = (wanted / (this.shown.history.count - rows)) * room;
  }

  DrawSoon() {
    if (this.pending || !this.shown) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      if (this.shown) this.Draw();
    });
  }

  // The rows in view, and none other; the rows already there stay.
  Draw() {
    const { top, rows } = this.Place();
    const first = Math.floor(top), last = Math.min(this.shown.history.count - 1, Math.floor(top + rows));
    this.list.style.transform = `translateY(${this.frame.scrollTop - (top - first) * this.row}px)`;
    if (this.drawn?.first === first && this.drawn.last === last) return;
    this.drawn = { first, last };
    const items = [];
    for (let k = first; k <= last; ++k) items.push(this.Row(k));
    this.list.replaceChildren(...items);
  }

  // "00040C00 (kept): bytes 0010-003F, 0200-0203", each range a button.
  Row(k) {
    const { dump, history, position } = this.shown;
    const copy = history.Position(k);
    const item = Make("li", `${Hex8(dump.Offset(copy))}${k + 1 === history.count ? " (kept)" : ""}: `);
    item.style.height = item.style.lineHeight = `${this.row}px`;
    if (copy === position) item.setAttribute("aria-current", "true");
    if (k === 0) {
      item.append("the first copy");
      return item;
    }
    const { text, ranges } = history.Changed(k);
    if (ranges.length === 0) {
      item.append("the same bytes as the copy before");
      return item;
    }
    const before = history.Position(k - 1);
    item.append("bytes ");
    text.split(", ").forEach((words, at) => {
      if (at) item.append(", ");
      const button = Make("button", words, { type: "button" });
      button.addEventListener("click", () => this.ShowPair(dump, before, copy, ranges, at));
      item.append(button);
    });
    return item;
  }
}
