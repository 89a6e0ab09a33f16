// The selection in the page's address, so that a link can name a block of
// a dump: "#offset=00040800" for dump A, "#offset=00040800&in=B" for B.

import { Hex8, ParseHex } from "./words.js";

// The selection `hash` names: { slot, offset }, or null.
export function ParseFragment(hash) {
  const fields = new URLSearchParams(hash.replace(/^#/, ""));
  const offset = ParseHex(fields.get("offset") ?? "", 8);
  if (offset === null) return null;
  const slot = { A: 0, B: 1 }[(fields.get("in") ?? "A").toUpperCase()];
  return slot === undefined ? null : { slot, offset };
}

export function FragmentOf(slot, offset) {
  return `#offset=${Hex8(offset)}${slot === 1 ? "&in=B" : ""}`;
}

// Puts the selection into the address without a new history entry.
export function KeepInAddress(slot, offset) {
  const fragment = FragmentOf(slot, offset);
  if (location.hash !== fragment) history.replaceState(null, "", fragment);
}
