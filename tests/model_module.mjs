// The model compiled to WebAssembly, for the tests that run it under node:
// instantiated with a stub for each import the module has, so that a node
// without WASI serves, and started.
import { readFileSync } from "node:fs";

export function StartModel(wasmPath) {
  const module = new WebAssembly.Module(readFileSync(wasmPath));
  const imports = {};
  for (const { module: name, name: field } of WebAssembly.Module.imports(module))
    (imports[name] ??= {})[field] = () => 52;  // ENOSYS
  const model = new WebAssembly.Instance(module, imports).exports;
  model._initialize?.();
  return model;
}

// The string ending in NUL at `address` of the model's memory, or null for
// address 0.
export function TextAt(model, address) {
  if (address === 0) return null;
  const bytes = new Uint8Array(model.memory.buffer, address);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}
