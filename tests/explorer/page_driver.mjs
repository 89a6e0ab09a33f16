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
// "steps": [ { "open": [paths], "input": "#file-a" }, ... ] }; see Step.

import { execFileSync } from "node:child_process";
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
  async waitOpened(count) {
    await this.page.waitForFunction((n) => Number(document.body.dataset.opened ?? 0) >= n,
      { timeout: 60000, polling: "mutation" }, count);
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

  // Drops `paths` on the middle of `selector`, as a file manager does;
  // the files `gone` are deleted while they are dragged, before the drop.
  async drop(paths, selector, gone = []) {
    const before = await this.opened();
    const box = await (await this.page.$(selector)).boundingBox();
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    const data = { items: [], files: paths, dragOperationsMask: 1 };
    const client = await this.page.createCDPSession();
    for (const type of ["dragEnter", "dragOver"]) await client.send("Input.dispatchDragEvent", { type, x, y, data });
    for (const path of gone) rmSync(path);
    await client.send("Input.dispatchDragEvent", { type: "drop", x, y, data });
    await this.waitOpened(before + paths.length);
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

  // A hex pane as its lines, and the marked stretches as [line, first
  // column, column past the last].
  async hex(selector) {
    return this.page.$eval(selector, (pre) => {
      const marked = [];
      let line = 0, column = 0;
      const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const inMark = node.parentElement.closest("mark") !== null;
        for (const character of node.data) {
          if (character === "\n") { ++line; column = 0; continue; }
          if (inMark) {
            const last = marked[marked.length - 1];
            if (last && last[0] === line && last[2] === column) last[2] = column + 1;
            else marked.push([line, column, column + 1]);
          }
          ++column;
        }
      }
      return { lines: pre.textContent.split("\n"), marked };
    });
  }

  // Follows the browser's downloads: a saved file is read only once the
  // browser says it is complete, since its name may stand empty before.
  async followDownloads(client) {
    this.downloads = { named: new Map(), completed: [] };
    client.on("Browser.downloadWillBegin", (event) => this.downloads.named.set(event.guid, event.suggestedFilename));
    client.on("Browser.downloadProgress", (event) => {
      if (event.state === "completed") this.downloads.completed.push(this.downloads.named.get(event.guid));
    });
    await client.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: this.options.downloads,
      eventsEnabled: true });
  }

  // The next file the page saves after `before` downloads completed, waited for.
  async saved(before) {
    for (let tries = 0; tries < 400; ++tries) {
      const name = this.downloads.completed[before];
      if (name !== undefined) return { name, bytes: readFileSync(join(this.options.downloads, name)).toString("base64") };
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error("no saved file came");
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
    if (step.redraws) return this.redraws(step.redraws.map ?? "a", step.redraws.count, step.redraws.by);
    if (step.time_command) {
      // A program beside the page, for figures taken side by side: its
      // wall time in milliseconds, standard input empty, output dropped.
      const started = performance.now();
      execFileSync(step.time_command[0], step.time_command.slice(1), { input: "", stdio: ["pipe", "ignore", "inherit"], timeout: 120000 });
      return performance.now() - started;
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
    if (step.hex) return this.hex(step.hex);
    if (step.table) return page.$eval(step.table, (table) => [...table.rows].map((row) => [...row.cells].map((cell) => cell.textContent)));
    if (step.save) {
      const before = this.downloads.completed.length;
      if (step.save === "Enter") await page.keyboard.press("Enter");
      else await page.click("#save");
      return this.saved(before);
    }
    if (step.screenshot) {
      // Of an element, or of the window.
      const { selector, path } = step.screenshot;
      await (selector ? (await page.$(selector)).screenshot({ path }) : page.screenshot({ path }));
      return null;
    }
    if (step.location) return page.evaluate(() => location.hash);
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
