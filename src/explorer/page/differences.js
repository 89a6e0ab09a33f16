// A and B compared as quarnix3-diff compares two dumps: the split files of
// each, name by name, in the diff's order and words, each side's file at
// the block position where its map marks it.

import { CompareSlots } from "./model.js";

// The marks below a map's cells: a name that changed, or one that only
// this dump has.
export const MarkKinds = { none: 0, changed: 1, onlyHere: 2 };

// Every difference between the split files of `dumps` (A's and B's tDump):
// { name, line, ranges, sides }, sides[slot] being { offset, length,
// position } of that side's file, or null where it has none.
export function Compare(dumps) {
  return CompareSlots().map((difference) => ({
    ...difference,
    sides: difference.sides.map((side, slot) => side && { ...side, position: dumps[slot].PositionAt(side.offset) }),
  }));
}

// The marks of map `slot`, by position among `positions`: changed where
// both sides have the name, "only here" where this one alone has it.
export function Marks(differences, slot, positions) {
  const marks = new Uint8Array(positions);
  for (const { sides } of differences) {
    if (sides[slot]) marks[sides[slot].position] = sides[1 - slot] ? MarkKinds.changed : MarkKinds.onlyHere;
  }
  return marks;
}

// The index of the difference whose file on side `slot` lies at
// `position`, or null.
export function DifferenceAt(differences, slot, position) {
  const k = differences.findIndex(({ sides }) => sides[slot]?.position === position);
  return k < 0 ? null : k;
}
