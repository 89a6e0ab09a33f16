// The explorer bench's figures, from what the page driver wrote for the
// plan of bench/explorer.sh (on standard input): each round's times and
// ratio, the medians, and each target met or missed; exits 1 if one is
// missed.
//   node explorer_figures.mjs ROUNDS <result.json
import { readFileSync } from "node:fs";

const rounds = Number(process.argv[2]);
const { results, errors } = JSON.parse(readFileSync(0, "utf8"));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
let missed = 0;
const check = (what, value, limit) => {
  const met = value <= limit;
  missed += met ? 0 : 1;
  console.log(`  ${what.padEnd(44)} ${value.toFixed(3).padStart(8)}  target <= ${limit}  ${met ? "met" : "MISSED"}`);
};

const ratios = [], pages = [], seen = [], maps = [], searches = [];
for (let round = 0; round < rounds; ++round) {
  const [first, second, search] = results.slice(3 * round, 3 * round + 3);
  const [map, page] = round % 2 ? [second, first] : [first, second];
  maps.push(map);
  pages.push(page.page);
  seen.push(page.seen);
  ratios.push(page.page / map);
  searches.push(search);
  console.log(`round ${round + 1}: quarnix3-map --json ${map.toFixed(1)} ms, page ${page.page.toFixed(1)} ms ` +
    `(${page.seen.toFixed(1)} ms seen from the driver), ratio ${(page.page / map).toFixed(3)}; ` +
    `search for 4 bytes ${search.toFixed(1)} ms`);
}
const after = results.slice(3 * rounds);
const small = after[1], large = after[3], count = after[6], keys = after[8];
const wayBack = after.slice(9);
const slowest = Math.max(...keys);
console.log(`\nexplorer: ${rounds} rounds; medians: quarnix3-map --json ${median(maps).toFixed(1)} ms, ` +
  `page ${median(pages).toFixed(1)} ms (${median(seen).toFixed(1)} ms seen from the driver), ` +
  `search ${median(searches).toFixed(1)} ms`);
console.log(`redraw after a scroll, median of ${small.length}: 256 units ${median(small).toFixed(3)} ms, ` +
  `8,191 units ${median(large).toFixed(3)} ms`);
console.log(`a key in the list of differences ${count}, ${keys.length} keys: median ${median(keys).toFixed(1)} ms, ` +
  `slowest ${slowest.toFixed(1)} ms`);
// The way back's pairs: each round's program and page results, in the
// round's order (the page first in odd rounds), from `at` on, `page`
// results a page's side; the page's time is their sum.
const Pairs = (at, page) => {
  const pairs = [];
  for (let round = 0; round < rounds; ++round) {
    const taken = wayBack.slice(at + round * (page + 1), at + (round + 1) * (page + 1));
    const program = round % 2 ? taken[page] : taken[0];
    const sides = round % 2 ? taken.slice(0, page) : taken.slice(1);
    pairs.push({ program, page: sides.reduce((sum, ms) => sum + ms, 0), sides });
  }
  return pairs;
};
const votes = Pairs(0, 2), saves = Pairs(3 * rounds + 3, 1), trees = Pairs(5 * rounds + 3, 1);
const Tell = (what, program, pairs) => {
  pairs.forEach(({ program: ms, page, sides }, round) => console.log(`${what}, round ${round + 1}: ${program} ${ms.toFixed(1)} ms, ` +
    `page ${page.toFixed(1)} ms${sides.length > 1 ? ` (${sides.map((side) => side.toFixed(1)).join(" + ")})` : ""}, ratio ${(page / ms).toFixed(3)}`));
  console.log(`${what}: medians ${program} ${median(pairs.map((pair) => pair.program)).toFixed(1)} ms, ` +
    `page ${median(pairs.map((pair) => pair.page)).toFixed(1)} ms`);
};
console.log("");
Tell("vote of three 64 MiB reads", "quarnix3-merge", votes);
Tell("save with one edited block", "quarnix3-rebuild", saves);
Tell("tree of 64,768 files compared", "quarnix3-diff", trees);
const floor = wayBack.at(-2), treePage = median(trees.map((pair) => pair.page));
console.log(`the browser alone giving the tree's files: ${floor.toFixed(1)} ms; the page's median / it: ` +
  `${(treePage / floor).toFixed(3)}`);
console.log(`tree shown: ${wayBack.at(-1)}`);
const Ratio = (pairs) => median(pairs.map(({ program, page }) => page / program));
check("open: page / quarnix3-map --json (median)", median(ratios), 4);
check("search of 4 bytes / open (medians)", median(searches) / median(pages), 1);
check("redraw: 8,191 units / 256 units", median(large) / median(small), 1.5);
check("a key among 27,000 differences, ms (median)", median(keys), 50);
check("vote: page / quarnix3-merge (median)", Ratio(votes), 4);
check("save: page / quarnix3-rebuild (median)", Ratio(saves), 4);
check("tree: page / quarnix3-diff (median)", Ratio(trees), 4);
if (errors.length) {
  console.log(`page errors: ${errors.join("; ")}`);
  missed += 1;
}
process.exit(missed ? 1 : 0);
