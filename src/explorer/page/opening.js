// Opening dumps as a person gives them: from the file buttons, or dropped
// on the page, where a drop area fills the window while files are dragged
// over it. Files open one after the other; a reading that takes longer
// than half a second shows how far it has come and can be cancelled. A
// dropped folder is answered with what the page opens: `OpenFolder` is
// the one place that would open it.

import { Say } from "./messages.js";
import { Find, FindAll } from "./dom.js";

const ShowAfterMs = 500;
const DragGoneMs = 400;

// Runs `work` after the work queued before it: files are opened one after
// the other. Each that ends, well or not, is counted in the body's
// data-opened, which the page's tests wait on.
export const Queue = (() => {
  let last = Promise.resolve();
  return (work) => (last = last.then(work).then(() => {
    document.body.dataset.opened = String(Number(document.body.dataset.opened ?? 0) + 1);
  }));
})();

// Shows the reading's progress once it has taken half a second, until
// `done` settles; the Cancel button cancels it.
export async function WithProgress(reading, done) {
  const region = Find("#reading"), bar = Find("#reading-progress");
  const cancel = () => reading.Cancel();
  Find("#cancel-reading").addEventListener("click", cancel);
  const started = performance.now();
  let frame = 0;
  const Tick = () => {
    if (performance.now() - started >= ShowAfterMs) {
      region.hidden = false;
      bar.value = reading.file.size ? reading.read / reading.file.size : 1;
      Find("#reading-words").textContent = `Reading ${reading.file.name}: ${Math.floor(100 * bar.value)} %`;
    }
    frame = requestAnimationFrame(Tick);
  };
  frame = requestAnimationFrame(Tick);
  try {
    return await done;
  } finally {
    cancelAnimationFrame(frame);
    region.hidden = true;
    Find("#cancel-reading").removeEventListener("click", cancel);
  }
}

// A folder dropped where a dump was wanted: said for now, since the page
// opens dump files alone.
function OpenFolder(slot, name) {
  Say(`open ${slot}`, `${name}: a folder. The page opens dump files: drop one dump, or two to compare them.`);
}

// The drop: one file opens as the zone's slot (A when none is open), two
// as A and B; more are told of. `Open(slot, file)` opens a file.
function OnDrop(event, Open) {
  event.preventDefault();
  HideDropArea();
  const items = [...(event.dataTransfer?.items ?? [])].filter((item) => item.kind === "file");
  const files = [...(event.dataTransfer?.files ?? [])];
  if (files.length === 0) return;
  if (files.length > 2) Say("drop", `${files.length} files dropped: the first two are opened, as A and B.`);
  const zone = event.target.closest?.("#drop-area .zone");
  const slots = files.length >= 2 ? [0, 1] : [zone ? Number(zone.dataset.slot) : 0];
  slots.forEach((slot, k) => {
    const entry = items[k]?.webkitGetAsEntry?.();
    if (entry?.isDirectory) Queue(() => OpenFolder(slot, files[k].name));
    else Open(slot, files[k]);
  });
  for (const _ of files.slice(2)) Queue(() => {});  // ended, unopened, in turn
}

// The drop area over the whole window, with a zone for B once a dump is
// open.
function ShowDropArea(anyOpen) {
  const area = Find("#drop-area");
  if (!area.hidden && area.dataset.anyOpen === String(anyOpen)) return;
  area.dataset.anyOpen = String(anyOpen);
  FindAll(".zone", area)[1].hidden = !anyOpen;
  FindAll(".zone", area)[0].firstChild.textContent = anyOpen ? "Drop here to open as A" :
    "Drop a dump to open it, or two dumps to compare them";
  area.hidden = false;
}

function HideDropArea() { Find("#drop-area").hidden = true; }

// Follows the file buttons and the drops; `AnyOpen()` says whether a dump
// is open.
export function FollowOpening(Open, AnyOpen) {
  for (const [slot, id] of [[0, "#file-a"], [1, "#file-b"]]) {
    Find(id).addEventListener("change", (event) => {
      const file = event.target.files[0];
      event.target.value = "";
      if (file) Open(slot, file);
    });
  }
  // The browser tells of a drag over the page every few tens of
  // milliseconds; a drag that leaves the window or is given up stops
  // that, and the area goes.
  let gone = 0;
  const Dragged = (event) => {
    event.preventDefault();
    clearTimeout(gone);
    gone = setTimeout(HideDropArea, DragGoneMs);
    ShowDropArea(AnyOpen());
  };
  for (const type of ["dragenter", "dragover"]) document.addEventListener(type, Dragged);
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) gone = setTimeout(HideDropArea, 50);
  });
  document.addEventListener("drop", (event) => OnDrop(event, Open));
}
