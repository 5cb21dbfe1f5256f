// The HUD as a player sees it: a message raised inside a panel stands above
// the panel, every HUD text stands on a backing, and on a phone, upright or on
// its side, the header keeps its pause button and the open quest card keeps
// clear of the touch buttons. Screenshots go to build/screenshots.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openGame, run, assert, saved, until, KEY, shooter, startNew } from './lib.mjs';

const shot = shooter('');


async function startJourney(page, url) {
  await startNew(page, url);
}

// Carries the journey on after a reload with more in the bag.
async function continueWithBag(page, url, bag) {
  const s = await saved(page);
  for (const [item, n] of Object.entries(bag)) s.inventory[item] = (s.inventory[item] || 0) + n;
  await page.addInitScript(({ key, text }) => {
    if (sessionStorage.getItem('qiongli-hud-patch')) return;
    sessionStorage.setItem('qiongli-hud-patch', '1');
    localStorage.setItem(key, text);
  }, { key: KEY, text: JSON.stringify(s) });
  await startJourney(page, url);
}

// What is drawn on top at the middle of an element. The toast lets clicks
// through, so it takes part in the hit test only for this question.
function topmostAtCentre(page, selector) {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    const r = el.getBoundingClientRect();
    const before = el.style.pointerEvents;
    el.style.pointerEvents = 'auto';
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    el.style.pointerEvents = before;
    return hit ? (el.contains(hit) ? 'itself' : hit.id || hit.className || hit.tagName) : 'nothing';
  }, selector);
}

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const boxOf = (page, selector) => page.$eval(selector, (el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});

