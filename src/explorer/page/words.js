// Numbers as the programs show them: upper-case hex digits of a fixed
// count, with no prefix.

export function Hex(value, digits) {
  return value.toString(16).toUpperCase().padStart(digits, "0");
}
export const Hex2 = (value) => Hex(value, 2);
export const Hex4 = (value) => Hex(value, 4);
export const Hex8 = (value) => Hex(value, 8);

// The value of `text` as hex digits of at most `digits`, or null.
export function ParseHex(text, digits) {
  const trimmed = text.trim();
  if (!new RegExp(`^[0-9A-Fa-f]{1,${digits}}$`).test(trimmed)) return null;
  return parseInt(trimmed, 16);
}

// A count as a person reads it beside the page's hex: the hex digits (at
// least `digits`), and the decimal beside them where it reads otherwise:
// "1A (26)", "07".
export function Counted(value, digits = 1) {
  const hex = Hex(value, digits);
  return value < 10 ? hex : `${hex} (${value})`;
}
