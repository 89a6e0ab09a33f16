// Drives the explorer page in the machine's Chromium, headless, as a person
// would: it reads a plan from standard input, carries out its steps one by
// one through the browser's own input (file choosers, drops, the mouse and
// the keyboard), and writes what the page showed at each step as one JSON
// document on standard output, with every console message, page error and
// request of the run. The tests judge what it writes.
//
//   node page_driver.mjs --browser PATH --page PAGE.html --scratch DIR <plan.json
//
// The plan: { "fragment": "offset=...", "viewport": {...}, "trap": "export",
// "platform": "Win32", "steps": [ { "open": [paths], "input": "#file-a" },
// ... ] }; see Step.

import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

function Arguments() {
  const named = {};
  const words = process.argv.slice(2);
  for (let k = 0; k + 1 < words.length; k += 2) named[words[k].replace(/^--/, "")] = words[k + 1];
  for (const name of ["browser", "page", "scratch"])
    if (!named[name]) throw new Error(`page_driver: --${name} is missing`);
  return named;
}

// Chromium as the tests run it: headless, a fresh profile, nothing of its
// own that goes to the network, no sandbox only as root.
async function Launch(options) {
  const profile = join(options.scratch, "browser-profile");
  mkdirSync(profile, { recursive: true });
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`, "--hide-scrollbars", "--force-color-profile=srgb",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: options.browser, args, headless: true, pipe: true, timeout: 60000 });
}

// Replaces export `name` of the model's first instance with one that
// traps, as a module that runs out of memory does; the instances started
// after it are left as they are.
function TrapInstaller(name) {
  const trap = new WebAssembly.Instance(new WebAssembly.Module(new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 7, 5, 1, 1, 116, 0, 0, 10, 5, 1, 3, 0, 0, 11,
  ]))).exports.t;
  const instantiate = WebAssembly.instantiate;
  let first = true;
  WebAssembly.instantiate = async (...args) => {
    const instance = await instantiate.apply(WebAssembly, args);
    if (!first) return instance;
    first = false;
    return { exports: { ...instance.exports, [name]: trap } };
  };
}

// The browser made to say it runs on `platform` ("Win32"), as
// navigator.platform says it, and with no other word of its system.
function PlatformOverride(platform) {
  Object.defineProperty(Navigator.prototype, "platform", { get: () => platform });
  Object.defineProperty(Navigator.prototype, "userAgentData", { get: () => undefined });
}

// The system's clipboard, which a test must not touch, stood in for by a
// record of what the page puts there: text, or each type's bytes as
// base64.
function ClipboardRecorder() {
  window.quarnix3Copied = [];
  const Base64 = async (blob) => btoa(String.fromCharCode(...new Uint8Array(await blob.arrayBuffer())));
  Object.defineProperty(navigator.clipboard, "writeText", { value: async (text) => { window.quarnix3Copied.push({ text }); } });
  Object.defineProperty(navigator.clipboard, "write", { value: async (items) => {
    for (const item of items) {
      const types = {};
      for (const type of item.types) types[type] = await Base64(await item.getType(type));
      window.quarnix3Copied.push({ types });
    }
  } });
}

class Run {
  constructor(page, options) {
    this.page = page;
    this.options = options;
    this.console = [];
    this.errors = [];
    this.requests = [];
    page.on("console", (message) => this.console.push({ type: message.type(), text: message.text() }));
    page.on("pageerror", (error) => this.errors.push(String(error?.message ?? error)));
    page.on("request", (request) => this.requests.push(request.url()));
  }

  // Puts `paths` in the file chooser `input` and waits for the page to
  // have opened them.
  async open(paths, input) {
    const before = await this.opened();
    const chooser = await this.page.$(input);
    await chooser.uploadFile(...paths);
    await this.waitOpened(before + paths.length);
  }

  async opened() { return this.page.evaluate(() => Number(document.body.dataset.opened ?? 0)); }

  // Two frames drawn, so that what the last step set off is laid out and
  // painted before the next step looks.
  async settled() {
    await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }
  async waitOpened(count) {
    await this.page.waitForFunction((n) => Number(document.body.dataset.opened ?? 0) >= n,
      { timeout: 120000, polling: "mutation" }, count);
  }

  // Opens `path` as open() does and returns how long it took, in
  // milliseconds: as the page measures it, from the file chosen to the map
  // drawn, and as seen from here.
  async timedOpen(path, input) {
    const started = performance.now();
    await this.open([path], input);
    const seen = performance.now() - started;
    const page = await this.page.evaluate(() => performance.getEntriesByName("quarnix3 dump shown").pop().duration);
    return { page, seen };
  }

  // The time the page's last `count` redraws of map `map` took, in
  // milliseconds, each after a scroll by `by` pixels.
  async redraws(map, count, by) {
    const times = [];
    for (let k = 0; k < count; ++k) {
      times.push(await this.page.evaluate((map, by) => new Promise((resolve) => {
        const scroller = document.querySelector(`#map-${map} .scroller`);
        scroller.scrollTop = scroller.scrollTop + by >= scroller.scrollHeight - scroller.clientHeight ? 0 : scroller.scrollTop + by;
        requestAnimationFrame(() => requestAnimationFrame(() =>
          resolve(performance.getEntriesByName("quarnix3 map drawn").pop().duration)));
      }), map, by));
    }
    return times;
  }

  // Drops `paths` on the middle of `selector`, as a file manager does:
  // dragged over the window first, so that the drop area and its zones
  // show; the files `gone` are deleted while they are dragged, before the
  // drop. Waits for the page to have taken each path dropped.
  async drop(paths, selector, gone = []) {
    const before = await this.opened();
    const { width, height } = this.page.viewport();
    const data = { items: [], files: paths, dragOperationsMask: 1 };
    const client = await this.page.createCDPSession();
    for (const type of ["dragEnter", "dragOver"])
      await client.send("Input.dispatchDragEvent", { type, x: width / 2, y: height / 2, data });
    const box = await (await this.page.$(selector)).boundingBox();
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    await client.send("Input.dispatchDragEvent", { type: "dragOver", x, y, data });
    for (const path of gone) rmSync(path);
    await client.send("Input.dispatchDragEvent", { type: "drop", x, y, data });
    await this.waitOpened(before + paths.length);
  }

  // How long the browser alone takes to give the files of folder `path`
  // picked with a folder button, in milliseconds: each file's size, then
  // its bytes, `together` read at a time, as a page that did nothing else
  // with them would ask; the floor of any page's reading of a tree.
  async readFolder(path, together) {
    await this.page.evaluate(() => {
      const input = Object.assign(document.createElement("input"), { type: "file", id: "driver-folder", hidden: true });
      input.webkitdirectory = true;
      document.body.append(input);
    });
    await (await this.page.$("#driver-folder")).uploadFile(path);
    await this.page.waitForFunction(() => document.querySelector("#driver-folder").files.length > 0, { timeout: 600000 });
    return this.page.evaluate(async (together) => {
      const input = document.querySelector("#driver-folder"), files = [...input.files];
      const started = performance.now();
      for (const file of files) file.size;
      for (let k = 0; k < files.length; k += together) await Promise.all(files.slice(k, k + together).map((file) => file.arrayBuffer()));
      input.remove();
      return performance.now() - started;
    }, together);
  }

  // Where the middle of cell `position` of map `map` ("a" or "b") is, as
  // the page lays it out; the cell must be in view.
  async cellPoint(map, position) {
    return this.page.evaluate((map, position) => {
      const scroller = document.querySelector(`#map-${map} .scroller`);
      const box = document.querySelector(`#map-${map} canvas`).getBoundingClientRect();
      const g = Object.fromEntries(Object.entries(scroller.dataset).map(([k, v]) => [k, Number(v)]));
      const unit = Math.floor(position / 256), index = position % 256;
      return {
        x: box.left + g.gridLeft + index * g.cellWidth + g.cellWidth / 2 - scroller.scrollLeft,
        y: box.top + g.gridTop + unit * g.rowPitch + g.cellHeight / 2 - scroller.scrollTop,
      };
    }, map, position);
  }

  // Clicks the cells `positions` of map `map` in turn, `rounds` times over.
  // Returns for each click the time from the click to the end of the frame
  // that shows its answer, in milliseconds on the page's clock, and the
  // offset the pane then shows; and the page's memory after the first
  // round and after the last.
  async clicks({ map = "a", positions, rounds }) {
    const client = await this.page.createCDPSession();
    const clicks = [], memory = [];
    for (let round = 0; round < rounds; ++round) {
      for (const position of positions) {
        const { x, y } = await this.cellPoint(map, position);
        await this.page.evaluate(() => {
          window.quarnix3Click = new Promise((resolve) => document.addEventListener("click", (event) => {
            // The frame after the click's handlers begins with this
            // callback; a task queued there runs once it is drawn.
            requestAnimationFrame(() => setTimeout(() => {
              const term = [...document.querySelectorAll("#facts dt")].find((dt) => dt.textContent === "Offset");
              resolve({ ms: performance.now() - event.timeStamp, offset: term?.nextElementSibling.textContent ?? null });
            }));
          }, { capture: true, once: true }));
        });
        await this.page.mouse.click(x, y);
        clicks.push(await this.page.evaluate(() => window.quarnix3Click));
      }
      if (round === 0 || round === rounds - 1) memory.push(await this.memory(client));
    }
    return { clicks, memory };
  }

  // The page's memory in bytes after a garbage collection: the JavaScript
  // heap in use, the DOM's nodes (a count), and the resident memory of the
  // largest renderer, the page's, which holds its WebAssembly memory too.
  async memory(client) {
    await client.send("HeapProfiler.collectGarbage");
    const { usedSize } = await client.send("Runtime.getHeapUsage");
    const { nodes } = await client.send("Memory.getDOMCounters");
    const browser = await this.page.browser().target().createCDPSession();
    const { processInfo } = await browser.send("SystemInfo.getProcessInfo");
    let resident = 0;
    for (const { type, id } of processInfo) {
      if (type !== "renderer") continue;
      const kilobytes = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${id}/status`, "utf8"))?.[1];
      resident = Math.max(resident, Number(kilobytes ?? 0) * 1024);
    }
    await browser.detach();
    return { heap: usedSize, nodes, resident };
  }

  async facts() {
    return this.page.evaluate(() => {
      const facts = {};
      for (const term of document.querySelectorAll("#facts dt")) facts[term.textContent] = term.nextElementSibling.textContent;
      return facts;
    });
  }

  // Presses `key` `count` times on the focused element, one press after
  // the other without waiting for a frame between them, and returns what
  // the pane's facts said after each: a recorder in the page reads them
  // each time the pane changes.
  async walk(key, count) {
    await this.page.evaluate(() => {
      window.quarnix3Walk = [];
      const read = () => {
        const facts = {};
        for (const term of document.querySelectorAll("#facts dt")) facts[term.textContent] = term.nextElementSibling.textContent;
        window.quarnix3Walk.push(facts);
      };
      window.quarnix3Recorder?.disconnect();
      window.quarnix3Recorder = new MutationObserver(read);
      window.quarnix3Recorder.observe(document.querySelector("#facts"), { childList: true });
    });
    const client = await this.page.createCDPSession();
    const codes = { ArrowRight: 39, ArrowLeft: 37, ArrowDown: 40, ArrowUp: 38 };
    const event = { key, code: key, windowsVirtualKeyCode: codes[key] };
    const sent = [];
    for (let k = 0; k < count; ++k) {
      sent.push(client.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...event }));
      sent.push(client.send("Input.dispatchKeyEvent", { type: "keyUp", ...event }));
    }
    await Promise.all(sent);
    await this.page.waitForFunction((n) => window.quarnix3Walk.length >= n, { timeout: 30000 }, count);
    return this.page.evaluate(() => window.quarnix3Walk);
  }

  // The bytes the hex view shows, read from its text by the columns its
  // lines have for n bytes a line (one block: the offset, 2 spaces, hex
  // from column 10, 2 spaces, ASCII from 3n + 11; two copies: hex from 0
  // and ASCII from 3n + 1, the offset from 4n + 3, the second copy's hex
  // from 4n + 9 and ASCII from 7n + 10; k sides, k > 2: the offset, then
  // side j's hex from 6 + j (4n + 4) and its ASCII 3n + 1 after): for each
  // side its title, bytes, ASCII, and the offsets marked as changed in its
  // hex (both digits) and in its ASCII, and those marked edited and
  // without a majority in its hex; and each line's offset.
  async hex() {
    return this.page.$eval("#hex", (view) => {
      const n = Number(view.dataset.perLine), count = Number(view.dataset.sides);
      const columns = count === 1 ? [{ hex: 10, text: 3 * n + 11 }]
        : count === 2 ? [{ hex: 0, text: 3 * n + 1 }, { hex: 4 * n + 9, text: 7 * n + 10 }]
          : Array.from({ length: count }, (_, j) => ({ hex: 6 + j * (4 * n + 4), text: 6 + j * (4 * n + 4) + 3 * n + 1 }));
      const offsetAt = count === 2 ? [4 * n + 3, 4 * n + 7] : count === 1 ? [0, 8] : [0, 4];
      const lines = [...view.querySelectorAll(".body > .line")].map((line) => {
        const characters = [], marks = [];
        const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const mark = node.parentElement.closest("mark");
          for (const character of node.data) { characters.push(character); marks.push(mark ? [...mark.classList] : []); }
        }
        return { characters, marks };
      });
      const title = view.querySelector(".titles")?.textContent ?? "";
      const titles = columns.map(({ hex }, j) => (count === 1 ? "" : title.slice(hex, columns[j + 1]?.hex ?? undefined).trim()));
      const sides = columns.map(({ hex, text }, k) => {
        const side = { title: titles[k], bytes: [], text: "", changed: [], changedText: [], edited: [], unsure: [] };
        lines.forEach(({ characters, marks }, line) => {
          for (let index = 0; index < n; ++index) {
            const at = line * n + index, digits = characters.slice(hex + 3 * index, hex + 3 * index + 2).join("");
            if (!/^[0-9A-F]{2}$/.test(digits)) continue;
            side.bytes.push(parseInt(digits, 16));
            side.text += characters[text + index];
            const Both = (name) => marks[hex + 3 * index].includes(name) && marks[hex + 3 * index + 1].includes(name);
            if (Both("changed")) side.changed.push(at);
            if (marks[text + index].includes("changed")) side.changedText.push(at);
            if (Both("edited")) side.edited.push(at);
            if (Both("unsure")) side.unsure.push(at);
          }
        });
        return side;
      });
      const offsets = lines.map(({ characters }) => characters.slice(...offsetAt).join(""));
      return { perLine: n, sides, lines: offsets };
    });
  }

  // Where the element `selector` shows on the window, whether every frame
  // that scrolls around it shows it whole and the window does, and which
  // element has the focus.
  async inView(selector) {
    return this.page.evaluate((selector) => {
      const element = document.querySelector(selector);
      const focused = document.activeElement;
      const focus = focused?.id || focused?.className || focused?.tagName || null;
      if (!element) return { found: false, focus };
      const box = element.getBoundingClientRect();
      let visible = box.width > 0 && box.height > 0 && box.top >= 0 && box.left >= 0 &&
        box.bottom <= window.innerHeight && box.right <= window.innerWidth;
      for (let frame = element.parentElement; frame && frame !== document.documentElement; frame = frame.parentElement) {
        const style = getComputedStyle(frame);
        if (!/(auto|scroll|hidden)/.test(style.overflowX + style.overflowY) || frame === document.body) continue;
        const around = frame.getBoundingClientRect();
        if (box.top < around.top - 0.5 || box.bottom > around.bottom + 0.5 || box.left < around.left - 0.5 ||
            box.right > around.right + 0.5) visible = false;
      }
      return { found: true, visible, focus };
    }, selector);
  }

  // Presses Tab until the focus comes back to where it first went, and
  // gives every element it stopped on, at most `most` of them.
  async tabStops(most) {
    const stops = [];
    for (let k = 0; k < most; ++k) {
      await this.page.keyboard.press("Tab");
      const stop = await this.page.evaluate(() => {
        const element = document.activeElement;
        if (!element.dataset.tabStop) element.dataset.tabStop = String(Math.random());
        return { key: element.dataset.tabStop, id: element.id || element.className || element.tagName };
      });
      if (stops.length && stop.key === stops[0].key) break;
      if (stop.id !== "BODY") stops.push(stop);  // the focus passing through the page itself
    }
    return stops.map((stop) => stop.id);
  }

  // Every row of the list box `selector`, scrolled through from its top.
  async listRows(selector) {
    return this.page.$eval(selector, async (frame) => {
      const rows = new Map();
      const Frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      for (let top = 0; ; top += Math.max(1, frame.clientHeight / 2)) {
        frame.scrollTop = top;
        await Frame();
        for (const row of frame.querySelectorAll("[role=option]")) rows.set(Number(row.dataset.index), row.textContent);
        if (frame.scrollTop + frame.clientHeight >= frame.scrollHeight - 1) break;
      }
      frame.scrollTop = 0;
      return [...rows.keys()].sort((a, b) => a - b).map((k) => rows.get(k));
    });
  }

  // Types `text` into the search field with the kind `kind` (the model's
  // index) and "kept blocks only" as `kept`, presses Enter and waits for
  // the search to end.
  async search({ kind, text, kept }) {
    const before = await this.page.evaluate(() => Number(document.body.dataset.searched ?? 0));
    await this.page.select("#pattern-kind", String(kind));
    const box = await this.page.$("#kept-only");
    if ((await box.evaluate((element) => element.checked)) !== kept) await box.click();
    await this.page.click("#pattern", { clickCount: 3 });
    await this.page.keyboard.type(text);
    await this.page.keyboard.press("Enter");
    await this.page.waitForFunction((n) => Number(document.body.dataset.searched ?? 0) > n,
      { timeout: 60000, polling: 50 }, before);
  }

  // Opens `path` as open() does but presses the reading's Cancel button
  // as soon as it shows.
  async cancelOpen(path, input) {
    const before = await this.opened();
    await (await this.page.$(input)).uploadFile(path);
    await this.page.waitForSelector("#reading:not([hidden])", { timeout: 60000 });
    await this.page.click("#cancel-reading");
    await this.waitOpened(before + 1);
  }

  // The values the page's system colour keywords take now.
  async systemColours(names) {
    return this.page.evaluate((names) => Object.fromEntries(names.map((name) => {
      const probe = document.createElement("span");
      probe.className = "colour-probe";
      probe.style.color = name;
      document.body.append(probe);
      const value = getComputedStyle(probe).color;
      probe.remove();
      return [name, value];
    })), names);
  }

  // The time each of `count` presses of `key` took to be answered, in
  // milliseconds on the page's clock: from the key's event to the end of
  // the frame that shows its answer.
  async keyTimes(key, count) {
    const times = [];
    for (let k = 0; k < count; ++k) {
      await this.page.evaluate(() => {
        window.quarnix3Key = new Promise((resolve) => document.addEventListener("keydown", (event) => {
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - event.timeStamp)));
        }, { capture: true, once: true }));
      });
      await this.page.keyboard.press(key);
      times.push(await this.page.evaluate(() => window.quarnix3Key));
    }
    return times;
  }

  // Follows the browser's downloads, each kept under its own id, so that
  // two saves of one name stay apart: a saved file is read only once the
  // browser says it is complete.
  async followDownloads(client) {
    this.downloads = { named: new Map(), completed: [], begun: 0, cut: [] };
    client.on("Browser.downloadWillBegin", (event) => {
      this.downloads.named.set(event.guid, event.suggestedFilename);
      ++this.downloads.begun;
    });
    client.on("Browser.downloadProgress", (event) => {
      if (event.state === "completed") this.downloads.completed.push(event.guid);
      if (event.state === "canceled") this.downloads.cut.push(this.downloads.named.get(event.guid));
    });
    await client.send("Browser.setDownloadBehavior", { behavior: "allowAndName", downloadPath: this.options.downloads,
      eventsEnabled: true });
  }

  // Clicks `selector`, a save the page may refuse, and waits for the page
  // to say it has ended (data-saves); then how many files it began to
  // save, given a moment to begin.
  async attempt(selector) {
    const begun = this.downloads.begun, ended = await this.page.evaluate(() => Number(document.body.dataset.saves ?? 0));
    await this.page.click(selector);
    await this.page.waitForFunction((n) => Number(document.body.dataset.saves ?? 0) > n, { timeout: 60000, polling: 50 }, ended);
    await new Promise((resolve) => setTimeout(resolve, 300));
    return this.downloads.begun - begun;
  }

  // The next file the page saves after `before` downloads completed, waited
  // for; without its bytes when not `withBytes`.
  async saved(before, withBytes = true) {
    for (let tries = 0; tries < 400; ++tries) {
      const guid = this.downloads.completed[before];
      if (guid !== undefined) {
        const path = join(this.options.downloads, guid);
        if (!withBytes) return { name: this.downloads.named.get(guid), path };
        return { name: this.downloads.named.get(guid), path, bytes: readFileSync(path).toString("base64") };
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    const { begun, cut } = this.downloads;
    throw new Error(`no saved file came (${begun} begun, ${cut.length ? `${cut.join(", ")} cut off` : "none cut off"})`);
  }

  // Connections tried from inside the page, and what the policy said.
  async probePolicy() {
    return this.page.evaluate(async () => {
      const violations = [];
      document.addEventListener("securitypolicyviolation", (event) => violations.push(event.effectiveDirective));
      const fetched = await fetch("http://127.0.0.1:9/").then(() => "answered", (error) => error.name);
      const script = document.createElement("script");
      script.textContent = "document.body.dataset.injected = 'ran';";
      document.body.append(script);
      const image = new Image();
      image.src = "http://127.0.0.1:9/x.png";
      await new Promise((resolve) => { image.onerror = resolve; image.onload = resolve; });
      await new Promise((resolve) => setTimeout(resolve, 200));
      return { fetched, injected: document.body.dataset.injected ?? "blocked", violations: [...new Set(violations)].sort() };
    });
  }

  async layout() {
    return this.page.evaluate(() => {
      const box = (selector) => {
        const r = document.querySelector(selector).getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      return {
        width: window.innerWidth, scrollWidth: document.documentElement.scrollWidth,
        maps: box("#maps"), pane: box("#pane"), header: box("header"),
      };
    });
  }

  // One step of the plan; what it returns goes into the results.
  async step(step) {
    const page = this.page;
    if (step.open) return this.open(step.open, step.input ?? "#file-a");
    if (step.drop) return this.drop(step.drop, step.on ?? "body", step.gone);
    if (step.timed_open) return this.timedOpen(step.timed_open, step.input ?? "#file-a");
    if (step.read_folder) return this.readFolder(step.read_folder, step.together ?? 32);
    if (step.redraws) return this.redraws(step.redraws.map ?? "a", step.redraws.count, step.redraws.by);
    if (step.time_command) {
      // A program beside the page, for figures taken side by side: its
      // wall time in milliseconds, standard input empty, output dropped;
      // it must end with one of the statuses `exits` (0 alone by default).
      const started = performance.now();
      const { status, error } = spawnSync(step.time_command[0], step.time_command.slice(1),
        { input: "", stdio: ["pipe", "ignore", "inherit"], timeout: 120000 });
      const took = performance.now() - started;
      if (error || !(step.exits ?? [0]).includes(status))
        throw new Error(`${step.time_command.join(" ")}: ${error?.message ?? `ended with status ${status}`}`);
      return took;
    }
    if (step.focus) return page.focus(step.focus);
    if (step.walk) return this.walk(step.walk, step.count);
    if (step.press) {
      const seen = [];
      for (let k = 0; k < (step.count ?? 1); ++k) {
        await page.keyboard.press(step.press);
        if (step.facts) seen.push(await this.facts());
      }
      return step.facts ? seen : null;
    }
    if (step.keys) {
      // Keys pressed one after the other: ["5", "A"].
      for (const key of step.keys) await page.keyboard.press(key);
      return null;
    }
    if (step.attempt) return this.attempt(step.attempt);
    if (step.chord) {
      // Keys held down together, the last one pressed (`count` times):
      // ["Shift", "Enter"].
      const held = step.chord.slice(0, -1);
      for (const key of held) await page.keyboard.down(key);
      for (let k = 0; k < (step.count ?? 1); ++k) await page.keyboard.press(step.chord[step.chord.length - 1]);
      for (const key of held.reverse()) await page.keyboard.up(key);
      return null;
    }
    if (step.tab) {
      const seen = [];
      for (let k = 0; k < step.tab; ++k) {
        await page.keyboard.press("Tab");
        seen.push(await page.evaluate(() => {
          const element = document.activeElement;
          const style = getComputedStyle(element);
          return { id: element.id || element.className || element.tagName, outline: `${style.outlineStyle} ${style.outlineWidth}` };
        }));
      }
      return seen;
    }
    if (step.click_cell) {
      const { x, y } = await this.cellPoint(step.click_cell.map ?? "a", step.click_cell.position);
      return page.mouse.click(x, y);
    }
    if (step.hover_cell) {
      const { x, y } = await this.cellPoint(step.hover_cell.map ?? "a", step.hover_cell.position);
      await page.mouse.move(x, y);
      return page.$eval("#tooltip", (tip) => (tip.hidden ? null : tip.textContent));
    }
    if (step.clicks) return this.clicks(step.clicks);
    if (step.click) return page.click(step.click);
    if (step.type) {
      await page.click(step.type.selector, { clickCount: 3 });
      await page.keyboard.type(step.type.text);
      return page.keyboard.press("Enter");
    }
    if (step.facts) return this.facts();
    if (step.text) return page.$eval(step.text, (element) => (element.closest("[hidden]") ? null : element.innerText));
    if (step.geometry) {
      return page.$eval(`#map-${step.geometry} .scroller`, (scroller) =>
        Object.fromEntries(Object.entries(scroller.dataset).map(([key, value]) => [key, Number(value)])));
    }
    if (step.texts) return page.$$eval(step.texts, (elements) => elements.map((element) => element.textContent));
    if (step.hex) return this.hex();
    if (step.in_view) return this.inView(step.in_view);
    if (step.tab_stops) return this.tabStops(step.tab_stops);
    if (step.options) return this.listRows(step.options);
    if (step.search) return this.search(step.search);
    if (step.timed) {
      // Another step, and how long the page took for it by its own mark
      // `measure`, the last of that name.
      await this.step(step.timed);
      return page.evaluate((name) => performance.getEntriesByName(name).pop().duration, step.measure);
    }
    if (step.timed_search) {
      // A search as search() makes it, and how long the page took from
      // its start to its end, by the page's own marks.
      await this.search(step.timed_search);
      return page.evaluate(() => performance.getEntriesByName("quarnix3 search done").pop().duration);
    }
    if (step.cancel_open) return this.cancelOpen(step.cancel_open, step.input ?? "#file-a");
    if (step.system_colours) return this.systemColours(step.system_colours);
    if (step.key_times) return this.keyTimes(step.key_times, step.count);
    if (step.copied) {
      // What the page has copied, once it has copied `copied` times.
      await page.waitForFunction((n) => window.quarnix3Copied.length >= n, { timeout: 10000 }, step.copied);
      return page.evaluate(() => window.quarnix3Copied);
    }
    if (step.scroll) {
      // Scrolls `selector` to `top` and gives, a frame later, the scroll
      // position of each element the selectors `read` name.
      await page.$eval(step.scroll.selector, (element, top) => { element.scrollTop = top; }, step.scroll.top);
      await this.settled();
      return page.evaluate((read) => read.map((selector) => document.querySelector(selector).scrollTop), step.scroll.read);
    }
    if (step.select) return page.select(step.select.selector, step.select.value);
    if (step.box) {
      // Where each element `box` names lies in the window.
      return page.$$eval(step.box, (elements) => elements.map((element) => {
        const { left, top, right, bottom } = element.getBoundingClientRect();
        return { left, top, right, bottom };
      }));
    }
    if (step.drag_over) {
      // Files dragged over the middle of the window, not dropped: where
      // the drop area then lies.
      const client = await page.createCDPSession();
      const { width, height } = page.viewport();
      const data = { items: [], files: step.drag_over, dragOperationsMask: 1 };
      for (const type of ["dragEnter", "dragOver"])
        await client.send("Input.dispatchDragEvent", { type, x: width / 2, y: height / 2, data });
      const area = await page.$eval("#drop-area", (element) => {
        const { left, top, right, bottom } = element.getBoundingClientRect();
        return { left, top, right, bottom, shown: !element.hidden };
      });
      await client.send("Input.dispatchDragEvent", { type: "dragCancel", x: width / 2, y: height / 2, data });
      return area;
    }
    if (step.forced_colors) {
      // A contrast theme, as the browser's own emulation of one draws it,
      // light or dark as `forced_colors` says, once the page has redrawn.
      const client = await page.createCDPSession();
      await client.send("Emulation.setEmulatedMedia", { features: [{ name: "forced-colors", value: "active" },
        { name: "prefers-color-scheme", value: step.forced_colors }] });
      await page.waitForFunction(() => document.body.dataset.contrast === "forced", { timeout: 10000 });
      await this.settled();
      return null;
    }
    if (step.table) return page.$eval(step.table, (table) => [...table.rows].map((row) => [...row.cells].map((cell) => cell.textContent)));
    if (step.save) {
      // A save by Enter, or by a click on `save` (a selector) or on the
      // pane's; the file saved, waited for.
      const before = this.downloads.completed.length;
      if (step.save === "Enter") await page.keyboard.press("Enter");
      else await page.click(String(step.save).startsWith("#") ? step.save : "#save");
      return this.saved(before, step.bytes ?? true);
    }
    if (step.screenshot) {
      // Of an element, or of the window.
      const { selector, path } = step.screenshot;
      await this.settled();
      await (selector ? (await page.$(selector)).screenshot({ path }) : page.screenshot({ path }));
      return null;
    }
    if (step.location) return page.evaluate(() => location.hash);
    if (step.leaving) {
      // Whether the page asks before it is left: it cancels the
      // beforeunload event that leaving sends.
      return page.evaluate(() => {
        const event = new Event("beforeunload", { cancelable: true });
        window.dispatchEvent(event);
        return event.defaultPrevented;
      });
    }
    if (step.requests) return [...this.requests];
    if (step.layout) return this.layout();
    if (step.probe_policy) return this.probePolicy();
    if (step.measures) return page.evaluate((name) => performance.getEntriesByName(name).map((entry) => entry.duration), step.measures);
    throw new Error(`page_driver: a step of no known kind: ${JSON.stringify(step)}`);
  }
}

