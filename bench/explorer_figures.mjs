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
const slowest = Math.max(...keys);
console.log(`\nexplorer: ${rounds} rounds; medians: quarnix3-map --json ${median(maps).toFixed(1)} ms, ` +
  `page ${median(pages).toFixed(1)} ms (${median(seen).toFixed(1)} ms seen from the driver), ` +
  `search ${median(searches).toFixed(1)} ms`);
console.log(`redraw after a scroll, median of ${small.length}: 256 units ${median(small).toFixed(3)} ms, ` +
  `8,191 units ${median(large).toFixed(3)} ms`);
console.log(`a key in the list of differences ${count}, ${keys.length} keys: median ${median(keys).toFixed(1)} ms, ` +
  `slowest ${slowest.toFixed(1)} ms`);
check("open: page / quarnix3-map --json (median)", median(ratios), 4);
check("search of 4 bytes / open (medians)", median(searches) / median(pages), 1);
check("redraw: 8,191 units / 256 units", median(large) / median(small), 1.5);
check("a key among 27,000 differences, ms (median)", median(keys), 50);
if (errors.length) {
  console.log(`page errors: ${errors.join("; ")}`);
  missed += 1;
}
process.exit(missed ? 1 : 0);
