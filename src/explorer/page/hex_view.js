// Bytes as hex and ASCII with a byte cursor: one block's bytes, each line
// led by its image offset; two copies side by side with one column of
// offsets within the copies between them; or three reads or more side by
// side after one column of offsets. Each side marks its own bytes: where
// it differs from the other (changed), where A's edits changed it
// (edited), where the reads have no majority (unsure), in the hex and the
// ASCII alike. As many bytes a line as the width holds, 16, 8 or 4. The
// cursor is one byte of one side; the arrow keys move it, shift with them
// or a drag selects from where it was; the sides scroll as one, line for
// line. Typed hex digits or ASCII go over the byte at the cursor, in the
// column the cursor types in.
//
//   Offset    00 01 02 03 ...  ASCII            one block, n bytes a line:
//   00040C00  41 42 43 44 ...  ABCD...          8 + 2 + (3n - 1) + 2 + n
//
//   41 42 ...  AB..  0000  41 43 ...  AC..      two copies: 2 (4n + 1) + 8
//
//   0000  41 42 ...  AB..   41 42 ...  AB..   41 43 ...  AC..
//                                               k sides: 6 + k (4n + 1) + 3 (k - 1)
//
// A line is text, with the marked bytes' runs in marks; the cursor and the
// selection are drawn over the text, placed by the font's character
// cells, so that a block costs a few dozen elements whatever it holds.
// The view is one Tab stop.

import { Make } from "./dom.js";
import { Hex, Hex2, Hex4 } from "./words.js";

const Widths = [16, 8, 4];
// The kinds of marks a side's bytes may have, each a list of ranges on
// the side: { changed, edited, unsure }.
const MarkNames = ["changed", "edited", "unsure"];

// `text` in `width` characters: cut short with an ellipsis, or padded.
function Fitted(text, width) {
  return text.length > width ? `${text.slice(0, width - 1)}\u2026` : text.padEnd(width);
}

