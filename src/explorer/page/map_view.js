// One dump's map: a row per unit, a cell per block, in the model's palette,
// drawn on a canvas that covers only the visible part of a scrolling frame.
// A redraw touches the visible cells alone, so it costs the same for the
// largest dump as for a small one. The unit offsets stay at the left and
// the block axis at the top while the cells scroll under them.

import { States } from "./dumps.js";
import { Hex8 } from "./words.js";

// Cell sizes by zoom level, in CSS pixels; rows are 2 apart, and 5 more
// where the marks of differences go below the cells.
export const ZoomLevels = [
  { width: 1, height: 4 }, { width: 2, height: 6 }, { width: 3, height: 8 },
  { width: 4, height: 10 }, { width: 6, height: 12 }, { width: 8, height: 16 },
  { width: 12, height: 20 }, { width: 16, height: 24 },
];
const GridLeft = 72;  // room for the unit offsets
const GridTop = 22;   // room for the block axis
const MarkLane = 5;
export const MarkKinds = { changed: 1, onlyHere: 2 };

export class MapView {
  // `figure` holds the frame; `callbacks` has select(position),
  // move(position, key) and hover(position, x, y) / hover(null).
  constructor(figure, callbacks) {
    this.figure = figure;
    this.scroller = figure.querySelector(".scroller");
    this.spacer = figure.querySelector(".spacer");
    this.canvas = figure.querySelector("canvas");
    this.callbacks = callbacks;
    this.dump = null;
    this.marks = null;
    this.selected = null;
    this.zoom = ZoomLevels[2];
    this.pending = false;
    this.scroller.addEventListener("scroll", () => this.redrawSoon());
    new ResizeObserver(() => this.fitCanvas()).observe(this.scroller);
    this.listen();
  }

  // Shows `dump` (or nothing), without marks or a selection.
  show(dump) {
    this.dump = dump;
    this.marks = null;
    this.selected = null;
    this.cut = dump ? CutPosition(dump) : null;
    this.figure.hidden = !dump;
    this.layout();
  }

  setZoom(level) { this.zoom = level; this.layout(); }
  // Marks by position (MarkKinds), or null.
  setMarks(marks) { this.marks = marks; this.layout(); }
  setSelected(position) { this.selected = position; this.redrawSoon(); }

  pitch() { return this.zoom.height + 2 + (this.marks ? MarkLane : 0); }

  // The spacer gives the frame the whole map's size to scroll over.
  layout() {
    if (!this.dump) return;
    const { width } = this.zoom;
    this.spacer.style.width = `${GridLeft + this.dump.blocksPerUnit * width + 8}px`;
    this.spacer.style.height = `${GridTop + this.dump.units * this.pitch() + 8}px`;
    const geometry = this.scroller.dataset;
    geometry.cellWidth = width;
    geometry.cellHeight = this.zoom.height;
    geometry.rowPitch = this.pitch();
    geometry.gridLeft = GridLeft;
    geometry.gridTop = GridTop;
    this.fitCanvas();
  }

  fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = this.scroller.clientWidth, height = this.scroller.clientHeight;
    this.canvas.style.width = `${width}px`;
    this.canvas.style.height = `${height}px`;
    this.canvas.width = Math.round(width * ratio);
    this.canvas.height = Math.round(height * ratio);
    this.draw();
  }

  redrawSoon() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.draw();
    });
  }

  // The rows and block indexes the frame shows now.
  visible() {
    const pitch = this.pitch(), { width } = this.zoom;
    const top = this.scroller.scrollTop, left = this.scroller.scrollLeft;
    const rows = this.scroller.clientHeight - GridTop, columns = this.scroller.clientWidth - GridLeft;
    return {
      firstUnit: Math.max(0, Math.floor(top / pitch)),
      lastUnit: Math.min(this.dump.units - 1, Math.floor((top + rows) / pitch)),
      firstIndex: Math.max(0, Math.floor(left / width)),
      lastIndex: Math.min(this.dump.blocksPerUnit - 1, Math.floor((left + columns) / width)),
      top, left,
    };
  }

  draw() {
    if (!this.dump || this.canvas.width === 0) return;
    const started = performance.now();
    const context = this.canvas.getContext("2d");
    const ratio = this.canvas.width / Math.max(1, this.scroller.clientWidth);
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.fillStyle = "#FFFFFF";
    context.fillRect(0, 0, this.scroller.clientWidth, this.scroller.clientHeight);
    const seen = this.visible();
    context.save();
    context.beginPath();
    context.rect(GridLeft, GridTop, this.scroller.clientWidth - GridLeft, this.scroller.clientHeight - GridTop);
    context.clip();
    this.drawCells(context, seen);
    if (this.marks) this.drawMarks(context, seen);
    if (this.cut !== null) this.drawFrame(context, this.cut, seen, "#000000", "#FFFFFF");
    if (this.selected !== null) this.drawFrame(context, this.selected, seen, "#0050C0", "#FFFFFF", 2);
    context.restore();
    this.drawLabels(context, seen);
    performance.clearMeasures("quarnix3 map drawn");
    performance.measure("quarnix3 map drawn", { start: started, end: performance.now(), detail: this.figure.id });
  }

  cellX(index, seen) { return GridLeft + index * this.zoom.width - seen.left; }
  rowY(unit, seen) { return GridTop + unit * this.pitch() - seen.top; }

  // Each visible run of one state in a row as one rectangle.
  drawCells(context, seen) {
    const states = this.dump.states(), palette = States(), per = this.dump.blocksPerUnit;
    for (let unit = seen.firstUnit; unit <= seen.lastUnit; ++unit) {
      const y = this.rowY(unit, seen);
      for (let index = seen.firstIndex; index <= seen.lastIndex;) {
        const state = states[unit * per + index];
        let end = index + 1;
        while (end <= seen.lastIndex && states[unit * per + end] === state) ++end;
        context.fillStyle = palette[state].colour;
        context.fillRect(this.cellX(index, seen), y, (end - index) * this.zoom.width, this.zoom.height);
        index = end;
      }
    }
  }

  // Below each marked cell: a solid bar where its name changed, an open
  // one where only this dump has it.
  drawMarks(context, seen) {
    const per = this.dump.blocksPerUnit, { width, height } = this.zoom;
    context.fillStyle = "#000000";
    for (let unit = seen.firstUnit; unit <= seen.lastUnit; ++unit) {
      const y = this.rowY(unit, seen) + height + 1;
      for (let index = seen.firstIndex; index <= seen.lastIndex; ++index) {
        const mark = this.marks[unit * per + index];
        if (!mark) continue;
        const x = this.cellX(index, seen);
        if (mark === MarkKinds.changed) {
          context.fillRect(x, y, width, MarkLane - 1);
        } else {
          context.fillRect(x, y, width, 1);
          context.fillRect(x, y + MarkLane - 2, width, 1);
        }
      }
    }
  }

  // A frame outside a frame around the cell at `position`, which shows on
  // a cell of any colour.
  drawFrame(context, position, seen, outer, inner, thickness = 1) {
    const per = this.dump.blocksPerUnit;
    const x = this.cellX(position % per, seen), y = this.rowY(Math.floor(position / per), seen);
    const { width, height } = this.zoom;
    context.lineWidth = thickness;
    for (const [margin, colour] of [[1 + thickness, outer], [1, inner]]) {
      context.strokeStyle = colour;
      context.strokeRect(x - margin + 0.5, y - margin + 0.5, width + 2 * margin - 1, height + 2 * margin - 1);
    }
  }

  // The unit offsets down the left and the block axis along the top.
  drawLabels(context, seen) {
    context.fillStyle = "#FFFFFF";
    context.fillRect(0, 0, GridLeft, this.scroller.clientHeight);
    context.fillRect(0, 0, this.scroller.clientWidth, GridTop);
    context.fillStyle = "#000000";
    context.font = "10px ui-monospace, monospace";
    context.textBaseline = "middle";
    context.textAlign = "left";
    const per = this.dump.blocksPerUnit;
    if (this.zoom.height >= 8)
      for (let unit = seen.firstUnit; unit <= seen.lastUnit; ++unit)
        context.fillText(Hex8(this.dump.offset(unit * per)), 4, this.rowY(unit, seen) + this.zoom.height / 2);
    context.textAlign = "center";
    context.save();
    context.beginPath();
    context.rect(GridLeft, 0, this.scroller.clientWidth - GridLeft, GridTop);
    context.clip();
    for (let index = 0; index < per; index += 16) {
      const x = this.cellX(index, seen) + this.zoom.width / 2;
      context.fillRect(Math.round(x) - 1, GridTop - 6, 2, 4);
      if (index % 32 === 0) context.fillText(String(index), x, 8);
    }
    context.restore();
  }

  // The position under the point (clientX, clientY), or null.
  positionAt(clientX, clientY) {
    if (!this.dump) return null;
    const box = this.canvas.getBoundingClientRect();
    const x = clientX - box.left, y = clientY - box.top;
    if (x < GridLeft || y < GridTop || x >= this.scroller.clientWidth || y >= this.scroller.clientHeight) return null;
    const index = Math.floor((x - GridLeft + this.scroller.scrollLeft) / this.zoom.width);
    const row = y - GridTop + this.scroller.scrollTop;
    const unit = Math.floor(row / this.pitch());
    if (row - unit * this.pitch() >= this.zoom.height) return null;  // between rows
    if (index >= this.dump.blocksPerUnit || unit >= this.dump.units) return null;
    return unit * this.dump.blocksPerUnit + index;
  }

  // Scrolls so that `position`'s cell is in view, with a row around it.
  reveal(position) {
    const per = this.dump.blocksPerUnit, pitch = this.pitch(), { width } = this.zoom;
    const unit = Math.floor(position / per), index = position % per;
    const rows = this.scroller.clientHeight - GridTop, columns = this.scroller.clientWidth - GridLeft;
    const top = unit * pitch, left = index * width;
    if (top - pitch < this.scroller.scrollTop || top + 2 * pitch > this.scroller.scrollTop + rows)
      this.scroller.scrollTop = Math.max(0, top - Math.floor(rows / 2));
    if (left < this.scroller.scrollLeft || left + width > this.scroller.scrollLeft + columns)
      this.scroller.scrollLeft = Math.max(0, left - Math.floor(columns / 2));
  }

  // Rows the frame shows at once, for Page Up and Page Down.
  rowsInView() { return Math.max(1, Math.floor((this.scroller.clientHeight - GridTop) / this.pitch())); }

  listen() {
    this.scroller.addEventListener("click", (event) => {
      const position = this.positionAt(event.clientX, event.clientY);
      if (position !== null) this.callbacks.select(position);
    });
    this.scroller.addEventListener("mousemove", (event) => {
      this.callbacks.hover(this.positionAt(event.clientX, event.clientY), event.clientX, event.clientY);
    });
    this.scroller.addEventListener("mouseleave", () => this.callbacks.hover(null));
    this.scroller.addEventListener("keydown", (event) => {
      if (!this.dump || event.altKey || event.metaKey) return;
      const target = this.keyTarget(event);
      if (target === null) return;
      event.preventDefault();
      this.callbacks.select(target);
    });
  }

  // Where a key moves the selection: the arrows by a block (on past a
  // row's end) or a unit, Page Up and Down by a screen of units, Home and
  // End to the row's ends (with Ctrl, the map's); null for another key.
  keyTarget(event) {
    const per = this.dump.blocksPerUnit, last = this.dump.positions - 1;
    const at = this.selected ?? 0;
    const row = at - (at % per);
    const moves = {
      ArrowRight: at + 1, ArrowLeft: at - 1, ArrowDown: at + per, ArrowUp: at - per,
      PageDown: at + per * this.rowsInView(), PageUp: at - per * this.rowsInView(),
      Home: event.ctrlKey ? 0 : row, End: event.ctrlKey ? last : row + per - 1,
    };
    if (!(event.key in moves)) return null;
    if (this.selected === null) return 0;
    return Math.min(last, Math.max(0, moves[event.key]));
  }
}

// The position of the block the end of a cut dump holds part of, or null.
function CutPosition(dump) {
  let position = dump.positions - 1;
  while (position > 0 && dump.blockBytes(position) === 0) --position;
  const bytes = dump.blockBytes(position);
  return bytes > 0 && bytes < dump.blockSize ? position : null;
}
