// The world in the page: the welcome panel over a drawn world, walking with a
// held key, and the night closing in around an unlit player.
import fs from 'node:fs';
import { openGame, run, assert } from './lib.mjs';

const KEY = 'qiongli.survival.v9';

async function boot(page, url) {
  await page.goto(url);
  await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
  await page.waitForSelector('#panel .welcome-card');
}

// Starts a journey, sets top-level fields of its save, reloads and continues
// it. The game saves when the page goes away, so the edited save is put in
// place by a script that runs before the game on the next load only.
let patches = 0;
async function journeyWith(page, url, fields) {
  await boot(page, url);
  await page.click('[data-do="start"]');
  const text = await page.evaluate((key) => localStorage.getItem(key), KEY);
  const patched = JSON.stringify(Object.assign(JSON.parse(text), fields));
  const token = 'qiongli-test-patch-' + ++patches;
  await page.addInitScript(
    ({ key, patched, token }) => {
      if (sessionStorage.getItem(token)) return;
      sessionStorage.setItem(token, '1');
      localStorage.setItem(key, patched);
    },
    { key: KEY, patched, token },
  );
  await boot(page, url);
  assert((await page.textContent('[data-do="start"]')) === '继续旅程 →', 'a saved journey continues');
  await page.click('[data-do="start"]');
  await page.waitForSelector('#overlay', { state: 'hidden' });
  await page.waitForTimeout(600);  // sprites decoded, camera settled
}

// Mean brightness of the world canvas (0..255), sampled on a grid.
function brightness(page) {
  return page.evaluate(() => {
    const c = document.getElementById('world');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let sum = 0, n = 0;
    for (let y = 0; y < c.height; y += 17)
      for (let x = 0; x < c.width; x += 17) {
        const i = (y * c.width + x) * 4;
        sum += (d[i] + d[i + 1] + d[i + 2]) / 3;
        n++;
      }
    return sum / n;
  });
}

function savedPlayer(page) {
  return page.evaluate((key) => {
    window.dispatchEvent(new Event('pagehide'));  // the game saves before a close
    return JSON.parse(localStorage.getItem(key)).player;
  }, KEY);
}