await run({
  async 'a message raised inside a panel stands above it, in both layouts'() {
    const { page, url, problems, close } = await openGame();
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qiongli-hud-'));
    try {
      await startJourney(page, url);
      await continueWithBag(page, url, { wood: 20, stone: 12, grass: 8, twig: 8, flint: 8 });
      // A campfire beside the player, for its station panel.
      await page.keyboard.press('KeyC');
      await page.click('#panel [data-category="camp"]');
      await page.click('#panel [data-craft="campfire"]');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await page.click('[data-do="place-near"]');
      const s = await until(page, 'a campfire', (t) => t.buildings.some((b) => b.type === 'campfire'));
      const fire = s.buildings.find((b) => b.type === 'campfire');
      const big = path.join(tmp, 'big.json');
      fs.writeFileSync(big, Buffer.alloc(3_000_000, 32));

      // Each kind of panel, and the message its button raises. The craft
      // panel refuses by disabling its buttons, so it shows its success.
      const cases = [
        { panel: 'station', message: '需要草编睡袋',
          open: async () => {
            await page.keyboard.press('KeyB');
            await page.click(`#panel [data-manage="${fire.id}"]`);
          },
          act: () => page.click('#panel [data-station="sleep"]') },
        { panel: 'craft', message: '制作完成：石斧',
          open: async () => {
            await page.keyboard.press('KeyC');
            await page.click('#panel [data-category="tools"]');
          },
          act: () => page.click('#panel [data-craft="axe"]') },
        { panel: 'pause', message: '导入失败：存档超过大小限制',
          open: () => page.keyboard.press('Escape'),
          act: async () => {
            const [chooser] = await Promise.all([
              page.waitForEvent('filechooser'),
              page.click('#panel [data-do="import"]'),
            ]);
            await chooser.setFiles(big);
          } },
      ];
      for (const size of [{ width: 1280, height: 820 }, { width: 390, height: 844 }]) {
        await page.setViewportSize(size);
        await page.waitForTimeout(500);
        const compact = await page.evaluate(() => document.body.classList.contains('compact'));
        assert(compact === size.width < 650, `the layout at ${size.width}x${size.height}`);
        for (const c of cases) {
          const where = `${c.panel} panel at ${size.width}x${size.height}`;
          await c.open();
          await page.waitForSelector(`#panel[data-panel="${c.panel}"]`);
          await c.act();
          await page.waitForFunction((t) => {
            const toast = document.getElementById('toast');
            return !toast.hidden && toast.textContent === t;
          }, c.message, { timeout: 5000 });
          assert(await page.isVisible('#overlay'), `${where}: the panel stays open`);
          const top = await topmostAtCentre(page, '#toast');
          assert(top === 'itself', `${where}: "${top}" is drawn over the toast`);
          if (c.panel === 'station' && !compact) await shot(page, 'toast-over-panel-1280x820');
          if (c.panel === 'craft' && compact) await shot(page, 'toast-over-panel-390x844');
          await page.keyboard.press('Escape');
          await page.waitForSelector('#overlay', { state: 'hidden' });
        }
      }
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      fs.rmSync(tmp, { recursive: true, force: true });
      await close();
    }
  },

  async 'every HUD text stands on a backing'() {
    const { page, url, problems, close } = await openGame();
    try {
      await startJourney(page, url);
      await page.waitForTimeout(600);
      // A text is readable on the grass when it, or a HUD element holding it,
      // has a nearly opaque background.
      const bare = await page.evaluate(() => {
        const alpha = (c) => {
          const m = /rgba?\(([^)]+)\)/.exec(c);
          if (!m) return 0;
          const parts = m[1].split(',').map(Number);
          return parts.length > 3 ? parts[3] : 1;
        };
        const out = [];
        const walker = document.createTreeWalker(document.getElementById('game'), NodeFilter.SHOW_TEXT);
        for (let n = walker.nextNode(); n; n = walker.nextNode()) {
          const el = n.parentElement;
          if (!n.textContent.trim() || el.closest('#overlay, #toast, .photo-tools') || !el.closest('.hud')) continue;
          if (!el.getClientRects().length || getComputedStyle(el).visibility === 'hidden') continue;
          let backed = false;
          for (let e = el; e && e.id !== 'game'; e = e.parentElement) {
            if (alpha(getComputedStyle(e).backgroundColor) >= 0.6) { backed = true; break; }
          }
          if (!backed) out.push(`${el.id || el.className || el.tagName}: "${n.textContent.trim()}"`);
        }
        return out;
      });
      assert(bare.length === 0, 'texts straight on the world:\n' + bare.join('\n'));
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'a phone upright or on its side: the pause button stays and the quest card clears the touch buttons'() {
    for (const size of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
      const at = `${size.width}x${size.height}`;
      const { page, url, problems, close } = await openGame({ ...size, touch: true });
      try {
        await startJourney(page, url);
        await page.waitForTimeout(500);
        assert(await page.evaluate(() => document.body.classList.contains('compact')), `${at}: compact layout`);

        // The header: every piece shown, inside the window, none over another
        // or under the mini-map.
        const header = ['#brand', '#vitals', '#clock', '#menu-btn'];
        for (const sel of header) assert(await page.isVisible(sel), `${at}: ${sel} shows`);
        const boxes = await Promise.all([...header, '#minimap-btn'].map((sel) => boxOf(page, sel)));
        for (let i = 0; i < boxes.length; i++) {
          assert(boxes[i].left >= 0 && boxes[i].right <= size.width, `${at}: ${header[i] || '#minimap-btn'} inside the window`);
          for (let j = i + 1; j < boxes.length; j++)
            assert(!overlaps(boxes[i], boxes[j]), `${at}: ${header[i]} overlaps ${header[j] || '#minimap-btn'}`);
        }
        assert((await page.textContent('#menu-btn')).trim() === 'Ⅱ', `${at}: the pause button reads Ⅱ`);
        await page.tap('#menu-btn');
        await page.waitForSelector('#panel[data-panel="pause"]');
        await page.keyboard.press('Escape');
        await page.waitForSelector('#overlay', { state: 'hidden' });

        // The quest card, filled past any height it may take (goals differ in
        // length), against every touch button shown.
        await page.tap('#quest-toggle');
        await page.waitForSelector('#quest-card', { state: 'visible' });
        await page.evaluate(() => {
          document.getElementById('quest-body').insertAdjacentHTML('beforeend',
            '<p class="filler">' + '荒野的夜很长。'.repeat(120) + '</p>');
        });
        await page.waitForTimeout(600);
        const card = await boxOf(page, '#quest-card');
        const buttons = await page.$$eval('#touch-buttons button', (list) => list
          .filter((b) => b.getClientRects().length)
          .map((b) => { const r = b.getBoundingClientRect(); return { id: b.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom }; }));
        assert(buttons.length >= 3, `${at}: the touch buttons show`);
        for (const b of buttons) assert(!overlaps(card, b), `${at}: the quest card lies over ${b.id}`);
        // Its height limit follows the touch buttons' top.
        const buttonsTop = (await boxOf(page, '#touch-buttons')).top;
        const limit = Math.max(70, Math.min(260, buttonsTop - card.top - 8));
        const maxHeight = await page.$eval('#quest-card', (el) => parseFloat(getComputedStyle(el).maxHeight));
        assert(Math.abs(maxHeight - limit) <= 1, `${at}: max height ${maxHeight}, the buttons allow ${limit}`);
        assert(Math.abs(card.bottom - card.top - maxHeight) <= 1, `${at}: a full card takes its whole height`);
        await page.evaluate(() => document.querySelector('#quest-body .filler').remove());
        await page.waitForTimeout(300);
        await shot(page, `phone-${at}`);
        assert(problems.length === 0, problems.join('\n'));
      } finally {
        await close();
      }
    }
  },
});
