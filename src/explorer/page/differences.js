// A and B compared as quarnix3-diff compares two dumps: the split files of
// each, name by name, in the diff's order and words, each difference
// marked on each map where the file's block lies.

import { Call, RangesAt, TextOf } from "./model.js";
import { MarkKinds } from "./map_view.js";

const Kinds = ["changed", "only in A", "only in B"];
const None = 0xFFFFFFFF;

// Every difference between the split files of `a` and `b`: its name, kind,
// line, ranges and each side's block position (null where it has none).
export function Compare(a, b) {
  const count = Call("qx_compare");
  const differences = [];
  for (let k = 0; k < count; ++k) {
    const side = (dump) => {
      const offset = Call("qx_difference_offset", k, dump.slot);
      if (offset === None) return null;
      return { position: dump.positionAt(offset), offset, length: Call("qx_difference_length", k, dump.slot) };
    };
    differences.push({
      name: TextOf("qx_difference_name", k),
      kind: Kinds[Call("qx_difference_kind", k)],
      line: TextOf("qx_difference_line", k).replace(/\n$/, ""),
      ranges: RangesAt(Call("qx_difference_ranges", k), Call("qx_difference_range_count", k)),
      a: side(a),
      b: side(b),
    });
  }
  return differences;
}

// The marks each map shows: changed where both sides have the name, "only
// here" where one has it.
export function Marks(differences, dump, side) {
  const marks = new Uint8Array(dump.positions);
  for (const difference of differences) {
    const place = difference[side];
    if (place) marks[place.position] = difference.kind === "changed" ? MarkKinds.changed : MarkKinds.onlyHere;
  }
  return marks;
}

// Fills the list with one button per difference; `choose(k)` is called
// when one is pressed.
export function ShowDifferences(differences, choose) {
  const section = document.querySelector("#differences");
  const list = document.querySelector("#difference-list");
  list.replaceChildren();
  differences.forEach((difference, k) => {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = difference.line;
    button.addEventListener("click", () => choose(k));
    item.append(button);
    list.append(item);
  });
  section.querySelector(".count").textContent =
    differences.length === 0 ? "(none: the split files are the same)" : `(${differences.length})`;
  section.hidden = false;
}

export function MarkChosen(k) {
  const items = document.querySelectorAll("#difference-list li");
  items.forEach((item, at) => item.toggleAttribute("aria-current", at === k));
  items[k]?.setAttribute("aria-current", "true");
  items[k]?.scrollIntoView({ block: "nearest" });
}

export function HideDifferences() {
  document.querySelector("#differences").hidden = true;
  document.querySelector("#difference-list").replaceChildren();
}
