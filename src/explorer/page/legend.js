// The legend below the maps: each state's colour with its name, the frame
// of a cut block, and the marks below the cells, drawn as the map draws
// them (with the system's colours under a contrast theme).

import { States } from "./model.js";
import { Inks } from "./colours.js";
import { Find, Make } from "./dom.js";

export function ShowLegend() {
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
  Drawn((c) => { c.fillStyle = inks.ink; c.fillRect(2, 6, 14, 4); }, "mark below: changed");
  Drawn((c) => { c.fillStyle = inks.ink; c.fillRect(2, 6, 14, 1); c.fillRect(2, 9, 14, 1); }, "mark below: only in this dump");
  Drawn((c) => { c.fillStyle = inks.search; c.fillRect(2, 6, 14, 3); }, "mark below: a search's match");
}