function Escaped(text) {
  return text.replace(/[&<>"]/g, (character) => `&#${character.charCodeAt(0)};`);
}

function Printable(byte) {
  if (byte < 0x20 || byte >= 0x7F) return ".";
  return { 0x26: "&amp;", 0x3C: "&lt;", 0x3E: "&gt;" }[byte] ?? String.fromCharCode(byte);
}

// Where a line's columns start, in characters, for `count` sides of
// `perLine` bytes a line: each side's hex and ASCII, the offsets, and the
// line's width.
function Columns(count, perLine) {
  const n = perLine;
  if (count === 1) return { sides: [{ hex: 10, text: 3 * n + 11 }], offset: 0, width: 4 * n + 11 };
  if (count === 2) {
    return { sides: [{ hex: 0, text: 3 * n + 1 }, { hex: 4 * n + 9, text: 7 * n + 10 }], offset: 4 * n + 3,
      width: 8 * n + 10 };
  }
  const sides = Array.from({ length: count }, (_, k) => ({ hex: 6 + k * (4 * n + 4), text: 6 + k * (4 * n + 4) + 3 * n + 1 }));
  return { sides, offset: 0, width: 6 + count * (4 * n + 1) + 3 * (count - 1) };
}

// Whether offset `at` lies in one of `ranges` ([first, last] pairs, in
// order).
function InRanges(ranges, at) {
  let low = 0, high = ranges.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (ranges[middle][1] < at) low = middle + 1;
    else high = middle;
  }
  return low < ranges.length && ranges[low][0] <= at;
}

export class tHexView {
  // A view in `element`; `callbacks` has MoveCursor(side, at, extend,
  // column), Step(by) for the next and previous marked byte, Copy(), and
  // Type(key) for a key that may type over the byte at the cursor.
  constructor(element, callbacks) {
    this.element = element;
    this.callbacks = callbacks;
    this.sides = [];
    this.cursor = null;
    this.perLine = 16;
    element.setAttribute("tabindex", "0");
    element.addEventListener("keydown", (event) => this.OnKey(event));
    element.addEventListener("mousedown", (event) => this.OnPress(event));
    element.addEventListener("mousemove", (event) => this.OnDrag(event));
    document.addEventListener("mouseup", () => { this.dragging = false; });
    new ResizeObserver(() => this.Fit()).observe(element);
  }

  // Shows `sides` ([{ title, offset, bytes, changed, edited, unsure }]:
  // one block, two copies or several reads side by side, each with its
  // marked bytes' ranges), and `cursor` ({ side, anchor, at, column,
  // nibble }).
  Show(sides, cursor) {
    this.sides = sides;
    this.perLine = this.Width();
    this.columns = Columns(sides.length, this.perLine);
    this.Build();
    this.cursor = null;
    this.SetCursor(cursor);
  }

  // The widest line that fits, in bytes.
  Width() {
    const style = getComputedStyle(this.element);
    const room = this.element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 2;
    const count = Math.max(1, this.sides.length);
    return Widths.find((n) => Columns(count, n).width * this.CharacterWidth() <= room) ?? Widths[Widths.length - 1];
  }

  CharacterWidth() {
    if (!this.character) {
      const probe = Make("span", "0".repeat(64), { class: "probe" });
      this.element.append(probe);
      this.character = probe.getBoundingClientRect().width / 64;
      probe.remove();
    }
    return this.character || 8;
  }

  // Lays the lines out again when the width holds another count a line.
  Fit() {
    if (this.sides.length === 0 || this.Width() === this.perLine) return;
    this.Show(this.sides, this.cursor);
  }

  Length() { return Math.max(0, ...this.sides.map((side) => side.bytes.length)); }

  Build() {
    const count = this.sides.length, n = this.perLine;
    const heading = `${Array.from({ length: n }, (_, k) => Hex2(k)).join(" ")}  ${"ASCII".padEnd(n).slice(0, n)}`;
    const head = count === 1 ? `Offset    ${heading}` : count === 2 ? `${heading}  Byte  ${heading}`
      : `Byte  ${Array(count).fill(heading).join("   ")}`;
    const lines = [];
    for (let start = 0; start < this.Length(); start += n) lines.push(`<div class="line">${this.Line(start)}</div>`);
    this.element.classList.toggle("pair", count > 1);
    this.element.dataset.perLine = String(n);
    this.element.dataset.sides = String(count);
    this.element.innerHTML = `${this.Titles()}<div class="head" aria-hidden="true">${head}</div>` +
      `<div class="body">${lines.join("")}</div>`;
    this.body = this.element.querySelector(".body");
    this.lineHeight = this.body.firstElementChild?.getBoundingClientRect().height || 18;
    this.drawn = [];
  }

  // The sides' titles above their columns, where there are several.
  Titles() {
    if (this.sides.length < 2) return "";
    const width = 4 * this.perLine + 1;
    let line = "";
    this.sides.forEach(({ title }, k) => { line = line.padEnd(this.columns.sides[k].hex) + Fitted(title, width); });
    return `<div class="titles">${Escaped(line.trimEnd())}</div>`;
  }

  // The line of bytes from `start` on: its offset and each side's bytes.
  Line(start) {
    const [first, ...others] = this.sides.map((_, k) => this.LineOf(k, start));
    const offset = (digits) => `<span class="offset">${digits}</span>`;
    if (this.sides.length === 1) return `${offset(Hex(this.sides[0].offset + start, 8))}  ${first}`;
    if (this.sides.length === 2) return `${first}  ${offset(Hex4(start))}  ${others[0]}`;
    return `${offset(Hex4(start))}  ${[first, ...others].join("   ")}`;
  }

  // Side `k`'s bytes from `start`: hex, two spaces, ASCII, the marked
  // bytes' runs in marks of their kinds in each; a line past its end is
  // blank.
  LineOf(k, start) {
    const side = this.sides[k], { bytes } = side;
    const end = Math.min(bytes.length, start + this.perLine);
    const Runs = (Each, between) => {
      const parts = [];
      let run = "";
      for (let at = start; at < end; ++at) {
        const marks = MarkNames.filter((name) => side[name] && InRanges(side[name], at)).join(" ");
        if (marks !== run) parts.push(`${run ? "</mark>" : ""}${at > start ? between : ""}${marks ? `<mark class="${marks}">` : ""}`);
        else if (at > start) parts.push(between);
        parts.push(Each(bytes[at]));
        run = marks;
      }
      if (run) parts.push("</mark>");
      return parts.join("");
    };
    const missing = start + this.perLine - Math.max(start, end);
    const hex = Runs(Hex2, " ") + " ".repeat(3 * missing - (end > start ? 0 : 1));
    return `${hex}  ${Runs(Printable, "")}${" ".repeat(missing)}`;
  }

  // Moves the cursor and the selection to `cursor`, its line in view. The
  // column it types in holds the cursor; the other, and the other sides,
  // an echo of it.
  SetCursor(cursor) {
    this.cursor = cursor && { ...cursor };
    for (const element of this.drawn) element.remove();
    this.drawn = [];
    if (!this.cursor || !this.sides[this.cursor.side]?.bytes.length) return;
    const { side, anchor, at, column = "hex", nibble = 0 } = this.cursor;
    const first = Math.min(anchor, at), last = Math.max(anchor, at);
    if (last > first) this.DrawSelection(side, first, last);
    this.sides.forEach((_, k) => {
      if (at >= this.sides[k].bytes.length) return;
      const Kind = (part) => (k !== side ? "echo" : part === column ? "cursor typing" : "cursor");
      this.Box(Kind("hex"), k, "hex", at, at, k === side ? { id: "hex-cursor" } : {});
      this.Box(Kind("text"), k, "text", at, at);
      if (k === side && column === "hex") this.Digit(side, at, nibble);
    });
    this.RevealLine(Math.floor(at / this.perLine));
  }

  // The selection, a box a line over the hex and one over the ASCII.
  DrawSelection(side, first, last) {
    const n = this.perLine;
    for (let line = Math.floor(first / n); line <= Math.floor(last / n); ++line) {
      const from = Math.max(first, line * n), to = Math.min(last, line * n + n - 1);
      this.Box("selected", side, "hex", from, to);
      this.Box("selected", side, "text", from, to);
    }
  }

  // A box of kind `kind` over bytes `from` to `to` (on one line) of side
  // `side`'s hex or ASCII (`part`).
  Box(kind, side, part, from, to, attributes = {}) {
    const n = this.perLine;
    const column = this.columns.sides[side][part];
    const step = part === "hex" ? 3 : 1, width = part === "hex" ? 2 : 1;
    this.Place(kind, column + step * (from % n), step * (to - from) + width, Math.floor(from / n), attributes);
  }

  // The mark under the hex digit the next digit typed goes over.
  Digit(side, at, nibble) {
    const n = this.perLine;
    this.Place("digit", this.columns.sides[side].hex + 3 * (at % n) + nibble, 1, Math.floor(at / n));
  }

  Place(kind, column, width, line, attributes = {}) {
    const character = this.CharacterWidth();
    const box = Make("div", undefined, { class: `box ${kind}`, ...attributes });
    box.style.left = `${column * character}px`;
    box.style.width = `${width * character}px`;
    box.style.top = `${line * this.lineHeight}px`;
    box.style.height = `${this.lineHeight}px`;
    this.body.append(box);
    this.drawn.push(box);
  }

  // The element that shows the cursor's byte, or null.
  CursorCell() { return this.element.querySelector("#hex-cursor"); }

  // Scrolls the view so that line `line` is in view below the headings.
  RevealLine(line) {
    const view = this.element, heading = this.body.offsetTop;
    const top = heading + line * this.lineHeight, bottom = top + this.lineHeight;
    if (top - heading < view.scrollTop) view.scrollTop = top - heading;
    else if (bottom > view.scrollTop + view.clientHeight) view.scrollTop = bottom - view.clientHeight;
  }

  LinesInView() { return Math.max(1, Math.floor(this.element.clientHeight / this.lineHeight) - 3); }

  // The offset of the next marked byte past the cursor (`by` 1) or the
  // last one before it (`by` -1), of any side: the start of a run of
  // marks; null where there is none.
  ChangedByte(by) {
    if (!this.cursor) return null;
    const starts = [...new Set(this.sides.flatMap((side) => MarkNames.flatMap((name) => (side[name] ?? []).map(([first]) => first))))]
      .sort((a, b) => a - b);
    if (by > 0) return starts.find((first) => first > this.cursor.at) ?? null;
    return starts.filter((first) => first < this.cursor.at).pop() ?? null;
  }

  OnKey(event) {
    if (!this.cursor || event.altKey || event.metaKey) return;
    if (event.ctrlKey && (event.key === "c" || event.key === "C")) {
      event.preventDefault();
      return this.callbacks.Copy();
    }
    if (event.ctrlKey && (event.key === "ArrowRight" || event.key === "ArrowLeft")) {
      event.preventDefault();
      event.stopPropagation();
      return this.callbacks.MoveCursor(this.cursor.side, this.cursor.at, false, event.key === "ArrowRight" ? "text" : "hex");
    }
    if (!event.ctrlKey && event.key.length === 1 && this.callbacks.Type(event.key)) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    if (!event.ctrlKey && (event.key === "]" || event.key === "[")) {
      event.preventDefault();
      return this.callbacks.Step(event.key === "]" ? 1 : -1);
    }
    const target = this.KeyTarget(event);
    if (target === null) return;
    event.preventDefault();
    event.stopPropagation();
    this.callbacks.MoveCursor(this.cursor.side, target, event.shiftKey);
  }

  // Where a key moves the cursor: the arrows by a byte or a line, Page Up
  // and Down by a screen, Home and End to the line's ends (with Ctrl, the
  // bytes' ends); null for another key.
  KeyTarget(event) {
    const { at } = this.cursor, n = this.perLine;
    const last = this.sides[this.cursor.side].bytes.length - 1;
    const start = at - (at % n);
    const moves = {
      ArrowRight: at + 1, ArrowLeft: at - 1, ArrowDown: at + n, ArrowUp: at - n,
      PageDown: at + n * this.LinesInView(), PageUp: at - n * this.LinesInView(),
      Home: event.ctrlKey ? 0 : start, End: event.ctrlKey ? last : start + n - 1,
    };
    if (!(event.key in moves) || last < 0) return null;
    return Math.min(last, Math.max(0, moves[event.key]));
  }

  // The side, byte and column under the pointer, from the character cell
  // it is in; or null off the bytes.
  CellAt(event) {
    if (!this.body) return null;
    const box = this.body.getBoundingClientRect();
    const line = Math.floor((event.clientY - box.top) / this.lineHeight);
    const column = Math.floor((event.clientX - box.left) / this.CharacterWidth());
    const n = this.perLine;
    if (line < 0 || event.clientY < box.top) return null;
    for (const [side, { hex, text }] of this.columns.sides.entries()) {
      const inHex = column >= hex && column < hex + 3 * n - 1;
      const index = inHex ? Math.floor((column - hex) / 3) : column >= text && column < text + n ? column - text : null;
      const at = index === null ? null : line * n + index;
      if (at !== null && at < this.sides[side].bytes.length) return { side, at, column: inHex ? "hex" : "text" };
    }
    return null;
  }

  OnPress(event) {
    const cell = event.button === 0 ? this.CellAt(event) : null;
    if (!cell) return;
    event.preventDefault();  // no text selection; the focus still comes
    this.element.focus({ preventScroll: true });
    this.dragging = true;
    this.callbacks.MoveCursor(cell.side, cell.at, event.shiftKey && cell.side === this.cursor?.side, cell.column);
  }

  OnDrag(event) {
    if (!this.dragging || !(event.buttons & 1)) return;
    const cell = this.CellAt(event);
    if (cell && cell.side === this.cursor?.side && cell.at !== this.cursor.at) this.callbacks.MoveCursor(cell.side, cell.at, true);
  }
}
