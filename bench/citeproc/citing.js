// The citeproc side of citing_bench: a document's citations (groups of
// reference ids, in document order) over CSL-JSON references, by our
// author-date style and en-US locale, as plain text: a new engine,
// rebuildProcessorState with every citation, then makeBibliography. Runs
// for about two seconds (at least once) and prints
// "citeproc <ms> ms per run".
//
//   node citing.js REFS.json CITATIONS.json [--print N]
//       CITATIONS.json: [["r12", "r5"], ["r7"], ...]; --print: the first N
//       citations and the bibliography's first N entries of the last run
//
// citeproc comes from node_modules here (npm ci), or from the folder that
// BX_CITEPROC_DIR names (one holding node_modules/citeproc).
'use strict';
const fs = require('fs');
const { makeSys, newEngine } = require('./engine');

const [refsPath, citationsPath] = process.argv.slice(2);
if (!refsPath || !citationsPath) {
  console.error('usage: node citing.js REFS.json CITATIONS.json [--print N]');
  process.exit(2);
}
const printAt = process.argv.indexOf('--print');
const printCount = printAt > 0 ? Number(process.argv[printAt + 1]) : 0;
const refs = JSON.parse(fs.readFileSync(refsPath, 'utf8'));
const sys = makeSys(refs);
const groups = JSON.parse(fs.readFileSync(citationsPath, 'utf8'));
const citations = groups.map((ids, i) => ({
  citationID: `c${i + 1}`,
  citationItems: ids.map((id) => ({ id })),
  properties: { noteIndex: 0 },
}));

function run() {
  const engine = newEngine(sys);
  engine.setOutputFormat('text');
  const texts = engine.rebuildProcessorState(citations, 'text', []);
  const bibliography = engine.makeBibliography()[1];
  return { texts, bibliography };
}

let last = run();
let runs = 1;
const start = process.hrtime.bigint();
let ms = 0;
while (ms < 2000) {
  last = run();
  ++runs;
  ms = Number(process.hrtime.bigint() - start) / 1e6;
}
if (printCount > 0) {
  for (const t of last.texts.slice(0, printCount)) console.log(t[2]);
  for (const entry of last.bibliography.slice(0, printCount)) process.stdout.write(entry);
}
console.log(`citeproc ${(ms / (runs - 1)).toFixed(2)} ms per run`);
