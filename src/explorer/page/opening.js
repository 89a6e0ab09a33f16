// Opening what a person gives: from the file buttons, or dropped on the
// page, where a drop area fills the window while files are dragged over
// it. A dump opens as A or B, a split's folder as the tree compared with
// A, several reads are voted, a file dropped on the selected block goes
// into it. Files open one after the other; a reading that takes longer
// than half a second shows how far it has come and can be cancelled.

import { Say } from "./messages.js";
import { EntriesOfEntry, EntriesOfHandle, PickedFolder } from "./tree.js";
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

// A dropped folder as the tree opens it: { name, Entries() }, its
// entries read once asked for; by its handle where the browser has them
// (a page opened from disk may not read a dropped folder's entries
// otherwise), else by its entry. Both are taken while the drop lasts.
function DroppedFolder(item, entry) {
  const handle = item.getAsFileSystemHandle?.();
  return { name: entry.name, Entries: async () => (handle ? EntriesOfHandle(await handle) : EntriesOfEntry(entry)) };
}

// What a drop holds: { folders, files }, each folder a DroppedFolder.
function Dropped(event) {
  const items = [...(event.dataTransfer?.items ?? [])].filter((item) => item.kind === "file");
  const files = [...(event.dataTransfer?.files ?? [])];
  const folders = [], plain = [];
  files.forEach((file, k) => {
    const entry = items[k]?.webkitGetAsEntry?.();
    if (entry?.isDirectory) folders.push(DroppedFolder(items[k], entry));
    else plain.push(file);
  });
  return { folders, files: plain, count: files.length };
}

// The drop, by what it holds and where: on the block's zone a file goes
// into the selected block, on the vote's zone the files are voted; a
// folder is the tree (a file with it opening as A first); three files or
// more are voted, two open as A and B, one as the zone's slot (A when
// none is open). `actions` has Open(slot, file), OpenTree(folder),
// Vote(files) and PutInBlock(file), each queued and counted once; what
// is not opened is counted too, in turn.
function OnDrop(event, actions) {
  event.preventDefault();
  HideDropArea();
  const { folders, files, count } = Dropped(event);
  if (count === 0) return;
  const zone = event.target.closest?.("#drop-area .zone")?.dataset ?? {};
  const done = Route(zone, folders, files, actions);
  for (let k = done; k < count; ++k) Queue(() => {});
}

function Route(zone, folders, files, actions) {
  if (zone.drop === "block" && folders.length === 0 && files.length === 1) return actions.PutInBlock(files[0]), 1;
  if (zone.drop === "vote" && folders.length === 0) return actions.Vote(files), 1;
  if (folders.length > 0) {
    if (folders.length > 1 || files.length > 1 || zone.drop) {
      Say("drop", `${folders.length + files.length} dropped: drop a split's folder alone, or with its dump.`);
      return 0;
    }
    if (files.length) actions.Open(0, files[0]);
    actions.OpenTree(folders[0]);
    return files.length + 1;
  }
  if (files.length >= 3) return actions.Vote(files), 1;
  if (zone.drop) {
    Say("drop", zone.drop === "block" ? `${files.length} files dropped: a block takes one file.` : "");
    return 0;
  }
  const slots = files.length === 2 ? [0, 1] : [zone.slot ? Number(zone.slot) : 0];
  slots.forEach((slot, k) => actions.Open(slot, files[k]));
  return slots.length;
}

// The drop area over the whole window, with a zone for B once a dump is
// open, one for the selected block of A (`block`, its words, or null),
// and one for reads to vote.
function ShowDropArea({ anyOpen, block }) {
  const area = Find("#drop-area");
  const shown = `${anyOpen} ${block}`;
  if (!area.hidden && area.dataset.shown === shown) return;
  area.dataset.shown = shown;
  const zones = FindAll(".zone", area);
  zones[1].hidden = !anyOpen;
  zones[0].firstChild.textContent = anyOpen ? "Drop here to open as A" :
    "Drop a dump to open it, or two dumps to compare them";
  zones[2].hidden = !block;
  if (block) zones[2].firstChild.textContent = `Drop a file here to put it in ${block}`;
  area.hidden = false;
}

function HideDropArea() { Find("#drop-area").hidden = true; }

// Follows the file buttons and the drops; `Context()` says whether a dump
// is open and which block a dropped file would go into: { anyOpen, block }.
export function FollowOpening(actions, Context) {
  const Picked = (id, Take) => Find(id).addEventListener("change", (event) => {
    const files = [...event.target.files];
    event.target.value = "";
    if (files.length) Take(files);
  });
  Picked("#file-a", ([file]) => actions.Open(0, file));
  Picked("#file-b", ([file]) => actions.Open(1, file));
  Picked("#reads", (files) => {
    actions.Vote(files);
    for (const _ of files.slice(1)) Queue(() => {});  // each file given is counted, in turn
  });
  Picked("#block-file", ([file]) => actions.PutInBlock(file));
  Picked("#tree-folder", (files) => {
    const { name, entries } = PickedFolder(files);
    actions.OpenTree({ name, Entries: async () => entries });
  });
  // The browser tells of a drag over the page every few tens of
  // milliseconds; a drag that leaves the window or is given up stops
  // that, and the area goes.
  let gone = 0;
  const Dragged = (event) => {
    event.preventDefault();
    clearTimeout(gone);
    gone = setTimeout(HideDropArea, DragGoneMs);
    ShowDropArea(Context());
  };
  for (const type of ["dragenter", "dragover"]) document.addEventListener(type, Dragged);
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) gone = setTimeout(HideDropArea, 50);
  });
  document.addEventListener("drop", (event) => OnDrop(event, actions));
}
