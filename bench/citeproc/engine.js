// What the citeproc sides of the benchmarks share: the citeproc package
// (node_modules here after npm ci, or below the folder BX_CITEPROC_DIR
// names), our author-date CSL style and en-US locale, and the engine's sys
// object over a list of CSL-JSON references.
'use strict';
const fs = require('fs');
const path = require('path');

const base = process.env.BX_CITEPROC_DIR || __dirname;
const CSL = require(require.resolve('citeproc', { paths: [base, path.join(base, 'node_modules')] }));
const style = fs.readFileSync(path.join(__dirname, 'author-date.csl'), 'utf8');
const locale = fs.readFileSync(path.join(__dirname, 'locale-en-US.xml'), 'utf8');

// The engine's sys object over refs (an array of CSL-JSON items).
function makeSys(refs) {
  const byId = new Map(refs.map((r) => [r.id, r]));
  return {
    retrieveLocale: () => locale,
    retrieveItem: (id) => byId.get(id),
  };
}

// A new engine by our style and locale.
function newEngine(sys) {
  return new CSL.Engine(sys, style, 'en-US');
}

module.exports = { CSL, makeSys, newEngine };
