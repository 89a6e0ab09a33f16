// The model's search, data inspector, copy and go to offset, compiled to
// WebAssembly and called through the page's exports under node, answer as
// the native model does (tests/model_facts.cc) on a dump of make_dump's
// with recurring numbers and planted patterns: in kept, superseded and
// free blocks, in a header, across blocks' and a unit's edges, at the end.
//   node search_under_node.mjs MODEL.wasm MAKE_DUMP MODEL_FACTS SCRATCH
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { StartModel, TextAt } from "./model_module.mjs";

const [wasmPath, makeDump, modelFacts, scratchRoot] = process.argv.slice(2);
const Unit = 0x40000, Block = 1024, None = 0xffffffff;
const Hex = 0, Ascii = 1, Utf16le = 2, Int16 = 3, Int32 = 4;

// make_dump's 8 units and 4000 bytes, its numbers made to recur.
function Fixture(path) {
  execFileSync(makeDump, [path, "8", "4000"], { input: "", timeout: 60000 });
  const bytes = new Uint8Array(readFileSync(path));
  const view = new DataView(bytes.buffer);
  const number = (unit, index) => view.getUint16(unit * Unit + 4 * index, true);
  const name = (unit, index, value) => view.setUint32(unit * Unit + 4 * index, value, true);
  name(1, 3, number(0, 3));      // unit 0's block 3 superseded by unit 1's
  name(2, 100, number(2, 101));  // block 100 superseded within its unit
  const at = (unit, index, byte) => unit * Unit + index * Block + byte;
  const plants = [at(0, 5, 17), at(0, 3, 200), at(0, 64, 9), at(3, 0, 1000), at(1, 10, Block - 2),
                  at(2, 99, Block - 1), at(2, 100, Block - 3), at(0, 63, Block - 2), at(4, 255, Block - 2),
                  bytes.length - 4];
  for (const offset of plants) bytes.set([0xde, 0xad, 0xbe, 0xef], offset);
  bytes.set(new TextEncoder().encode("Hello"), at(5, 7, 300));
  bytes.set([0x48, 0, 0xe9, 0, 0xac, 0x20], at(5, 8, Block - 3));  // "Hé€" in UTF-16LE
  bytes.set([0x34, 0x12], at(5, 9, 0));
  bytes.set([0xbe, 0xba, 0xfe, 0xca], at(2, 100, 500));
  bytes.fill(0, at(6, 1, 0), at(6, 64, 0));  // far more 00 than are listed
  writeFileSync(path, bytes);
  return { bytes, plants };
}

function Questions(length, plants) {
  const search = (kind, text, kept) => ({ search: { kind, text, kept } });
  const questions = [];
  for (const kept of [false, true]) {
    for (const hex of ["DE AD BE EF", "de ad ?? ef", "?? BE EF", "00", "DE A"])
      questions.push(search(Hex, hex, kept));
    questions.push(search(Ascii, "Hello", kept), search(Ascii, "caf\u00e9", kept),
                   search(Utf16le, "H\u00e9\u20ac", kept), search(Int16, "0x1234", kept),
                   search(Int16, "70000", kept), search(Int32, "-889275714", kept));
  }
  for (const [offset, end] of [[0, None], [plants[0], None], [0x1400 + 1020, 0x1800], [5 * Unit + 8 * Block - 3, None],
                               [length - 3, None], [length, None]])
    questions.push({ inspect: { offset, end } });
  for (const [offset, length_] of [[plants[0], 18], [length - 2, 16], [0, 1 << 20], [0, (1 << 20) + 1]])
    questions.push({ copy: { offset, length: length_ } });
  for (const text of ["0x4C10", "4c10", "$00004C10", "0x7FFFFFFF", "zz", ""])
    questions.push({ offset: { text, name: "planted.raw" } });
  return questions;
}

// The model compiled to WebAssembly, holding `dump` in slot 0, mapped.
function Model(dump) {
  const model = StartModel(wasmPath);
  const place = model.qx_dump_buffer(0, dump.length);
  new Uint8Array(model.memory.buffer, place, dump.length).set(dump);
  return { model, positions: model.qx_map_dump(0), dump };
}

// Writes `parts` one after the other where qx_input says, as UTF-8, and
// returns the first one's length.
function Put(model, ...parts) {
  const encoded = parts.map((part) => new TextEncoder().encode(part));
  let at = model.qx_input(encoded.reduce((sum, part) => sum + part.length, 0));
  const memory = new Uint8Array(model.memory.buffer);  // after qx_input, which may grow it
  for (const part of encoded) {
    memory.set(part, at);
    at += part.length;
  }
  return encoded[0].length;
}

