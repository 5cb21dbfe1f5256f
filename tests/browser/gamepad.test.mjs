// The opening played with a controller: a fake pad behind
// navigator.getGamepads starts the journey, walks to twigs and flint with
// the left stick, gathers with A, opens crafting with RB, moves the focus
// with the d-pad to the stone axe, crafts it with A, closes with B and
// pauses with Start. Screens go to build/screenshots/pad-*.png.
import { openGame, run, assert, saved, count, shooter } from './lib.mjs';

const shot = shooter('pad-');

const A = 0, B = 1, RB = 5, START = 9, DOWN = 13;

// The fake pad: window.qiongliTestPad holds what it reports.
function fakePad() {
  const state = { buttons: new Array(17).fill(0), axes: [0, 0, 0, 0] };
  const pad = {
    index: 0,
    id: 'Test Pad (STANDARD GAMEPAD Vendor: 0000 Product: 0000)',
    connected: true,
    mapping: 'standard',
    timestamp: 0,
    get buttons() {
      return state.buttons.map((v) => ({ pressed: v > 0.5, touched: v > 0, value: v }));
    },
    get axes() {
      return state.axes.slice();
    },
  };
  window.qiongliTestPad = state;
  navigator.getGamepads = () => [pad, null, null, null];
  // Every toast shown, however briefly.
  window.qiongliToasts = [];
  // Watched from the start: the game may be ready before the page's load.
  new MutationObserver((records) => {
    const toast = document.getElementById('toast');
    if (toast && records.some((r) => toast.contains(r.target))) window.qiongliToasts.push(toast.textContent);
  }).observe(document, { childList: true, characterData: true, subtree: true });
  // The pad arrives once the game listens.
  window.addEventListener('qiongli:ready', () => {
    const e = new Event('gamepadconnected');
    e.gamepad = pad;
    window.dispatchEvent(e);
  });
}

const setPad = (page, change) => page.evaluate(change);
// Down for two of the game's frames, then up for two: the game polls the pad
// once a frame, however slowly frames come.
async function press(page, button) {
  await page.evaluate(async (b) => {
    const frames = (n) => new Promise((done) => {
      const next = () => (--n <= 0 ? done() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    });
    window.qiongliTestPad.buttons[b] = 1;
    await frames(2);
    window.qiongliTestPad.buttons[b] = 0;
    await frames(2);
  }, button);
}

// Steers with the left stick until the player stands on the node; when a
// tree or a rock is in the way, sidesteps a little and tries again.
async function walkTo(page, node) {
  let last = null;
  for (let k = 0; k < 120; k++) {
    const p = (await saved(page)).player;
    const dx = node.x - p.x, dy = node.y - p.y, d = Math.hypot(dx, dy);
    if (d < 12) break;
    const stuck = last && Math.hypot(p.x - last.x, p.y - last.y) < 2;
    last = p;
    const [ax, ay] = stuck ? [-dy / d, dx / d] : [dx / d, dy / d];
    await setPad(page, `window.qiongliTestPad.axes = [${ax}, ${ay}, 0, 0]`);
    await page.waitForTimeout(stuck ? 250 : 80);
  }
  await setPad(page, 'window.qiongliTestPad.axes = [0, 0, 0, 0]');
  await page.waitForTimeout(150);
}

// Walks to the nearest of these nodes and presses A, until the bag holds
// enough. A takes whatever stands nearest, as E does.
async function gatherUntil(page, type, item, wanted) {
  for (let tries = 0; tries < 8; tries++) {
    const s = await saved(page);
    if (count(s, item) >= wanted) return;
    const node = s.nodes
      .filter((n) => n.type === type && n.available)
      .sort((a, b) => Math.hypot(a.x - s.player.x, a.y - s.player.y) - Math.hypot(b.x - s.player.x, b.y - s.player.y))[0];
    assert(node, `a ${type} to gather`);
    await walkTo(page, node);
    await press(page, A);
    for (let k = 0; k < 20; k++) {
      const t = await saved(page);
      if (count(t, item) > count(s, item) || !t.nodes.find((n) => n.id === node.id).available) break;
      await page.waitForTimeout(150);
    }
  }
  assert(count(await saved(page), item) >= wanted, `A gathered ${wanted} ${item}`);
}

await run({
  async 'the opening with a controller'() {
    const { page, url, problems, close } = await openGame();
    try {
      await page.addInitScript(fakePad);
      await page.goto(url);
      await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
      await page.waitForSelector('#panel .welcome-card');
      await page.waitForFunction(() => window.qiongliToasts.includes('已连接手柄：Test Pad'));
      await press(page, A);
      await page.waitForSelector('#overlay', { state: 'hidden' });

      await gatherUntil(page, 'twig', 'twig', 2);
      await gatherUntil(page, 'flint', 'flint', 2);
      const prompt = await page.textContent('#prompt');
      assert(!prompt || !prompt.includes('E '), `the prompt shows the pad's buttons: ${prompt}`);
      assert((await page.textContent('#controls-hint')).includes('Ⓐ 采集'), 'the hint names the pad');
      await shot(page, 'world');

      await press(page, RB);
      await page.waitForSelector('#overlay', { state: 'visible' });
      assert((await page.textContent('#panel h2')) === '把荒野，变成家', 'RB opens crafting');
      let focused = '';
      for (let k = 0; k < 30 && focused !== 'axe'; k++) {
        await press(page, DOWN);
        focused = await page.evaluate(() => (document.activeElement && document.activeElement.dataset.craft) || '');
      }
      assert(focused === 'axe', 'the d-pad reaches the stone axe');
      await shot(page, 'craft');
      await press(page, A);
      for (let k = 0; k < 20 && count(await saved(page), 'axe') < 1; k++) await page.waitForTimeout(150);
      assert(count(await saved(page), 'axe') === 1, 'A crafted the axe');

      // Crafting leaves the panel open or closes it; either way B leaves it.
      if (!(await page.isVisible('#overlay'))) {
        await press(page, RB);
        await page.waitForSelector('#overlay', { state: 'visible' });
      }
      await press(page, B);
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await press(page, START);
      await page.waitForSelector('#panel button[data-do="restore"]');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
