// A search of one dump for what a person typed, run by the model a stretch
// at a time, so that the page draws and answers keys while it runs; this
// keeps it going from one task to the next. The model holds one search at
// a time: a new one, or a new dump in its slot, ends the one before.

import { SearchHit, SearchMarks, SearchOn, SearchProgress, StartSearch } from "./model.js";
import { NextTask } from "./dom.js";

const StepBytes = 4 << 20;
const SliceMs = 12;  // searched before the page gets a turn

export class tSearch {
  // A search of slot `slot`'s `dump` for `text` read as pattern kind
  // `kind` (the model's index), in the kept blocks alone when `keptOnly`.
  constructor(slot, dump, kind, keptOnly, text) {
    Object.assign(this, { slot, dump, kind, keptOnly, text });
    this.ended = this.done = false;
    this.Update();
  }

  // Starts it in the model: the model's refusal of the text, or null.
  Start() {
    const refusal = StartSearch(this.slot, this.kind, this.keptOnly, this.text);
    this.Update();
    return refusal;
  }

  // Runs it to its end, or until End(); `Found()` is called after each
  // stretch.
  async Run(Found) {
    for (let more = true; more && !this.ended;) {
      const started = performance.now();
      while (more && performance.now() - started < SliceMs) more = SearchOn(StepBytes);
      if (this.ended) return;
      this.Update();
      this.done = !more;
      Found();
      if (more) await NextTask();
    }
  }

  End() { this.ended = true; }

  // What the model says of it now: searched, total, listed, marked,
  // patternLength, summary.
  Update() { Object.assign(this, SearchProgress()); }

  // Listed match `k`: { text, offset, position, byte }.
  Hit(k) { return SearchHit(k); }
  // By block position, 1 where a match starts.
  Marks() { return SearchMarks(this.dump.positions); }
}