// Writes `bytes` where qx_input says; returns their length.
function PutBytes(model, bytes) {
  const at = model.qx_input(bytes.length);
  new Uint8Array(model.memory.buffer).set(bytes, at);
  return bytes.length;
}

// The page's side: the same questions through the exports; the inspector
// and the copy are given the bytes the page shows.
function Answers({ model, positions, dump }, questions) {
  const text = (address) => TextAt(model, address);
  const put = (...parts) => Put(model, ...parts);
  const search = ({ kind, text: typed, kept }) => {
    const refusal = text(model.qx_search(0, kind, kept ? 1 : 0, put(typed)));
    if (refusal !== null) return { refusal };
    while (model.qx_search_step(1 << 20)) {}  // as the page does, a stretch at a time
    const marks = new Uint8Array(model.memory.buffer, model.qx_search_marks() >>> 0, positions);
    const marked = [];
    marks.forEach((mark, position) => mark && marked.push(position));
    const listed = model.qx_search_listed();
    const offsets = new Uint32Array(model.memory.buffer, model.qx_search_offsets() >>> 0, listed);
    const hits = [];
    for (let k = 0; k < listed; ++k)
      hits.push([offsets[k], model.qx_search_hit_position(k), model.qx_search_hit_number(k),
                 model.qx_search_hit_state(k), model.qx_search_hit_byte(k), text(model.qx_search_hit_text(k))]);
    return { total: model.qx_search_total(), marked_blocks: model.qx_search_marked_blocks(), marked,
             pattern_length: model.qx_search_pattern_length(), summary: text(model.qx_search_summary()), hits };
  };
  const inspect = ({ offset, end }) => {
    const rows = [];
    const shown = dump.subarray(offset, Math.min(end, dump.length));
    for (let k = 0, count = model.qx_inspect(PutBytes(model, shown)); k < count; ++k)
      rows.push([text(model.qx_inspector_label(k)), text(model.qx_inspector_value(k))]);
    return rows;
  };
  const copy = ({ offset, length }) => {
    const refusal = text(model.qx_copy_refusal(length));
    if (refusal !== null) return { refusal };
    const selected = dump.subarray(offset, offset + length);
    const hex = text(model.qx_copy_hex(PutBytes(model, selected)));
    return { hex, c: text(model.qx_copy_c_array(PutBytes(model, selected))) };
  };
  const offset = ({ text: typed, name }) => {
    const found = model.qx_read_offset(0, put(typed, name)) >>> 0;
    return { offset: found === None ? null : found, refusal: text(model.qx_offset_refusal()) ?? "" };
  };
  const answer = { search, inspect, copy, offset };
  return questions.map((question) => {
    const [kind] = Object.keys(question);
    return answer[kind](question[kind]);
  });
}

const scratch = mkdtempSync(join(scratchRoot, "search-under-node-"));
try {
  const dumpPath = join(scratch, "planted.raw");
  const { bytes, plants } = Fixture(dumpPath);
  const questions = Questions(bytes.length, plants);
  const native = JSON.parse(execFileSync(modelFacts, [dumpPath], { input: JSON.stringify(questions), timeout: 60000,
                                                                  maxBuffer: 1 << 28 }).toString());
  const wasmModel = Model(bytes);
  const wasm = Answers(wasmModel, questions);
  const failures = [];
  questions.forEach((question, k) => {
    if (JSON.stringify(wasm[k]) !== JSON.stringify(native[k]))
      failures.push(`${JSON.stringify(question)}:\n  wasm   ${JSON.stringify(wasm[k]).slice(0, 400)}\n` +
                    `  native ${JSON.stringify(native[k]).slice(0, 400)}`);
  });
  // The plants are found where they lie, and a search lists no more than
  // it should: the answers are not merely equal but right.
  const planted = native[0].hits.map((hit) => hit[0]);
  if (JSON.stringify(planted) !== JSON.stringify([...plants].sort((a, b) => a - b)))
    failures.push(`DE AD BE EF found at ${planted}, planted at ${plants}`);
  const zeros = native[3];
  if (!(zeros.total > 10000 && zeros.hits.length === 10000)) failures.push(`00: ${zeros.total} found, ${zeros.hits.length} listed`);
  // A new dump in the slot ends the search started on the one before.
  const { model } = wasmModel;
  model.qx_search(0, Hex, 0, Put(model, "00"));
  model.qx_dump_buffer(0, 16);
  if (model.qx_search_step(1 << 20) !== 0 || model.qx_search_total() !== 0)
    failures.push("a search went on over the slot's next dump");
  if (failures.length) {
    console.error(failures.slice(0, 20).join("\n"));
    process.exit(1);
  }
  console.log(`${questions.length} answers agree`);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
