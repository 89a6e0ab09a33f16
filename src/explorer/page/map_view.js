// One dump's map: a row per unit, a cell per block, in the model's palette,
// drawn on a canvas that covers only the visible part of a scrolling frame.
// A redraw touches the visible cells alone, so it costs the same for the
// largest dump as for a small one. The unit offsets stay at the left and
// the block axis at the top while the cells scroll under them; below the
// cells, the marks of the differences (or of a vote), of a search's
// matches and of A's edits. Beside a
// map taller than its frame, a narrow overview of the whole dump shows
// where the view is, the selection and the marks; a click on it moves the
// view there.

import { States } from "./model.js";
import { MarkKinds } from "./differences.js";
import { Inks } from "./colours.js";
import { Find, InNextFrame } from "./dom.js";
import { Hex2, Hex8 } from "./words.js";

// Cell sizes by zoom level, in CSS pixels; rows are 2 apart, and more
// where the marks go below the cells.
export const ZoomLevels = [
  { width: 1, height: 4 }, { width: 2, height: 6 }, { width: 3, height: 8 }, { width: 4, height: 10 },
  { width: 5, height: 11 }, { width: 6, height: 12 }, { width: 8, height: 16 }, { width: 10, height: 18 },
  { width: 12, height: 20 }, { width: 16, height: 24 },
];
const GridLeft = 56;  // room for the unit offsets
const GridTop = 22;   // room for the block axis
const MarkLane = 5;   // the differences' marks
const SearchLane = 4; // the search's marks
const EditLane = 4;   // the edited blocks' marks
const LabelPitch = 12;  // unit offsets are drawn at least this far apart
const Margin = 4;     // the room the selection's frame takes around a cell

// The largest zoom level whose whole row fits a frame `width` pixels wide,
// for `blocks` blocks a row.
export function FittingLevel(width, blocks) {
  let level = 0;
  ZoomLevels.forEach(({ width: cell }, k) => { if (GridLeft + blocks * cell + 4 <= width) level = k; });
  return level;
}

// A difference's or a vote's mark of kind `mark` (MarkKinds) at (x, y),
// `width` wide, in the context's fill.
export function DrawMark(context, mark, x, y, width) {
  if (mark === MarkKinds.changed || mark === MarkKinds.outvoted) return context.fillRect(x, y, width, MarkLane - 1);
  if (mark === MarkKinds.onlyHere) {
    context.fillRect(x, y, width, 1);
    return context.fillRect(x, y + MarkLane - 2, width, 1);
  }
  context.fillRect(x, y, width, 2);
}

export class tMapView {
  // The map in `figure`, which it fills; `callbacks` has
  // Select(position), called when a click or a key selects a block,
  // Hover(position, x, y), or Hover(null) when the pointer leaves the
  // cells, and Scrolled(), called when the person scrolls the frame.
  constructor(figure, callbacks) {
    this.figure = figure;
    figure.innerHTML = `<figcaption></figcaption><div class="map-body"><div class="frame">
      <div class="scroller" tabindex="0" role="application" aria-roledescription="map" aria-describedby="keys">
      <div class="spacer"></div></div><canvas class="cells" aria-hidden="true"></canvas></div>
      <canvas class="overview" aria-hidden="true" title="The whole dump: click to go there"></canvas></div>`;
    this.scroller = Find(".scroller", figure);
    this.spacer = Find(".spacer", figure);
    this.canvas = Find("canvas.cells", figure);
    this.overview = Find("canvas.overview", figure);
    this.callbacks = callbacks;
    this.dump = null;
    this.marks = null;
    this.found = null;   // the search's marks, by position, or null
    this.edited = null;  // 1 by each edited block's position, or null
    this.unitMarks = null;  // by unit: 1 a difference, 2 a match, 4 an edit
    this.selected = null;
    this.cut = null;  // the block the end of the dump cuts, framed
    this.zoom = ZoomLevels[2];
    this.echo = null;  // the scroll position another map set, whose event is not the person's
    this.RedrawSoon = InNextFrame(() => this.Draw());
    this.scroller.addEventListener("scroll", () => this.OnScroll());
    new ResizeObserver(() => this.FitCanvas()).observe(this.scroller);
    this.Listen();
  }

  // Shows `dump` (or nothing), without marks or a selection.
  Show(dump, label) {
    this.dump = dump;
    this.marks = this.found = this.edited = this.unitMarks = null;
    this.selected = null;
    this.cut = dump ? dump.CutPosition() : null;
    this.figure.hidden = !dump;
    if (dump) this.scroller.setAttribute("aria-label", label);
    this.Layout();
  }

