// The page's one way to find and make its elements.

// The first element `selector` matches in `within`, or null.
export function Find(selector, within = document) { return within.querySelector(selector); }
export function FindAll(selector, within = document) { return [...within.querySelectorAll(selector)]; }

// A new `tag` element holding `text` (when given), with `attributes`.
export function Make(tag, text, attributes = {}) {
  const element = document.createElement(tag);
  if (text !== undefined) element.textContent = text;
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  return element;
}
