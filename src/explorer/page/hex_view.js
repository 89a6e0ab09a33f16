// Bytes as hex and ASCII, 16 to a line: the offset within the file in 4
// hex digits, as quarnix3-diff gives ranges, then the bytes, then their
// printable characters. Bytes in the given ranges are marked.
//
//   0100  41 42 43 ...  ABC...

import { Make } from "./dom.js";
import { Hex2, Hex4 } from "./words.js";

const PerLine = 16;

// Fills `pre` with `bytes`, marking each offset inside one of `ranges`
// ([first, last] pairs, in order).
export function ShowHex(pre, bytes, ranges = []) {
  const lines = document.createDocumentFragment();
  let range = 0;
  const Marked = (at) => {
    while (range < ranges.length && ranges[range][1] < at) ++range;
    return range < ranges.length && ranges[range][0] <= at;
  };
  for (let start = 0; start < bytes.length; start += PerLine) {
    const end = Math.min(start + PerLine, bytes.length);
    lines.append(`${start ? "\n" : ""}${Hex4(start)}  `);
    let run = null;  // the mark being filled, or null
    let ascii = "";
    for (let at = start; at < end; ++at) {
      const text = Hex2(bytes[at]) + (at + 1 < end ? " " : "");
      if (Marked(at)) {
        if (!run) lines.append(run = Make("mark"));
        run.append(text);
      } else {
        run = null;
        lines.append(text);
      }
      ascii += bytes[at] >= 0x20 && bytes[at] < 0x7F ? String.fromCharCode(bytes[at]) : ".";
    }
    lines.append(" ".repeat(3 * (PerLine - (end - start))) + "  " + ascii);
  }
  pre.replaceChildren(lines);
}

// Scrolls `pre` so that the line of offset `at` is in view.
export function ScrollHexTo(pre, at) {
  const line = Math.floor(at / PerLine);
  const lineHeight = pre.scrollHeight / Math.max(1, Math.ceil(pre.textContent.split("\n").length));
  pre.scrollTop = Math.max(0, line * lineHeight - lineHeight);
}