  SetZoom(level) {
    if (level === this.zoom) return;
    this.zoom = level;
    this.Layout();
  }
  // The differences' marks by position (MarkKinds), or null.
  SetMarks(marks) {
    this.marks = marks;
    this.unitMarks = null;
    this.Layout();
  }
  // `Found()` gives the search's marks by position (1 where a match
  // starts), as they are when called; or null without a search.
  SetFound(Found) {
    this.found = Found;
    this.unitMarks = null;
    this.Layout();
  }
  // 1 by the position of each block A's edits changed, or null.
  SetEdited(edited) {
    if (!this.edited && !edited) return;
    const relayout = !this.edited !== !edited;
    this.edited = edited;
    this.unitMarks = null;
    if (relayout) this.Layout();
    else this.RedrawSoon();
  }
  SetSelected(position) { this.selected = position; this.RedrawSoon(); }

  Lanes() { return (this.marks ? MarkLane : 0) + (this.found ? SearchLane : 0) + (this.edited ? EditLane : 0); }
  Pitch() { return this.zoom.height + 2 + this.Lanes(); }

  // The spacer gives the frame the whole map's size to scroll over.
  Layout() {
    if (!this.dump) return;
    const { width } = this.zoom;
    this.spacer.style.width = `${GridLeft + this.dump.blocksPerUnit * width + 4}px`;
    this.spacer.style.height = `${GridTop + this.dump.units * this.Pitch() + 8}px`;
    const geometry = this.scroller.dataset;
    geometry.cellWidth = width;
    geometry.cellHeight = this.zoom.height;
    geometry.rowPitch = this.Pitch();
    geometry.gridLeft = GridLeft;
    geometry.gridTop = GridTop;
    geometry.searchLane = this.zoom.height + 1 + (this.marks ? MarkLane : 0);
    geometry.editLane = geometry.searchLane + (this.found ? SearchLane : 0);
    this.FitCanvas();
  }

  FitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = this.scroller.clientWidth, height = this.scroller.clientHeight;
    // A canvas given a size is cleared and made anew, even at the size it
    // had, so only a size that changed is given; Draw paints it whole.
    for (const [canvas, across] of [[this.canvas, width], [this.overview, this.overview.clientWidth]]) {
      canvas.style.height = `${height}px`;
      const pixelsAcross = Math.round(across * ratio), pixelsDown = Math.round(height * ratio);
      if (canvas.width !== pixelsAcross) canvas.width = pixelsAcross;
      if (canvas.height !== pixelsDown) canvas.height = pixelsDown;
    }
    this.canvas.style.width = `${width}px`;
    this.Draw();
  }

  OnScroll() {
    this.RedrawSoon();
    const echo = this.echo;
    this.echo = null;
    if (echo && echo.top === this.scroller.scrollTop && echo.left === this.scroller.scrollLeft) return;
    this.callbacks.Scrolled?.();
  }

  // Scrolls to where `other` (a tMapView) stands, row for row.
  Follow(other) {
    const top = other.scroller.scrollTop, left = other.scroller.scrollLeft;
    if (top === this.scroller.scrollTop && left === this.scroller.scrollLeft) return;
    this.scroller.scrollTop = top;
    this.scroller.scrollLeft = left;
    this.echo = { top: this.scroller.scrollTop, left: this.scroller.scrollLeft };
  }

  // The rows and block indexes the frame shows now.
  Visible() {
    const pitch = this.Pitch(), { width } = this.zoom;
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

  Draw() {
    if (!this.dump || this.canvas.width === 0) return;
    const started = performance.now();
    const inks = Inks();
    const context = this.canvas.getContext("2d");
    const ratio = this.canvas.width / Math.max(1, this.scroller.clientWidth);
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.fillStyle = inks.paper;
    context.fillRect(0, 0, this.scroller.clientWidth, this.scroller.clientHeight);
    const seen = this.Visible();
    const width = this.scroller.clientWidth, height = this.scroller.clientHeight;
    // The cells and marks within the grid; the frames around a cell also
    // in the margin beside it, so that a first row's or column's frame is
    // whole.
    this.Clipped(context, GridLeft, GridTop, width, height, () => {
      this.DrawCells(context, seen);
      if (inks.forced) this.DrawRowFrames(context, seen, inks);
      if (this.marks) this.DrawMarks(context, seen, inks);
      if (this.found) this.DrawFound(context, seen, inks);
      if (this.edited) this.DrawEdited(context, seen, inks);
    });
    this.Clipped(context, GridLeft - Margin, GridTop - Margin, width, height, () => {
      if (this.cut !== null) this.DrawFrame(context, this.cut, seen, inks.ink, inks.paper);
      if (this.selected !== null) this.DrawFrame(context, this.selected, seen, inks.selection, inks.paper, 2);
    });
    this.DrawLabels(context, seen, inks);
    this.DrawOverview(inks);
    performance.clearMeasures("quarnix3 map drawn");
    performance.measure("quarnix3 map drawn", { start: started, end: performance.now(), detail: this.figure.id });
  }

  // Runs `draw` with the drawing clipped to the rectangle from (left, top)
  // to (right, bottom).
  Clipped(context, left, top, right, bottom, draw) {
    context.save();
    context.beginPath();
    context.rect(left, top, right - left, bottom - top);
    context.clip();
    draw();
    context.restore();
  }

  CellX(index, seen) { return GridLeft + index * this.zoom.width - seen.left; }
  RowY(unit, seen) { return GridTop + unit * this.Pitch() - seen.top; }

  // Each visible run of one state in a row as one rectangle.
  DrawCells(context, seen) {
    const states = this.dump.States(), palette = States(), per = this.dump.blocksPerUnit;
    for (let unit = seen.firstUnit; unit <= seen.lastUnit; ++unit) {
      const y = this.RowY(unit, seen);
      for (let index = seen.firstIndex; index <= seen.lastIndex;) {
        const state = states[unit * per + index];
        let end = index + 1;
        while (end <= seen.lastIndex && states[unit * per + end] === state) ++end;
        context.fillStyle = palette[state].colour;
        context.fillRect(this.CellX(index, seen), y, (end - index) * this.zoom.width, this.zoom.height);
        index = end;
      }
    }
  }

  // Under a contrast theme, a line around each row, so that a cell as dark
  // (or as light) as the system's ground stays in sight.
  DrawRowFrames(context, seen, inks) {
    context.strokeStyle = inks.ink;
    context.lineWidth = 1;
    const x = this.CellX(0, seen) - 0.5, width = this.dump.blocksPerUnit * this.zoom.width + 1;
    for (let unit = seen.firstUnit; unit <= seen.lastUnit; ++unit)
      context.strokeRect(x, this.RowY(unit, seen) - 0.5, width, this.zoom.height + 1);
  }

  // Below each marked cell: a solid bar where its name changed (or a read
  // was outvoted), an open one where only this dump has it, a half one
  // where a byte has no majority.
  DrawMarks(context, seen, inks) {
    const per = this.dump.blocksPerUnit, { width, height } = this.zoom;
    context.fillStyle = inks.ink;
    for (let unit = seen.firstUnit; unit <= seen.lastUnit; ++unit) {
      const y = this.RowY(unit, seen) + height + 1;
      for (let index = seen.firstIndex; index <= seen.lastIndex; ++index) {
        const mark = this.marks[unit * per + index];
        if (mark) DrawMark(context, mark, this.CellX(index, seen), y, width);
      }
    }
  }

  // Below the search's lane, a bar under each block A's edits changed.
  DrawEdited(context, seen, inks) {
    const per = this.dump.blocksPerUnit, { width, height } = this.zoom;
    context.fillStyle = inks.edit;
    for (let unit = seen.firstUnit; unit <= seen.lastUnit; ++unit) {
      const y = this.RowY(unit, seen) + height + 1 + (this.marks ? MarkLane : 0) + (this.found ? SearchLane : 0);
      for (let index = seen.firstIndex; index <= seen.lastIndex; ++index)
        if (this.edited[unit * per + index]) context.fillRect(this.CellX(index, seen), y, width, EditLane - 1);
    }
  }

  // Below the differences' lane, a bar under each block where a match of
  // the search starts.
  DrawFound(context, seen, inks) {
    const per = this.dump.blocksPerUnit, { width, height } = this.zoom;
    const found = this.found();
    if (!found) return;
    context.fillStyle = inks.search;
    for (let unit = seen.firstUnit; unit <= seen.lastUnit; ++unit) {
      const y = this.RowY(unit, seen) + height + 1 + (this.marks ? MarkLane : 0);
      for (let index = seen.firstIndex; index <= seen.lastIndex; ++index)
        if (found[unit * per + index]) context.fillRect(this.CellX(index, seen), y, width, SearchLane - 1);
    }
  }

  // A frame outside a frame around the cell at `position`, which shows on
  // a cell of any colour.
  DrawFrame(context, position, seen, outer, inner, thickness = 1) {
    const per = this.dump.blocksPerUnit;
    const x = this.CellX(position % per, seen), y = this.RowY(Math.floor(position / per), seen);
    const { width, height } = this.zoom;
    context.lineWidth = thickness;
    for (const [margin, colour] of [[1 + thickness, outer], [1, inner]]) {
      context.strokeStyle = colour;
      context.strokeRect(x - margin + 0.5, y - margin + 0.5, width + 2 * margin - 1, height + 2 * margin - 1);
    }
  }

  // The unit offsets down the left, as many as have room, and the block
  // axis in hex along the top.
  DrawLabels(context, seen, inks) {
    context.fillStyle = inks.paper;
    context.fillRect(0, 0, GridLeft - Margin, this.scroller.clientHeight);
    context.fillRect(0, 0, this.scroller.clientWidth, GridTop - Margin);
    context.fillStyle = inks.ink;
    context.font = "10px ui-monospace, monospace";
    context.textBaseline = "middle";
    context.textAlign = "left";
    const per = this.dump.blocksPerUnit;
    const every = 2 ** Math.ceil(Math.log2(Math.max(1, LabelPitch / this.Pitch())));
    for (let unit = Math.ceil(seen.firstUnit / every) * every; unit <= seen.lastUnit; unit += every)
      context.fillText(Hex8(this.dump.Offset(unit * per)), 4, this.RowY(unit, seen) + this.zoom.height / 2);
    const labelled = this.zoom.width >= 2 ? 16 : 32;
    this.Clipped(context, GridLeft, 0, this.scroller.clientWidth, GridTop - Margin, () => {
      for (let index = 0; index < per; index += 16) {
        const x = this.CellX(index, seen);
        context.fillRect(Math.round(x), GridTop - Margin - 5, 1, 5);
        if (index % labelled === 0) context.fillText(Hex2(index), x + 1, 8);
      }
    });
  }

  // By unit: 1 where a difference is marked in it, 2 where a match is, 3
  // both; worked out once for each set of marks.
  UnitMarks() {
    if (this.unitMarks) return this.unitMarks;
    const per = this.dump.blocksPerUnit, units = new Uint8Array(this.dump.units);
    const found = this.found?.();
    for (let position = 0; position < this.dump.positions; ++position) {
      if (this.marks?.[position]) units[Math.floor(position / per)] |= 1;
      if (found?.[position]) units[Math.floor(position / per)] |= 2;
      if (this.edited?.[position]) units[Math.floor(position / per)] |= 4;
    }
    return (this.unitMarks = units);
  }

  // The overview: the whole dump top to bottom, the view as a band, the
  // differences' and the matches' units as ticks, the selection as a line.
  DrawOverview(inks) {
    const strip = this.overview, height = this.scroller.clientHeight;
    const long = this.scroller.scrollHeight > this.scroller.clientHeight + 1;
    strip.hidden = !long;
    if (!long) return;
    const width = strip.clientWidth, ratio = window.devicePixelRatio || 1;
    if (strip.width !== Math.round(width * ratio)) {
      strip.width = Math.round(width * ratio);
      strip.height = Math.round(height * ratio);
      strip.style.height = `${height}px`;
    }
    const context = strip.getContext("2d");
    context.setTransform(strip.width / width, 0, 0, strip.height / height, 0, 0);
    context.fillStyle = inks.quiet;
    context.fillRect(0, 0, width, height);
    const scale = height / this.dump.units;
    if (this.marks || this.found || this.edited) this.DrawOverviewMarks(context, width, scale, inks);
    const total = this.scroller.scrollHeight;
    context.strokeStyle = inks.view;
    context.lineWidth = 2;
    context.strokeRect(1, (this.scroller.scrollTop / total) * height + 1, width - 2,
      Math.max(4, (this.scroller.clientHeight / total) * height - 2));
    if (this.selected !== null) {
      context.fillStyle = inks.selection;
      context.fillRect(0, Math.floor((Math.floor(this.selected / this.dump.blocksPerUnit) + 0.5) * scale) - 1, width, 3);
    }
  }

  // The units with a difference marked as ticks on the overview's left
  // third, those with an edit on its middle third, those with a match on
  // its right third, `scale` pixels a unit.
  DrawOverviewMarks(context, width, scale, inks) {
    const marks = this.UnitMarks(), third = width / 3;
    for (let unit = 0; unit < this.dump.units; ++unit) {
      if (!marks[unit]) continue;
      const y = Math.floor(unit * scale), tall = Math.max(1, scale);
      for (const [bit, ink, left] of [[1, inks.ink, 0], [4, inks.edit, third], [2, inks.search, 2 * third]]) {
        context.fillStyle = ink;
        if (marks[unit] & bit) context.fillRect(left, y, third, tall);
      }
    }
  }

  // The view moved so that the overview's point `clientY` is in its middle.
  OverviewTo(clientY) {
    const box = this.overview.getBoundingClientRect();
    const fraction = Math.min(1, Math.max(0, (clientY - box.top) / box.height));
    this.scroller.scrollTop = fraction * this.scroller.scrollHeight - this.scroller.clientHeight / 2;
  }

  // The position under the point (clientX, clientY), or null.
  PositionAt(clientX, clientY) {
    if (!this.dump) return null;
    const box = this.canvas.getBoundingClientRect();
    const x = clientX - box.left, y = clientY - box.top;
    if (x < GridLeft || y < GridTop || x >= this.scroller.clientWidth || y >= this.scroller.clientHeight) return null;
    const index = Math.floor((x - GridLeft + this.scroller.scrollLeft) / this.zoom.width);
    const row = y - GridTop + this.scroller.scrollTop;
    const unit = Math.floor(row / this.Pitch());
    if (row - unit * this.Pitch() >= this.zoom.height) return null;  // between rows
    if (index >= this.dump.blocksPerUnit || unit >= this.dump.units) return null;
    return unit * this.dump.blocksPerUnit + index;
  }

  // Scrolls so that `position`'s cell is in view, with a row around it.
  Reveal(position) {
    const per = this.dump.blocksPerUnit, pitch = this.Pitch(), { width } = this.zoom;
    const unit = Math.floor(position / per), index = position % per;
    const rows = this.scroller.clientHeight - GridTop, columns = this.scroller.clientWidth - GridLeft;
    const top = unit * pitch, left = index * width;
    if (top - pitch < this.scroller.scrollTop || top + 2 * pitch > this.scroller.scrollTop + rows)
      this.scroller.scrollTop = Math.max(0, top - Math.floor(rows / 2));
    if (left < this.scroller.scrollLeft || left + width > this.scroller.scrollLeft + columns)
      this.scroller.scrollLeft = Math.max(0, left - Math.floor(columns / 2));
  }

  // Rows the frame shows at once, for Page Up and Page Down.
  RowsInView() { return Math.max(1, Math.floor((this.scroller.clientHeight - GridTop) / this.Pitch())); }

  Listen() {
    this.scroller.addEventListener("click", (event) => {
      const position = this.PositionAt(event.clientX, event.clientY);
      if (position !== null) this.callbacks.Select(position);
    });
    this.scroller.addEventListener("mousemove", (event) => {
      this.callbacks.Hover(this.PositionAt(event.clientX, event.clientY), event.clientX, event.clientY);
    });
    this.scroller.addEventListener("mouseleave", () => this.callbacks.Hover(null));
    this.scroller.addEventListener("keydown", (event) => {
      if (!this.dump || event.altKey || event.metaKey) return;
      const target = this.KeyTarget(event);
      if (target === null) return;
      event.preventDefault();
      this.callbacks.Select(target);
    });
    this.overview.addEventListener("pointerdown", (event) => {
      this.overview.setPointerCapture(event.pointerId);
      this.OverviewTo(event.clientY);
    });
    this.overview.addEventListener("pointermove", (event) => {
      if (event.buttons & 1) this.OverviewTo(event.clientY);
    });
  }

  // Where a key moves the selection: the arrows by a block (on past a
  // row's end) or a unit, Page Up and Down by a screen of units, Home and
  // End to the row's ends (with Ctrl, the map's); null for another key.
  KeyTarget(event) {
    const per = this.dump.blocksPerUnit, last = this.dump.positions - 1;
    const at = this.selected ?? 0;
    const row = at - (at % per);
    const moves = {
      ArrowRight: at + 1, ArrowLeft: at - 1, ArrowDown: at + per, ArrowUp: at - per,
      PageDown: at + per * this.RowsInView(), PageUp: at - per * this.RowsInView(),
      Home: event.ctrlKey ? 0 : row, End: event.ctrlKey ? last : row + per - 1,
    };
    if (!(event.key in moves)) return null;
    if (this.selected === null) return 0;
    return Math.min(last, Math.max(0, moves[event.key]));
  }
}