async function Main() {
  const options = Arguments();
  const plan = JSON.parse(readFileSync(0, "utf8"));
  options.downloads = join(options.scratch, "downloads");
  mkdirSync(options.downloads, { recursive: true });
  const browser = await Launch(options);
  try {
    const page = await browser.newPage();
    await page.setViewport(plan.viewport ?? { width: 1600, height: 1000, deviceScaleFactor: 1 });
    const client = await page.createCDPSession();
    const run = new Run(page, options);
    await run.followDownloads(client);
    if (plan.trap) await page.evaluateOnNewDocument(TrapInstaller, plan.trap);
    if (plan.platform) await page.evaluateOnNewDocument(PlatformOverride, plan.platform);
    await page.evaluateOnNewDocument(ClipboardRecorder);
    const address = pathToFileURL(options.page).href + (plan.fragment ? `#${plan.fragment}` : "");
    await page.goto(address, { waitUntil: "load", timeout: 60000 });
    await page.waitForFunction(() => document.body.dataset.ready === "true" || document.querySelector("#messages p"), { timeout: 60000 });
    const results = [];
    for (const step of plan.steps ?? []) results.push((await run.step(step)) ?? null);
    // What the last step sends to the console a little later comes in too.
    await new Promise((resolve) => setTimeout(resolve, 100));
    process.stdout.write(JSON.stringify({ page: pathToFileURL(options.page).href, results, console: run.console,
      errors: run.errors, requests: run.requests }) + "\n");
  } finally {
    await browser.close();
  }
}

Main().catch((error) => {
  process.stderr.write(`page_driver: ${error?.stack ?? error}\n`);
  process.exit(1);
});
