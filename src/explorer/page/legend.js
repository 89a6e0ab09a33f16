// The legend below the maps: each state's colour with its name, the frame
// of a cut block, and the marks below the cells that the maps may show,
// drawn as the map draws them (with the system's colours under a contrast
// theme): a vote's where a vote is shown, else the differences', a
// search's, and A's edits' once it has any.

import { States } from "./model.js";
import { Inks } from "./colours.js";
import { MarkKinds } from "./differences.js";
import { DrawMark } from "./map_view.js";
import { Find, Make } from "./dom.js";

export function ShowLegend({ vote, edited } = {}) {
  const legend = Find("#legend");
  legend.replaceChildren();
  const Entry = (swatch, words) => {
    const item = Make("li");
    item.append(swatch, words);
    legend.append(item);
  };
  for (const { name, colour } of States()) {
    const swatch = Make("span", undefined, { class: "swatch" });
    swatch.style.background = colour;
    Entry(swatch, name);
  }
  const inks = Inks();
  const Drawn = (draw, words) => {
    const canvas = Make("canvas", undefined, { width: 18, height: 16, class: "drawn" });
    const context = canvas.getContext("2d");
    context.fillStyle = inks.paper;
    context.fillRect(0, 0, 18, 16);
    draw(context);
    Entry(canvas, words);
  };
  Drawn((c) => { c.strokeStyle = inks.ink; c.strokeRect(1.5, 1.5, 15, 13); c.strokeStyle = inks.paper; c.strokeRect(2.5, 2.5, 13, 11); },
    "cut: part of it in the dump");
  const Mark = (kind, words) => Drawn((c) => { c.fillStyle = inks.ink; DrawMark(c, kind, 2, 6, 14); }, `mark below: ${words}`);
  if (vote) {
    Mark(MarkKinds.outvoted, "a read outvoted");
    Mark(MarkKinds.noMajority, "bytes without a majority");
  } else {
    Mark(MarkKinds.changed, "changed");
    Mark(MarkKinds.onlyHere, "only in this dump");
  }
  Drawn((c) => { c.fillStyle = inks.search; c.fillRect(2, 6, 14, 3); }, "mark below: a search's match");
  if (edited) Drawn((c) => { c.fillStyle = inks.edit; c.fillRect(2, 6, 14, 3); }, "mark below: edited in A");
}
