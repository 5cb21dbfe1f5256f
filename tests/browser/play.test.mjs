// Playing as a person would, by keyboard and by clicks on the real page:
// start from the welcome card, walk to a twig and gather it with E, craft a
// stone axe in the craft panel opened with C, place a campfire with the
// mouse, pause and resume with Escape, work the panels by keyboard alone,
// and change a device setting that survives a reload. The HUD is
// photographed at 1280x820 and in the compact layout at 390x844.
import fs from 'node:fs';
import { openGame, run, assert, saved, count, KEY } from './lib.mjs';

const SHOTS = 'build/screenshots';

async function boot(page, url) {
  await page.goto(url);
  await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
  await page.waitForSelector('#panel .welcome-card');
}

// The player's position as the HUD's location line shows it.
async function where(page) {
  const text = await page.textContent('#location');
  const m = /(-?\d+),(-?\d+)\s*$/.exec(text);
  assert(m, `location line "${text}"`);
  return { x: +m[1], y: +m[2] };
}

// Walks with the movement keys until within `near` of the point.
async function walkTo(page, target, near = 40, timeout = 12000) {
  const end = Date.now() + timeout;
  const held = new Set();
  const hold = async (key, on) => {
    if (on && !held.has(key)) { await page.keyboard.down(key); held.add(key); }
    if (!on && held.has(key)) { await page.keyboard.up(key); held.delete(key); }
  };
  try {
    for (;;) {
      const p = await where(page);
      const dx = target.x - p.x, dy = target.y - p.y;
      if (Math.hypot(dx, dy) <= near) return p;
      if (Date.now() > end) throw new Error(`could not walk to ${target.x},${target.y} (at ${p.x},${p.y})`);
      await hold('KeyD', dx > 12);
      await hold('KeyA', dx < -12);
      await hold('KeyS', dy > 12);
      await hold('KeyW', dy < -12);
      await page.waitForTimeout(60);
    }
  } finally {
    for (const key of [...held]) await page.keyboard.up(key);
  }
}

// Gathers the nearest available node of a type by walking there and pressing E.
async function gatherWithE(page, type, name) {
  const before = await saved(page);
  const me = before.player;
  const others = before.nodes.filter((n) => n.available);
  // The nearest one that stands apart, so the prompt is about it and not a neighbour.
  const apart = (n) => others.every((o) => o === n || Math.hypot(o.x - n.x, o.y - n.y) > 80);
  const dist = (n) => Math.hypot(n.x - me.x, n.y - me.y);
  const nodes = others.filter((n) => n.type === type).sort((a, b) => dist(a) - dist(b));
  assert(nodes.length, `a ${type} on the map`);
  const node = nodes.find((n) => apart(n) && dist(n) < 900) || nodes[0];
  await walkTo(page, node, 24, 20000);
  await page.waitForFunction((n) => document.getElementById('prompt').textContent.includes(n), name,
    { timeout: 3000 });
  await page.keyboard.press('KeyE');
  const item = type;
  const end = Date.now() + 8000;
  for (;;) {
    const s = await saved(page);
    if (count(s, item) > count(before, item)) return s;
    if (Date.now() > end) throw new Error(`pressing E near the ${type} gathered nothing`);
    await page.waitForTimeout(200);
  }
}

// Sets top-level fields of the saved journey and continues it after a reload.
let patches = 0;
async function continueWith(page, url, fields) {
  const text = await page.evaluate((key) => localStorage.getItem(key), KEY);
  const state = JSON.parse(text);
  for (const [k, v] of Object.entries(fields)) state[k] = typeof v === 'function' ? v(state[k]) : v;
  const token = 'qiongli-play-patch-' + ++patches;
  await page.addInitScript(({ key, text, token }) => {
    if (sessionStorage.getItem(token)) return;
    sessionStorage.setItem(token, '1');
    localStorage.setItem(key, text);
  }, { key: KEY, text: JSON.stringify(state), token });
  await boot(page, url);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#overlay', { state: 'hidden' });
}

async function screenshot(page, name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: `${SHOTS}/${name}.png` });
}