await run({
  async 'boots to the welcome panel with the world drawn behind it'() {
    const { page, url, problems, close } = await openGame();
    try {
      await boot(page, url);
      assert((await page.textContent('[data-do="start"]')) === '开始旅程 →', 'start button');
      assert(await page.isVisible('#overlay'), 'overlay shown');
      const varied = await page.evaluate(() => {
        const c = document.getElementById('world');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const seen = new Set();
        for (let i = 0; i < d.length; i += 4 * 997) seen.add(d[i] + ',' + d[i + 1] + ',' + d[i + 2]);
        return seen.size;
      });
      assert(varied > 20, `the world behind the panel is drawn (${varied} colours)`);
      assert(await page.evaluate((k) => localStorage.getItem(k) === null, KEY), 'nothing saved before start');
      fs.mkdirSync('build/screenshots', { recursive: true });
      await page.screenshot({ path: 'build/screenshots/welcome.png' });
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'holding D for one second walks east'() {
    const { page, url, problems, close } = await openGame();
    try {
      await journeyWith(page, url, { time: 60 });
      const before = await savedPlayer(page);
      await page.keyboard.down('KeyD');
      await page.waitForTimeout(1000);
      await page.keyboard.up('KeyD');
      const after = await savedPlayer(page);
      console.log(`     x ${before.x.toFixed(1)} -> ${after.x.toFixed(1)}`);
      assert(after.x > before.x + 50, `moved east: ${before.x} -> ${after.x}`);
      assert(Math.abs(after.y - before.y) < 1, 'did not drift north or south');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'terrain near the view is drawn between frames'() {
    const { page, url, problems, close } = await openGame();
    try {
      // Tile-sized canvases made inside a frame's callback and outside it.
      await page.addInitScript(() => {
        const seen = (window.qiongliTiles = { inFrame: 0, between: 0 });
        let inFrame = false;
        const raf = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = (f) => raf((t) => {
          inFrame = true;
          try {
            f(t);
          } finally {
            inFrame = false;
          }
        });
        const width = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, 'width');
        Object.defineProperty(HTMLCanvasElement.prototype, 'width', {
          get: width.get,
          set(v) {
            if (v >= 256 && v <= 260) seen[inFrame ? 'inFrame' : 'between']++;  // a tile and its rim
            width.set.call(this, v);
          },
        });
      });
      await boot(page, url);
      await page.click('[data-do="start"]');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await page.keyboard.down('KeyD');
      await page.waitForTimeout(2000);
      await page.keyboard.up('KeyD');
      const tiles = await page.evaluate(() => window.qiongliTiles);
      console.log(`     tiles drawn in frames ${tiles.inFrame}, between frames ${tiles.between}`);
      assert(tiles.between > 0, 'tiles near the view are drawn between frames');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'the mini-map gets the terrain picture between frames'() {
    const { page, url, problems, close } = await openGame();
    try {
      await boot(page, url);
      // The island's outline, standing in until the picture is whole, holds a
      // few dozen colours; the terrain holds over a thousand.
      await page.waitForFunction(() => {
        const data = document.getElementById('minimap').getContext('2d').getImageData(40, 40, 150, 96).data;
        const seen = new Set();
        for (let i = 0; i < data.length; i += 4) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        return seen.size > 300;
      }, null, { timeout: 15000, polling: 200 });
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'pictures are asked for when in view, and those out of sight let go'() {
    const { page, url, problems, close } = await openGame();
    try {
      await page.addInitScript(() => {
        const asked = (window.qiongliAsked = []);
        const dropped = (window.qiongliDropped = []);
        const name = (src) => String(src || '').split('/').pop();
        const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
        Object.defineProperty(HTMLImageElement.prototype, 'src', {
          get: src.get,
          set(value) {
            asked.push(name(value));
            src.set.call(this, value);
          },
        });
        const remove = HTMLImageElement.prototype.removeAttribute;
        HTMLImageElement.prototype.removeAttribute = function (attr) {
          if (attr === 'src') dropped.push(name(this.getAttribute('src')));
          return remove.call(this, attr);
        };
      });
      await boot(page, url);
      await page.click('[data-do="start"]');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await page.waitForTimeout(6500);
      const { asked, dropped } = await page.evaluate(() => ({ asked: window.qiongliAsked, dropped: window.qiongliDropped }));
      console.log(`     pictures asked for: ${asked.length}, let go after 6.5 s: ${dropped.length}`);
      for (const wanted of ['tree.svg', 'player.svg']) assert(asked.includes(wanted), `${wanted} is in view`);
      assert(!asked.includes('wormhole.svg'), 'nothing on the home island shows a wormhole');
      assert(asked.length < 68, `only what the camera came near is asked for (${asked.length})`);
      assert(new Set(dropped).size === dropped.length, 'each let go once');
      assert(dropped.every((d) => asked.includes(d)), 'only what was asked for is let go');
      for (const kept of ['tree.svg', 'player.svg'])
        assert(!dropped.includes(kept), `${kept} is drawn every frame and kept`);
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'a twig picked up under a still pointer leaves no hover behind'() {
    const { page, url, problems, close } = await openGame();
    try {
      await journeyWith(page, url, { time: 60 });
      // The first twig lies 65 west and 20 south of where a journey starts,
      // and the camera starts on the player at the middle of the window.
      const box = await page.locator('#world').boundingBox();
      await page.mouse.move(box.x + box.width / 2 - 65, box.y + box.height / 2 + 20 - 22);
      await page.waitForTimeout(200);
      const cursor = () => page.evaluate(() => getComputedStyle(document.getElementById('world')).cursor);
      assert((await cursor()) === 'pointer', 'the twig is offered under the pointer');
      await page.keyboard.press('KeyE');
      await page.waitForTimeout(1200);
      assert((await cursor()) === 'default', `nothing offered once the twig is gone (${await cursor()})`);
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'night darkens the screen around an unlit player'() {
    const { page, url, problems, close } = await openGame();
    try {
      fs.mkdirSync('build/screenshots', { recursive: true });
      const shots = {};
      for (const [name, time] of [['day', 100], ['dusk', 215], ['night', 260]]) {
        await journeyWith(page, url, { time, torchOn: false });
        shots[name] = await brightness(page);
        await page.screenshot({ path: `build/screenshots/${name}.png` });
      }
      console.log(`     brightness day ${shots.day.toFixed(0)}, dusk ${shots.dusk.toFixed(0)}, night ${shots.night.toFixed(0)}`);
      assert(shots.dusk < shots.day * 0.9, 'dusk is darker than day');
      assert(shots.night < shots.day * 0.35, 'night is much darker than day');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
