// The model compiled to WebAssembly, run under node on a small dump, gives
// every block position the state, number and entry that the native
// quarnix3-map gives it in its JSON, the block the end cuts where the JSON
// has a block in part, and the sentence on the whole dump that the map's
// picture has for its title.
//   node model_under_node.mjs MODEL.wasm QUARNIX3-MAP SCRATCH
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { StartModel } from "./model_module.mjs";

const [wasmPath, mapProgram, scratchRoot] = process.argv.slice(2);

// Two units and 3000 bytes of a third: numbers recurring within a unit and
// across units, free blocks erased and holding data, an entry with its high
// bits set, and a cut block.
function Fixture() {
  const bytes = new Uint8Array(2 * 0x40000 + 3000);
  for (let k = 0; k < bytes.length; ++k) bytes[k] = (k * 7 + (k >> 10)) & 0xff;
  const entry = (unit, index, value) =>
    new DataView(bytes.buffer).setUint32(unit * 0x40000 + 4 * index, value >>> 0, true);
  for (let unit = 0; unit < 3; ++unit)
    for (let index = 0; index < 256; ++index) entry(unit, index, 0x100 * unit + index);
  entry(0, 3, 0x0001);            // recurs within unit 0
  entry(1, 5, 0x0002);            // recurs across units
  entry(0, 9, 0xffff);            // free, holding data
  entry(1, 7, 0xabcdffff);        // free, erased
  bytes.fill(0xff, 0x40000 + 7 * 1024, 0x40000 + 8 * 1024);
  entry(1, 8, 0x12340042);        // high bits play no part
  entry(2, 2, 0x0001);            // the cut block: its number recurs
  return bytes;
}

const scratch = mkdtempSync(join(scratchRoot, "model-under-node-"));
try {
  const dump = Fixture();
  const dumpPath = join(scratch, "fixture.raw");
  writeFileSync(dumpPath, dump);
  const native = JSON.parse(execFileSync(mapProgram, ["--json", dumpPath],
                                         { input: "", timeout: 60000 }).toString());
  const picture = execFileSync(mapProgram, ["--svg", "-", dumpPath], { input: "", timeout: 60000 })
    .toString();

  const model = StartModel(wasmPath);
  const place = model.qx_dump_buffer(0, dump.length);
  new Uint8Array(model.memory.buffer, place, dump.length).set(dump);
  const positions = model.qx_map_dump(0);
  const memory = model.memory.buffer;
  const states = new Uint8Array(memory, model.qx_states(0), positions);
  const numbers = new Uint16Array(memory, model.qx_numbers(0), positions);
  const entries = new Uint32Array(memory, model.qx_entries(0), positions);
  const text = (address) => {
    const bytes = new Uint8Array(memory, address);
    return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
  };

  const blocks = native.units.flatMap((unit) => unit.blocks);
  const failures = [];
  if (positions !== blocks.length) failures.push(`${positions} positions, the map has ${blocks.length}`);
  blocks.forEach((block, position) => {
    const wasm = { state: text(model.qx_state_name(states[position])) };
    if (model.qx_state_carries_number(states[position]))
      Object.assign(wasm, { number: numbers[position], entry: entries[position] });
    const want = { state: block.state };
    if ("number" in block) Object.assign(want, { number: block.number, entry: block.entry });
    if (JSON.stringify(wasm) !== JSON.stringify(want))
      failures.push(`${block.offset.toString(16)}: ${JSON.stringify(wasm)}, the map: ${JSON.stringify(want)}`);
  });
  const cut = blocks.findIndex((block) => block.bytes !== 0 && block.bytes !== 1024);
  if (model.qx_cut_position(0) !== (cut < 0 ? model.qx_none() : cut))
    failures.push(`the cut block at ${model.qx_cut_position(0)}, the map's at ${cut}`);
  const title = picture.match(/<title>([^<]*)<\/title>/)?.[1];
  const sentence = `${dumpPath}: ${text(model.qx_dump_sentence(0))}`;
  if (sentence !== title) failures.push(`"${sentence}", the map's picture: "${title}"`);
  if (failures.length) {
    console.error(failures.slice(0, 20).join("\n"));
    process.exit(1);
  }
  console.log(`${positions} positions agree`);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
