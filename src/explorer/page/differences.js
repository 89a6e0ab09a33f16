// A and B compared as quarnix3-diff compares two dumps: the split files of
// each, name by name, in the diff's order and words, each side's file at
// the block position where its map marks it.

import { CompareSlots } from "./model.js";

// The marks below a map's cells: a name that changed, or one that only
// this dump has; of a vote, a block where a read was outvoted, or where a
// byte has no majority.
export const MarkKinds = { none: 0, changed: 1, onlyHere: 2, outvoted: 3, noMajority: 4 };

// What the list of differences may be narrowed to, with its words.
export const Filters = [
  { name: "all", words: "all" },
  { name: "changed", words: "changed" },
  { name: "onlyA", words: "only in A" },
  { name: "onlyB", words: "only in B" },
];

// Every difference between the split files of `dumps` (A's and B's tDump):
// { name, line, ranges, sides, kind }, sides[slot] being { offset, length,
// position } of that side's file, or null where it has none, and kind the
// Filters name it falls under: "changed" where both sides have the file.
export function Compare(dumps) {
  return CompareSlots().map((difference) => ({
    ...difference,
    kind: difference.sides[0] ? (difference.sides[1] ? "changed" : "onlyA") : "onlyB",
    sides: difference.sides.map((side, slot) => side && { ...side, position: dumps[slot].PositionAt(side.offset) }),
  }));
}

// The indexes of the differences that filter `filter` lets through.
export function Filtered(differences, filter) {
  const shown = [];
  differences.forEach((difference, k) => { if (filter === "all" || difference.kind === filter) shown.push(k); });
  return shown;
}

// How many differences each filter lets through, by its name.
export function FilterCounts(differences) {
  const counts = { all: differences.length, changed: 0, onlyA: 0, onlyB: 0 };
  for (const { kind } of differences) ++counts[kind];
  return counts;
}

// The marks of map `slot`, by position among `positions`, for the
// differences `shown` (indexes): changed where both sides have the name,
// "only here" where this one alone has it.
export function Marks(differences, shown, slot, positions) {
  const marks = new Uint8Array(positions);
  for (const k of shown) {
    const { sides } = differences[k];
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
