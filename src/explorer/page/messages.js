// What the page says to the person: each message is about one thing (a
// dump's slot, the go-to fields, the search, a copy, the page itself), and
// stays until the person next acts, or until a newer message about the same
// thing takes its place. A message said while the person's action is under
// way (a refusal of a file the person just dropped) stays with it.

import { Find, Make } from "./dom.js";

const said = new Map();  // topic -> { element, action }
let action = 0;          // counts the person's actions

function Region() { return Find("#messages"); }

// Says `text` about `topic`, in place of what was said of it before; ""
// takes back what was said of it.
export function Say(topic, text) {
  said.get(topic)?.element.remove();
  said.delete(topic);
  if (!text) return;
  const element = Make("p", text);
  Region().append(element);
  said.set(topic, { element, action });
}

// The person acts: what was said before this action goes.
function Acted() {
  ++action;
  for (const [topic, message] of said) {
    if (message.action >= action) continue;
    message.element.remove();
    said.delete(topic);
  }
}

// Counts a key press, a click, a file picked or a drop as the person
// acting; a key that only moves the focus or holds a modifier does not.
export function FollowActions() {
  const Quiet = new Set(["Tab", "Shift", "Control", "Alt", "Meta", "CapsLock"]);
  document.addEventListener("keydown", (event) => { if (!Quiet.has(event.key)) Acted(); }, { capture: true });
  // A click, not the press that starts it: the messages going move what
  // stands below them, and the press would then miss its button.
  for (const type of ["click", "change", "drop"]) document.addEventListener(type, Acted, { capture: true });
}
