// The way back's exports under node, beside the programs, on 64 MiB (256
// units of make_dump's): three reads voted (quarnix3-merge), the dump
// saved with one edited block (quarnix3-rebuild --blocks with that block's
// file, an empty tree), and the split's tree of 64,768 files compared with
// the dump (quarnix3-diff DUMP TREE). The module's side counts what the
// page does beyond choosing the files: reading them into the module (node's
// readFileSync standing in for the browser's), the model's work, and
// putting the output together. Prints each round's pair and the median of
// the rounds' own ratios. The page's own benchmark, in a browser, is
// bench/explorer.sh's to make.
//   node bench/wayback_model.mjs MODEL.wasm PROGRAM_DIR MAKE_DUMP WORK [ROUNDS]
import { spawnSync, execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { StartModel } from "../tests/model_module.mjs";
import { CompareTree, OpenDump, OpenTree, Save, SetEdits, VoteReads } from "../tests/wayback_client.mjs";

const [wasmPath, programs, makeDump, work] = process.argv.slice(2, 6).map((arg) => resolve(arg));
const rounds = Number(process.argv[6] ?? 5);

function Timed(run) {
  const start = performance.now();
  run();
  return (performance.now() - start) / 1000;
}
function Program(name, args, input = "") {
  return Timed(() => {
    const run = spawnSync(join(programs, name), args, { cwd: work, input, timeout: 300000 });
    if (run.status > 1) throw new Error(`${name}: ${run.stderr}`);
  });
}
const Median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
execFileSync(makeDump, [join(work, "d.raw"), "256"], { input: "" });
spawnSync(join(programs, "quarnix3"), ["d.raw"], { cwd: work, input: "\n" });
const dump = new Uint8Array(readFileSync(join(work, "d.raw")));
const flipped = (stride, first) => {
  const copy = Uint8Array.from(dump);
  for (let at = first; at < copy.length; at += stride) copy[at] ^= 1;
  return copy;
};
writeFileSync(join(work, "r2.raw"), flipped(1 << 20, 100));
writeFileSync(join(work, "r3.raw"), flipped(3 << 19, 200));
mkdirSync(join(work, "empty"));
mkdirSync(join(work, "edits"));
const edited = dump.slice(0x80400, 0x80800);
edited[7] ^= 0xff;
writeFileSync(join(work, "edits", `${(dump[0x80004] | dump[0x80005] << 8).toString(16).toUpperCase().padStart(4, "0")}@00080400`), edited);

const model = StartModel(wasmPath);
const measures = {
  "three reads voted": [
    () => Program("quarnix3-merge", ["--force", "-o", "out.raw", "d.raw", "r2.raw", "r3.raw"]),
    () => Timed(() => {
      const reads = ["d.raw", "r2.raw", "r3.raw"].map((name, k) => [name, readFileSync(join(work, name)), k + 1]);
      VoteReads(model, reads, 0, "out.raw");
    })],
  "saved with one edited block": [
    () => Program("quarnix3-rebuild", ["--force", "--tree", "empty", "--blocks", "edits", "-o", "out.raw", "d.raw"]),
    () => Timed(() => {
      OpenDump(model, readFileSync(join(work, "d.raw")));
      SetEdits(model, [[0x80400 + 7, edited[7]]]);
      Save(model, dump, "d.raw", null);
    })],
  "64 MiB tree compared": [
    () => Program("quarnix3-diff", ["d.raw", "_d.raw"]),
    () => Timed(() => {
      OpenDump(model, readFileSync(join(work, "d.raw")));
      CompareTree(model, OpenTree(model, join(work, "_d.raw"), "_d.raw/"));
    })],
};
for (const [what, [program, module]] of Object.entries(measures)) {
  const ratios = [];
  for (let round = 0; round < rounds; ++round) {
    const [a, b] = round % 2 ? [module(), program()].reverse() : [program(), module()];
    ratios.push(b / a);
    console.log(`${what}, round ${round + 1}: program ${a.toFixed(3)} s, module ${b.toFixed(3)} s`);
  }
  console.log(`${what}: module / program, median of ${rounds} rounds: ${Median(ratios).toFixed(2)}`);
}
rmSync(work, { recursive: true, force: true });
