// The list of differences between A and B: one button per difference, in
// quarnix3-diff's order and words, the chosen one marked.

import { Find, FindAll, Make } from "./dom.js";

// Fills the list with `differences`; `Choose(k)` is called when the button
// of difference `k` is pressed.
export function ShowDifferences(differences, Choose) {
  const section = Find("#differences");
  const list = Find("#difference-list");
  list.replaceChildren();
  differences.forEach((difference, k) => {
    const button = Make("button", difference.line, { type: "button" });
    button.addEventListener("click", () => Choose(k));
    const item = Make("li");
    item.append(button);
    list.append(item);
  });
  Find(".count", section).textContent =
    differences.length === 0 ? "(none: the split files are the same)" : `(${differences.length})`;
  section.hidden = false;
}

// Marks difference `k` as the chosen one, in view; none for null.
export function MarkChosen(k) {
  const items = FindAll("#difference-list li");
  items.forEach((item, at) => item.toggleAttribute("aria-current", at === k));
  if (k === null || !items[k]) return;
  items[k].setAttribute("aria-current", "true");
  items[k].scrollIntoView({ block: "nearest" });
}

export function HideDifferences() {
  Find("#differences").hidden = true;
  Find("#difference-list").replaceChildren();
}
