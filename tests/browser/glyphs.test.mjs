// Every character the interface shows has a glyph: the symbols in the page's
// own symbol font, the rest in the fonts the page asks for as this machine
// has them after tools/setup.sh. Then, in the page itself, no text falls
// through to a font the page did not name.
import fs from 'node:fs';
import path from 'node:path';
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

  async 'the page draws every text with the fonts it names'() {
    const { page, url, problems, close } = await openGame();
    try {
      await page.goto(url);
      await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
      await page.waitForSelector('#panel .welcome-card');
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('DOM.enable');
      await cdp.send('CSS.enable');
      // Fonts the page asks for by name that this machine has; its own font
      // counts as a custom one.
      const named = new Set(pageFamilies().filter((f) => !GENERIC.has(f) && familyCharset(f).size > 0));
      const stray = new Map();
      const look = async (what) => {
        await page.evaluate(() => document.fonts.ready);
        const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
        const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '#game *' });
        for (const nodeId of nodeIds) {
          const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
          for (const f of fonts) {
            if (f.isCustomFont || named.has(f.familyName)) continue;
            const { outerHTML } = await cdp.send('DOM.getOuterHTML', { nodeId });
            stray.set(`${what}: ${f.familyName} for ${outerHTML.slice(0, 120)}`, true);
          }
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
      assert(stray.size === 0, 'drawn with a font the page did not name:\n' + [...stray.keys()].join('\n'));
      // The location line's and the map button's ⌖, which no desktop is sure
      // to carry, come from the page's own font.
      for (const sel of ['#location .sym', '#toolbar-rail [data-do="map"] span']) {
        const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
        const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: sel });
        const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
        assert(fonts.length === 1 && fonts[0].isCustomFont, `${sel} drawn with ${JSON.stringify(fonts)}`);
      }
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
