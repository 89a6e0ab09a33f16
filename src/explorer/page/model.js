// The project's model of a dump, compiled to WebAssembly and embedded in
// the page by the build: every fact the page shows comes from here. A trap
// in the module (running out of memory traps) becomes a ModelStopped error
// that the page puts into words; the module is then started afresh, since
// a trapped one may hold anything.

import moduleBytes from "quarnix3-model.wasm";

export class ModelStopped extends Error {}

let model = null;  // the running instance's exports
let views = null;  // views of its memory, made anew when the memory grows

// Starts a fresh instance of the module, with a stub for each import it may
// have: it makes no system call the page must serve.
export async function StartModel() {
  const module = await WebAssembly.compile(moduleBytes);
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module))
    (imports[from] ??= {})[name] = () => 52;  // ENOSYS
  const instance = await WebAssembly.instantiate(module, imports);
  model = instance.exports;
  views = null;
  Run(() => model._initialize?.());
}

// Runs `work` on the model; a trap ends the instance.
function Run(work) {
  try {
    return work();
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) throw error;
    model = null;
    throw new ModelStopped(error.message);
  }
}

// Calls export `name`; a 32-bit result comes back unsigned (addresses of
// the upper 2 GiB included), a 64-bit one as a Number.
export function Call(name, ...args) {
  if (!model) throw new ModelStopped("the module is not running");
  const result = Run(() => model[name](...args));
  return typeof result === "bigint" ? Number(result) : result >>> 0;
}

// The memory's bytes as they are now.
export function Memory() {
  if (!views || views.buffer !== model.memory.buffer) {
    const buffer = model.memory.buffer;
    views = { buffer, bytes: new Uint8Array(buffer) };
  }
  return views.bytes;
}

// The string ending in NUL at `address`, or null for address 0.
export function Text(address) {
  if (address === 0) return null;
  const bytes = Memory();
  return new TextDecoder().decode(bytes.subarray(address, bytes.indexOf(0, address)));
}

// Export `name`'s text.
export function TextOf(name, ...args) {
  return Text(Call(name, ...args));
}

// `count` elements of the typed array kind `Kind` at `address`, a view
// valid until the memory next grows.
export function ArrayAt(Kind, address, count) {
  return new Kind(Memory().buffer, address, count);
}

// `count` byte ranges ([first, last] pairs) at `address`.
export function RangesAt(address, count) {
  const words = ArrayAt(Uint32Array, address, 2 * count);
  const ranges = [];
  for (let k = 0; k < count; ++k) ranges.push([words[2 * k], words[2 * k + 1]]);
  return ranges;
}
