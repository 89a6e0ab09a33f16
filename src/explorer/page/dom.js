// The page's one way to find and make its elements, to draw in the next
// frame, to give the page a turn in a long work, and to offer a file to
// save.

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

// `Draw` made to run once in the next frame, however often the function
// returned is called before it.
export function InNextFrame(Draw) {
  let pending = false;
  return () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      Draw();
    });
  };
}

// A task queued after those already queued, with no timer's clamp.
export function NextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

// Offers `blob` to the browser to save as `name`, in its downloads. The
// browser takes the blob from its address at the click; an address kept
// longer keeps the blob's bytes in the browser's room for blobs, which
// filled: the eighth save of a 64 MiB dump within a minute was cut off.
const KeptAddressMs = 1000;
export function Download(blob, name) {
  const url = URL.createObjectURL(blob);
  Make("a", undefined, { href: url, download: name }).click();
  setTimeout(() => URL.revokeObjectURL(url), KeptAddressMs);
}