await run({
  async 'a first journey: Enter, a twig with E, the axe from the craft panel'() {
    const { page, url, problems, close } = await openGame();
    try {
      await boot(page, url);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      assert((await page.textContent('#clock')).includes('第 1 天'), 'the clock shows day 1');
      assert((await page.textContent('#vitals')).includes('饱食'), 'the vitals show');

      let s = await gatherWithE(page, 'twig', '枯枝');
      s = await gatherWithE(page, 'twig', '枯枝');
      s = await gatherWithE(page, 'flint', '燧石');
      s = await gatherWithE(page, 'flint', '燧石');
      assert(count(s, 'twig') >= 2 && count(s, 'flint') >= 2, 'twigs and flint in the bag');

      await page.keyboard.press('KeyC');
      await page.waitForSelector('#panel[data-panel="craft"]');
      await page.click('#panel [data-craft="axe"]');
      await page.waitForFunction(() => {
        const slot = document.querySelector('#hotbar [data-use="axe"]');
        return slot && !slot.disabled && slot.querySelector('.count').textContent === '1';
      }, null, { timeout: 5000 });
      await page.keyboard.press('Escape');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      s = await saved(page);
      assert(count(s, 'axe') === 1, 'the axe is saved');
      await screenshot(page, 'hud-1280x820');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'a campfire placed with the mouse'() {
    const { page, url, problems, close } = await openGame();
    try {
      // A fixed seed from the journey settings, so the spot is the same every run.
      await boot(page, url);
      await page.click('.journey-settings summary');
      await page.fill('#journey-seed', '20261022');
      await page.click('[data-do="start"]');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      assert((await saved(page)).seed === 20261022, 'the seed field chose the map');
      await continueWith(page, url, {
        inventory: (bag) => Object.assign({}, bag, { wood: 12, stone: 10, grass: 6 }),
      });
      await page.keyboard.press('KeyC');
      await page.waitForSelector('#panel[data-panel="craft"]');
      await page.click('#panel [data-category="camp"]');
      await page.click('#panel [data-craft="campfire"]');
      await page.waitForSelector('#build-controls', { state: 'visible' });
      assert((await page.textContent('#build-controls')).includes('放置营火'), 'placing a campfire');
      // The camera centres on the player: a point below and to the right of the middle.
      await page.waitForTimeout(600);
      const before = (await saved(page)).buildings.length;
      await page.mouse.move(640 + 96, 410 + 64);
      await page.waitForTimeout(100);
      assert((await page.$eval('#world', (c) => c.style.cursor)) === 'crosshair', 'a crosshair while placing');
      await page.mouse.click(640 + 96, 410 + 64);
      await page.waitForSelector('#build-controls', { state: 'hidden' });
      const s = await saved(page);
      assert(s.buildings.length === before + 1, 'one building more');
      const fire = s.buildings[s.buildings.length - 1];
      assert(fire.type === 'campfire', 'a campfire');
      assert(fire.x % 32 === 0 && fire.y % 32 === 0, `on the grid (${fire.x}, ${fire.y})`);
      assert(count(s, 'wood') === 7, 'its materials were paid');
      await page.waitForFunction(() => document.getElementById('prompt').textContent.includes('营火') ||
        document.getElementById('survival-hint').textContent.length > 0);
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'Escape pauses and resumes; the panels work by keyboard alone'() {
    const { page, url, problems, close } = await openGame();
    try {
      await boot(page, url);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel[data-panel="pause"]');
      assert((await page.textContent('#panel h2')) === '在这里，歇一会儿', 'the pause menu');
      const focused = await page.evaluate(() => document.getElementById('overlay').contains(document.activeElement));
      assert(focused, 'the focus moves into the menu');
      const time = (await saved(page)).time;
      await page.waitForTimeout(800);
      assert((await saved(page)).time === time, 'the world is paused');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#overlay', { state: 'hidden' });

      // Tab cycles through the menu's buttons and wraps; Enter opens a panel.
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel[data-panel="pause"]');
      const labels = [];
      for (let k = 0; k < 40; k++) {
        const label = await page.evaluate(() => document.activeElement.textContent.trim());
        if (label === '操作与画面') break;
        labels.push(label);
        await page.keyboard.press('Tab');
      }
      assert(await page.evaluate(() => document.activeElement.textContent.trim() === '操作与画面'),
        'Tab reaches the settings button: ' + labels.join(' | '));
      await page.keyboard.press('Enter');
      await page.waitForSelector('#panel[data-panel="controls"]');
      for (let k = 0; k < 60; k++) {
        await page.keyboard.press('Shift+Tab');
        if (await page.evaluate(() => document.activeElement.getAttribute('aria-label') === '关闭面板')) break;
      }
      const name = await page.evaluate(() => document.activeElement.getAttribute('aria-label'));
      assert(name === '关闭面板', 'Shift+Tab wraps backwards to the close button');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      assert(await page.evaluate(() => document.activeElement.id === 'world'), 'the focus returns to the world');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'a device setting survives a reload'() {
    const { page, url, problems, close } = await openGame();
    try {
      await boot(page, url);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await page.keyboard.press('Escape');
      await page.click('#panel [data-do="controls"]');
      await page.waitForSelector('#panel[data-panel="controls"]');
      await page.click('#panel [data-control="fps"][data-value="30"]');
      await page.click('#panel [data-control="particles"]');
      await page.waitForSelector('#panel [data-control="fps"][data-value="30"][aria-pressed="true"]');
      const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('qiongli.controls.v3')));
      assert(stored.fps === 30 && stored.particles === false, 'stored: ' + JSON.stringify(stored));
      assert((await page.evaluate(() => window.qiongliDiagnostics().fpsLimit)) === 30, 'the cap applies now');

      await boot(page, url);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      assert((await page.evaluate(() => window.qiongliDiagnostics().fpsLimit)) === 30, 'the cap after a reload');
      await page.keyboard.press('Escape');
      await page.click('#panel [data-do="controls"]');
      await page.waitForSelector('#panel [data-control="fps"][data-value="30"][aria-pressed="true"]');
      assert((await page.textContent('#panel [data-control="particles"]')).includes('环境粒子：关'), 'particles off');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'the compact layout on a phone-sized window'() {
    const { page, url, problems, close } = await openGame({ width: 390, height: 844 });
    try {
      await boot(page, url);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await page.waitForTimeout(500);
      assert(await page.evaluate(() => document.body.classList.contains('compact')), 'compact layout');
      assert(await page.isVisible('#stick'), 'the touch stick shows');
      assert(!(await page.isVisible('#location')), 'the location is hidden');
      assert(!(await page.isVisible('#quest-card')), 'the quest card starts closed');
      const mini = await page.$eval('#minimap', (c) => [c.getBoundingClientRect().width, c.getBoundingClientRect().height]);
      assert(mini[0] === 72 && mini[1] === 56, 'the mini-map is 72x56: ' + mini);
      await screenshot(page, 'hud-390x844');
      // The quest card and the toolbar take turns.
      await page.click('#toolbar-toggle');
      assert(await page.isVisible('#toolbar-rail'), 'the toolbar opens');
      await page.click('#quest-toggle');
      assert(await page.isVisible('#quest-card'), 'the quest card opens');
      assert(!(await page.isVisible('#toolbar-rail')), 'and the toolbar folds');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
