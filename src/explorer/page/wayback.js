// The way back, as the person acts on it: a split tree opened beside A and
// compared with it, A's bytes typed over or given a file, undone and
// redone, A saved with its edits (and the tree's changed files) as
// quarnix3-rebuild writes it, and several reads voted into one as
// quarnix3-merge votes them. Each action becomes the page state's
// transitions; what the programs would refuse is said in their words, and
// a refusal leaves what was open as it was and writes nothing.

import { BlockFileRefusal, RebuiltName, ReadToSlot, SaveEdited, SavedBlock } from "./model.js";
import { ReadPiece, tCancelled, tReading, tRefusal } from "./dumps.js";
import { NamesIgnoreCase, tTree } from "./tree.js";
import { ReadAndVote } from "./vote.js";
import { Queue, WithProgress } from "./opening.js";
import { Say } from "./messages.js";
import { Download } from "./dom.js";
import { Hex8, ParseHex } from "./words.js";

export class tWayBack {
  // The way back on `state`; `page` has Guarded(action), SayStatus(text),
  // Pane() (the tBlockPane) and Count(name), which counts an action ended
  // in the body's data-NAME for the page's tests.
  constructor(state, page) {
    this.state = state;
    this.page = page;
    this.saving = false;  // while A is saved, its edits wait
  }

  // Whether another dump may take A's place: not while A holds edits not
  // saved, which would be lost; that is said, about `name`.
  MayReplaceA(name) {
    const dump = this.state.dumps[0];
    if (!dump || !this.state.edits.Unsaved()) return true;
    Say("open 0", `${name}: not opened: A holds edits of ${dump.name} that are not saved; save the dump, or undo ` +
      "them, first.");
    return false;
  }

  // The folder `folder` ({ name, Entries() }) opened as the tree beside A
  // and compared with it; the tree takes B's place once compared.
  OpenTree(folder) {
    performance.mark("quarnix3 tree chosen");
    return Queue(() => this.page.Guarded(async () => {
      const dump = this.state.dumps[0];
      if (!dump) return Say("open 1", `${folder.name}: a split tree is compared with dump A: open the dump first, or ` +
        "drop the two together.");
      const reading = new tReading({ name: `${folder.name}/`, size: 0 });
      try {
        const tree = new tTree(folder.name, await folder.Entries(), NamesIgnoreCase());
        await WithProgress(reading, tree.Compare(dump, reading));
        if (this.state.dumps[0] !== dump) return;
        this.state.OpenTree(tree);
        performance.measure("quarnix3 tree shown", "quarnix3 tree chosen");
        Say("open 1", tree.failure ?? "");
        this.page.SayStatus(`${tree.prefix} opened as B, compared with ${dump.name}.`);
      } catch (error) {
        if (error instanceof tCancelled) return this.page.SayStatus(`Reading ${folder.name}/ was cancelled; B is as it was.`);
        if (error instanceof tRefusal) return Say("open 1", error.message);
        throw error;
      }
    }));
  }

  // Reads `files` and votes them; the first read becomes A, B and the tree
  // close.
  Vote(files) {
    performance.mark("quarnix3 reads chosen");
    return Queue(() => this.page.Guarded(async () => {
      if (!this.MayReplaceA(files[0].name)) return;
      const size = files.reduce((sum, file) => sum + file.size, 0);
      const reading = new tReading({ name: `${files.length} reads`, size });
      const open = this.state.dumps.filter(Boolean).map((dump) => dump.name);
      try {
        const vote = await WithProgress(reading, ReadAndVote(files, reading, open));
        this.state.search?.End();
        this.state.Voted(vote, ReadToSlot(0, 0, files[0].name));
        performance.measure("quarnix3 vote shown", "quarnix3 reads chosen");
        Say("vote", "");
        this.page.SayStatus(`${files.length} reads voted; read 1, ${files[0].name}, is dump A.`);
      } catch (error) {
        if (error instanceof tCancelled) return this.page.SayStatus("Reading the reads was cancelled; A is as it was.");
        if (error instanceof tRefusal) return Say("vote", error.message);
        throw error;
      }
    }));
  }

  // The vote made again, the bytes without a majority taken from read
  // `read` (from 1; 0 for none).
  Prefer(read) {
    this.page.Guarded(() => {
      this.state.vote.Prefer(read);
      this.state.Preferred();
    });
  }

  // Saves the merged dump, or says why the merge would not write it.
  SaveMerged() {
    performance.mark("quarnix3 merged chosen");
    this.page.Guarded(() => {
      const { vote } = this.state;
      const unresolved = vote.Unresolved();
      const merged = unresolved ? null : vote.Merged();
      if (unresolved) Say("vote", unresolved);
      else if (!merged) Say("vote", "The reads voted are no longer in the page's memory: vote them again.");
      else {
        Download(merged, vote.SavedName());
        performance.measure("quarnix3 merged saved", "quarnix3 merged chosen");
        this.page.SayStatus(`Saved the merged dump as ${vote.SavedName()}.`);
      }
      this.page.Count("saves");
    });
  }

