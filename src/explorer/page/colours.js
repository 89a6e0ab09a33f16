// The colours the page draws with on its canvases: its own, or under a
// contrast theme (forced-colors) the system's, which the browser gives the
// page as the values of its system colour keywords. The map's cells keep
// the programs' palette, which the legend shows beside them.

import { Make } from "./dom.js";

const Contrast = matchMedia("(forced-colors: active)");

// The value of CSS colour `name` ("Canvas", "#FFFFFF") as the page resolves it.
function Resolved(name) {
  const probe = Make("span", undefined, { class: "colour-probe" });
  probe.style.color = name;
  document.body.append(probe);
  const value = getComputedStyle(probe).color;
  probe.remove();
  return value;
}

let inks = null;

// { paper, ink, quiet, selection, search, view, edit, forced }: the
// background, the text and the marks, the overview's ground, the frame of
// the selected block, the marks of a search's matches, the view on the
// overview, the marks of edited blocks, and whether a contrast theme
// gives them. A theme's colour for visited links is most often that of
// links, so the edits take the one for quiet text, which every theme
// keeps apart from the links and legible on the background.
export function Inks() {
  if (inks) return inks;
  inks = Contrast.matches
    ? { paper: Resolved("Canvas"), ink: Resolved("CanvasText"), quiet: Resolved("Canvas"), selection: Resolved("Highlight"),
      search: Resolved("LinkText"), view: Resolved("Highlight"), edit: Resolved("GrayText"), forced: true }
    : { paper: "#FFFFFF", ink: "#000000", quiet: "#E8E8E8", selection: "#0050C0", search: "#A0007A", view: "#0050C0",
      edit: "#5A3FC0", forced: false };
  return inks;
}

// Calls `Changed(forced)` when the person turns a contrast theme on or
// off.
export function FollowContrast(Changed) {
  Contrast.addEventListener("change", () => {
    inks = null;
    Changed(Contrast.matches);
  });
}
