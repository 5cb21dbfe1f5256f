// Builds the page's symbol font: the glyphs of every symbol the interface
// shows (tools/glyphs.mjs finds them), cut from Debian's Symbola by hb-subset
// and packed as WOFF2 by woff2_compress. No desktop is sure to carry "⌖" and
// its kin, so the page brings its own.
//   node tools/symbol-font.mjs SOURCE_ROOT OUT.woff2
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { interfaceSymbols } from './glyphs.mjs';

export const SOURCE_FONT = '/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf';

const [root, out] = process.argv.slice(2);
if (!root || !out) {
  console.error('usage: node tools/symbol-font.mjs SOURCE_ROOT OUT.woff2');
  process.exit(2);
}
if (!fs.existsSync(SOURCE_FONT)) {
  console.error(`${SOURCE_FONT} is missing: tools/setup.sh installs fonts-symbola`);
  process.exit(1);
}

const symbols = interfaceSymbols(root);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qiongli-font-'));
try {
  const list = path.join(work, 'unicodes.txt');
  fs.writeFileSync(list, symbols.map((ch) => ch.codePointAt(0).toString(16)).join('\n') + '\n');
  const ttf = path.join(work, 'qiongli-symbols.ttf');
  // Hints are for small sizes on old rasterisers; the page draws these large enough.
  execFileSync('hb-subset', [`--unicodes-file=${list}`, '--no-hinting', `--output-file=${ttf}`, SOURCE_FONT],
    { stdio: 'inherit' });
  execFileSync('woff2_compress', [ttf], { stdio: 'pipe' });
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.copyFileSync(path.join(work, 'qiongli-symbols.woff2'), out);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`symbol font: ${symbols.length} symbols, ${fs.statSync(out).size} bytes -> ${out}`);