  // The side of the bytes the cursor is on, where A's edits may go: it,
  // or null, with the reason said.
  EditableSide() {
    if (this.saving) return Say("edit", "A is being saved: edit it once the save is done."), null;
    const side = this.page.Pane().CursorSide(this.state);
    if (side?.editable) return side;
    Say("edit", side?.slot === 1 ? "The page edits dump A alone: B's bytes stay as they are."
      : side?.title.startsWith("Read ") ? "The reads are shown as they were read: save the merged dump and open it to edit it."
        : "A tree's file is not edited here: edit A's block beside it.");
    return null;
  }

  // `key` typed at the cursor: a hex digit over the byte's digit in the
  // hex column, a printable ASCII character over the byte in the ASCII
  // column; whether the key types.
  Type(key) {
    const cursor = this.state.cursor;
    if (!cursor) return false;
    const digit = cursor.column === "hex" ? ParseHex(key, 1) : null;
    const code = cursor.column === "text" && key >= " " && key <= "~" ? key.charCodeAt(0) : null;
    if (digit === null && code === null) return false;
    const side = this.EditableSide();
    if (!side || cursor.at >= side.bytes.length) return true;
    const { at, nibble } = cursor, old = side.bytes[at];
    const value = code ?? (nibble === 0 ? (digit << 4) | (old & 0x0F) : (old & 0xF0) | digit);
    const on = code !== null || nibble === 1;
    const next = on ? Math.min(at + 1, side.bytes.length - 1) : at;
    this.state.Edit({ offset: side.offset + at, bytes: Uint8Array.of(value) },
      { side: cursor.side, anchor: next, at: next, column: cursor.column, nibble: on ? 0 : 1 });
    return true;
  }

  Undo() { if (!this.saving) this.state.Undo(); }
  Redo() { if (!this.saving) this.state.Redo(); }

  // `file` put in A's selected block whole, as a block file edited
  // elsewhere; one of another length is refused in the rebuild's words.
  PutInBlock(file) {
    return Queue(() => this.page.Guarded(async () => {
      const { selection } = this.state;
      if (selection?.slot !== 0) return Say("edit", `${file.name}: choose a block of A to put it in.`);
      if (this.saving) return Say("edit", "A is being saved: edit it once the save is done.");
      const dump = this.state.dumps[0], offset = dump.Offset(selection.position);
      const refusal = BlockFileRefusal(offset, file.size);
      if (refusal) return Say("edit", `${file.name}: ${refusal}`);
      try {
        const bytes = await ReadPiece(file.name, file);
        if (this.state.dumps[0] !== dump) return;
        this.state.Edit({ offset, file: bytes }, this.state.cursor);
        this.state.Select(0, selection.position);
        Say("edit", "");
        this.page.SayStatus(`${file.name} put in the block at ${Hex8(offset)}.`);
      } catch (error) {
        if (error instanceof tRefusal) return Say("edit", error.message);
        throw error;
      }
    }));
  }

  // Saves A with its edits, and with the tree's files when a tree is
  // open, as quarnix3-rebuild writes it; a refusal writes nothing.
  SaveDump() {
    performance.mark("quarnix3 save chosen");
    return Queue(() => this.page.Guarded(async () => {
      const dump = this.state.dumps[0], tree = this.state.tree;
      if (!dump || this.saving) return;
      this.saving = true;
      try {
        const ReadInOrder = async (entries, Take) => (tree ? tree.ReadInOrder(entries, Take) : 0);
        const saved = await SaveEdited(Boolean(tree), dump.name, ReadInOrder);
        if ("refusal" in saved) return Say("save", tree?.readFailure ?? saved.refusal);
        const name = RebuiltName(dump.name);
        Download(saved.blob, name);
        performance.measure("quarnix3 dump saved", "quarnix3 save chosen");
        this.state.Saved({ name, report: saved.report, notes: saved.notes, changed: saved.changed });
        Say("save", "");
        this.page.SayStatus(`Saved as ${name}: ${saved.report.trimEnd().split("\n").pop()}.`);
      } finally {
        this.saving = false;
        this.page.Count("saves");
      }
    }));
  }

  // Changed block `k` of the last save, saved under the split's name.
  SaveChanged(k) {
    this.page.Guarded(() => {
      const block = this.state.saved?.changed[k];
      if (block) Download(new Blob([SavedBlock(k).slice()], { type: "application/octet-stream" }), block.name);
    });
  }

  // The tree's file of the chosen difference read, to be shown beside its
  // block, if it is not already.
  ShowTreeFile() {
    const { tree, chosen, treeFile } = this.state;
    const entry = chosen === null || !tree ? null : this.state.differences[chosen].sides[1]?.entry ?? null;
    if (entry === null || treeFile?.entry === entry) return;
    this.page.Guarded(async () => {
      const bytes = await tree.Read(entry);
      if (this.state.tree === tree) this.state.TreeFileRead(entry, bytes);
    });
  }

  // What a file dropped would go into: A's selected block, in words, or
  // null.
  DropBlock() {
    const { selection } = this.state;
    if (selection?.slot !== 0) return null;
    const dump = this.state.dumps[0];
    return `${dump.OwnFileName(selection.position) ?? "the block"} at ${Hex8(dump.Offset(selection.position))}`;
  }
}
