// The reference engine over our grammar assets, printing the same --tokens
// and --bench output as tools/highlight-dump. Run by ./compare, which
// installs the two packages in a temporary folder; never part of the build.
//
//   node reference.mjs ASSETS_DIR (--tokens|--bench) FILE=SCOPE...
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(path.join(process.env.REFERENCE_MODULES, 'x.js'));
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const [assets, mode, ...pairs] = process.argv.slice(2);

function grammarFiles() {
  const byScope = new Map();
  for (const [dir, ext] of [['', '.json.gz'], ['local/', '.json']]) {
    const index = path.join(assets, dir, 'index.tsv');
    for (const line of fs.readFileSync(index, 'utf8').split('\n')) {
      const [name, scope] = line.split('\t');
      if (name) byScope.set(scope, path.join(assets, dir, name + ext));
    }
  }
  return byScope;
}

function splitLines(bytes) {
  let text = new TextDecoder('utf-8').decode(bytes);  // drops a BOM, replaces bad bytes
  const lines = text.split('\n').map((l) => (l.endsWith('\r') ? l.slice(0, -1) : l));
  if (lines.length >= 2 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// UTF-8 byte offset of every UTF-16 offset of `s`.
function byteOffsets(s) {
  const out = new Array(s.length + 1);
  let b = 0;
  for (let i = 0; i < s.length; i++) {
    out[i] = b;
    const c = s.charCodeAt(i);
    if (c < 0x80) b += 1;
    else if (c < 0x800) b += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < s.length) { out[i + 1] = b; b += 4; i++; }
    else b += 3;
  }
  out[s.length] = b;
  return out;
}

async function main() {
  const wasm = fs.readFileSync(path.join(process.env.REFERENCE_MODULES, 'vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer);
  const files = grammarFiles();
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (p) => new oniguruma.OnigScanner(p),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scope) => {
      const f = files.get(scope);
      if (!f) return null;
      let content = fs.readFileSync(f);
      if (f.endsWith('.gz')) content = zlib.gunzipSync(content);
      return vsctm.parseRawGrammar(content.toString('utf8'), 'grammar.json');
    },
  });
  const docs = [];
  for (const pair of pairs) {
    const eq = pair.lastIndexOf('=');
    const file = pair.slice(0, eq), scope = pair.slice(eq + 1);
    const grammar = scope === '-' ? null : await registry.loadGrammar(scope);
    docs.push({ file, scope, grammar, lines: splitLines(fs.readFileSync(file)) });
  }
  if (mode === '--bench') {
    const passes = [];
    let lines = 0;
    for (let pass = 0; pass < 3; pass++) {
      lines = 0;
      const t0 = process.hrtime.bigint();
      for (const d of docs) {
        if (!d.grammar) continue;
        let state = vsctm.INITIAL;
        for (const line of d.lines) { state = d.grammar.tokenizeLine(line, state).ruleStack; lines++; }
      }
      passes.push(Number(process.hrtime.bigint() - t0) / 1e9);
    }
    passes.sort((a, b) => a - b);
    const s = passes[1];
    console.log(`lines ${lines} seconds ${s.toFixed(6)} lines_per_second ${Math.round(lines / s)}`);
    return;
  }
  const out = [];
  for (const d of docs) {
    out.push(`# ${d.file}\t${d.grammar ? d.scope : '-'}`);
    if (!d.grammar) continue;
    let state = vsctm.INITIAL;
    d.lines.forEach((line, i) => {
      const r = d.grammar.tokenizeLine(line, state);
      state = r.ruleStack;
      const offs = byteOffsets(line);
      let cur = null;
      const flush = () => { if (cur && cur.e > cur.s) out.push(`${i}:${cur.s}-${cur.e}\t${cur.scopes}`); };
      for (const t of r.tokens) {
        const s = offs[Math.min(t.startIndex, line.length)], e = offs[Math.min(t.endIndex, line.length)];
        if (e <= s) continue;
        const scopes = t.scopes.join(' ');
        if (cur && cur.scopes === scopes && cur.e === s) { cur.e = e; continue; }
        flush();
        cur = { s, e, scopes };
      }
      flush();
    });
  }
  fs.writeSync(1, out.join('\n') + '\n');
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
