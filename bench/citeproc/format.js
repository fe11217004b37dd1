// The citeproc side of bench/format_vs_citeproc: formats the CSL-JSON
// references of a file (written by format_bench --csl-json) as a
// bibliography by our author-date style and en-US locale, repeatedly for
// about two seconds, and prints "citeproc <records/s> records/s".
//
//   node format.js REFS.json [--print N] [--format F]
//       (--print: the first N entries; --format: citeproc's output format,
//       "text" unless given, "rtf" for the bibliography benchmark)
//
// citeproc comes from node_modules here (npm ci), or from the folder that
// BX_CITEPROC_DIR names (one holding node_modules/citeproc).
'use strict';
const fs = require('fs');
const { makeSys, newEngine } = require('./engine');

const refsPath = process.argv[2];
if (!refsPath) {
  console.error('usage: node format.js REFS.json [--print N]');
  process.exit(2);
}
const printAt = process.argv.indexOf('--print');
const printCount = printAt > 0 ? Number(process.argv[printAt + 1]) : 0;
const formatAt = process.argv.indexOf('--format');
const outputFormat = formatAt > 0 ? process.argv[formatAt + 1] : 'text';
const refs = JSON.parse(fs.readFileSync(refsPath, 'utf8'));
const sys = makeSys(refs);
const ids = refs.map((r) => r.id);

// One run as the C++ side does one: a new engine, every reference once.
function formatAll() {
  const engine = newEngine(sys);
  engine.setOutputFormat(outputFormat);
  engine.updateItems(ids);
  return engine.makeBibliography()[1];
}

const warm = formatAll();
if (printCount > 0) {
  for (const entry of warm.slice(0, printCount)) process.stdout.write(entry);
}
let formatted = 0;
const start = process.hrtime.bigint();
let seconds = 0;
while (seconds < 2) {
  formatAll();
  formatted += ids.length;
  seconds = Number(process.hrtime.bigint() - start) / 1e9;
}
console.log(`citeproc ${Math.round(formatted / seconds)} records/s`);
