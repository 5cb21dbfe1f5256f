// Every character the interface shows has a glyph: the symbols in the page's
// own symbol font, the rest in the fonts the page asks for as this machine
// has them after tools/setup.sh. Then the page itself, shown with no other
// font on hand, draws its texts without an empty box.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { openGame, run, assert, WEB } from './lib.mjs';
import { interfaceCharacters, interfaceSymbols, fontCharset, familyCharset, PLANNED } from '../../tools/glyphs.mjs';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const FONT = path.join(WEB, 'fonts/qiongli-symbols.woff2');
const GENERIC = new Set(['serif', 'sans-serif', 'monospace', 'system-ui', 'cursive', 'fantasy', 'inherit']);

const hex = (ch) => 'U+' + ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');

// The families of the page's base text, in order, as its style sheet names them.
function pageFamilies() {
  const css = fs.readFileSync(path.join(WEB, 'styles/survival.css'), 'utf8');
  const m = /html,\s*body\s*\{[^}]*?font-family:\s*([^;]+);/.exec(css);
  assert(m, 'the page names its fonts');
  return m[1].split(',').map((f) => f.trim().replace(/^"|"$/g, ''));
}

await run({
  async 'every symbol of the interface, and every planned one, is in the shipped symbol font'() {
    const shipped = fontCharset(FONT);
    const where = interfaceCharacters(ROOT);
    const symbols = interfaceSymbols(ROOT);
    for (const ch of PLANNED) assert(symbols.includes(ch), `${ch} is planned`);
    const missing = symbols.filter((ch) => !shipped.has(ch.codePointAt(0)));
    assert(missing.length === 0, 'no glyph in the symbol font for:\n' + missing
      .map((ch) => `  ${ch} ${hex(ch)} ${[...(where.get(ch) || ['planned'])].join(', ')}`).join('\n'));
  },

  async 'every character of the interface is in the page font stack as set up'() {
    const families = pageFamilies();
    const covered = new Set();
    for (const family of families) {
      if (GENERIC.has(family)) continue;
      const set = family === 'Qiongli Symbols' ? fontCharset(FONT) : familyCharset(family);
      for (const c of set) covered.add(c);
    }
    const where = interfaceCharacters(ROOT);
    const missing = [...where.keys()].filter((ch) => !covered.has(ch.codePointAt(0)));
    assert(missing.length === 0, `no glyph in ${families.join(', ')} for:\n` + missing
      .map((ch) => `  ${ch} ${hex(ch)} ${[...where.get(ch)].join(', ')}`).join('\n'));
  },

  async 'with only the fonts the page names, every text draws without an empty box'() {
    // A font configuration holding only the installed fonts the page names,
    // so nothing the page did not ask for can stand in for a missing glyph.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qiongli-fonts-'));
    const named = pageFamilies().filter((f) => !GENERIC.has(f) && f !== 'Qiongli Symbols');
    const system = new Set();
    for (const family of named) {
      for (const c of familyCharset(family)) system.add(c);
      const files = execFileSync('fc-list', ['-f', '%{file}\n', family], { encoding: 'utf8' }).split('\n').filter(Boolean);
      for (const file of new Set(files)) fs.symlinkSync(file, path.join(dir, path.basename(file)));
    }
    assert(system.size > 0, 'the page names an installed font: ' + named.join(', '));
    fs.writeFileSync(path.join(dir, 'fonts.conf'), `<?xml version="1.0"?>
<fontconfig><dir>${dir}</dir><cachedir>${dir}/cache</cachedir></fontconfig>\n`);
    const { page, url, problems, close } = await openGame({ env: { FONTCONFIG_FILE: path.join(dir, 'fonts.conf') } });
    try {
      await page.goto(url);
      await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
      await page.waitForSelector('#panel .welcome-card');
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('DOM.enable');
      await cdp.send('CSS.enable');
      const boxes = new Set();
      // Each shown element's own text: every character the system fonts lack
      // must come from the page's own font, or it is drawn as an empty box.
      // The live HUD rewrites its clock while a walk runs; a walk that meets a
      // node already replaced starts again on the fresh document.
      const look = async (what) => {
        await page.evaluate(() => document.fonts.ready);
        for (let attempt = 0; ; ++attempt) {
          const found = [];
          const { root } = await cdp.send('DOM.getDocument', { depth: -1, pierce: false });
          const visit = async (node) => {
            const text = (node.children || []).filter((n) => n.nodeType === 3).map((n) => n.nodeValue).join('');
            const lacking = [...text].filter((ch) => ch.codePointAt(0) >= 0x80 && !system.has(ch.codePointAt(0)));
            if (lacking.length) {
              const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId: node.nodeId });
              const own = fonts.filter((f) => f.isCustomFont).reduce((n, f) => n + f.glyphCount, 0);
              if (fonts.length && own < lacking.length)
                found.push(`${what}: "${text.trim()}" (${lacking.join('')}) drawn with ${fonts.map((f) => f.familyName).join(', ')}`);
            }
            for (const child of node.children || []) await visit(child);
          };
          try {
            await visit(root);
          } catch (e) {
            if (attempt < 20 && /Could not find node/.test(String(e))) continue;
            throw e;
          }
          for (const f of found) boxes.add(f);
          return;
        }
      };
      await look('welcome');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await page.waitForSelector('#toolbar-rail', { state: 'visible' });
      await page.waitForTimeout(500);
      await look('HUD');
      for (const [key, panel] of [['Escape', 'pause'], ['KeyC', 'craft'], ['KeyB', 'bag']]) {
        await page.keyboard.press(key);
        await page.waitForSelector(`#panel[data-panel="${panel}"]`);
        await look(panel);
        await page.keyboard.press('Escape');
        await page.waitForSelector('#overlay', { state: 'hidden' });
      }
      assert(boxes.size === 0, 'empty boxes:\n' + [...boxes].join('\n'));
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },
});
