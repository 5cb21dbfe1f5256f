// A scripted 30 s walk in headless Chromium, on the default journey, on a
// crowded map (1,500 nodes, 300 buildings, at dusk: as many as a save holds),
// on ten times that crowd over the same island (15,000 nodes, 3,000
// buildings), and on the crowded map with the other nine tenths east of what
// the walk sees (tenfold-map: what a frame costs follows the view). Reports the frame
// summary of the game's own statistics: fps, cpuP95 (ms spent drawing a
// frame, 95th percentile) and slowFrames (gaps over 50 ms). The statistics
// keep the last 180 frames, so the walk reads them every 3 s and reports each
// window and the worst one.  Run: node tests/browser/bench/walk.mjs
import { openGame, assert } from '../lib.mjs';

const KEY = 'qiongli.survival.v9';
const WIDTH = 1280, HEIGHT = 820;

// Keys held in turn, 3 s each: a loop around the start and back.
const ROUTE = [['KeyD'], ['KeyS'], ['KeyA'], ['KeyA'], ['KeyW'], ['KeyW'], ['KeyD'], ['KeyD', 'KeyS'],
  ['KeyA', 'KeyS'], ['KeyW']];

// A fixed little generator, so every run sees the same map.
function generator() {
  let s = 12345;
  return () => ((s = (s * 1103515245 + 12345) >>> 0) / 4294967296);
}
const land = (x, y) => {
  const u = (x - 1800) / 1510, w = (y - 1390) / 1100, a = Math.atan2(w, u);
  const r = 1 + 0.055 * Math.sin(5 * a) + 0.025 * Math.sin(9 * a);
  return u * u + w * w < r * r;
};
const spotter = (rand) => () => {
  for (;;) {
    const x = 300 + rand() * 3000, y = 350 + rand() * 2150;
    if (land(x, y)) return [x, y];
  }
};

// What each part of the game adds to the crowd, in a fixed order. A module
// that brings things to draw or to step adds its share here (and in
// tests/bench/crowded.h for the native step).
const SHARES = [
  function nodesAndBuildings(save, spot, size) {
    const nodeTypes = ['tree', 'tree', 'tree', 'rock', 'bush', 'grass', 'flower', 'twig', 'flint', 'ore', 'crystal'];
    const buildingTypes = ['campfire', 'shelter', 'chest', 'table', 'furnace', 'farm', 'lantern', 'drill'];
    save.nodes = save.nodes.slice(0, size.nodes);
    for (let i = save.nodes.length; i < size.nodes; i++) {
      const [x, y] = spot();
      save.nodes.push({ id: 'c' + i, type: nodeTypes[i % nodeTypes.length], x, y, hp: 1, available: true, respawnAt: 0 });
    }
    save.buildings = [];
    for (let i = 0; i < size.buildings; i++) {
      const [x, y] = spot();
      const type = buildingTypes[i % buildingTypes.length];
      save.buildings.push({ builtAt: 20, id: 'b' + i, type, x, y, fuel: type === 'campfire' ? 300 : 0,
        readyAt: 95, stored: 0, productionAt: 20 });
    }
  },
  function potsAndTraps(save) {
    // One building in ten stews or waits baited all the walk long.
    save.buildings.forEach((b, i) => {
      if (i % 20 === 3) Object.assign(b, { type: 'cookpot', fuel: 0, inventory: {}, kitchen: { dish: 'stew', readyAt: 1e8 } });
      if (i % 20 === 13) Object.assign(b, { type: 'trap', fuel: 0, inventory: {}, baitAt: 1e8 });
    });
  },
  function creatures(save, spot, size) {
    // They hunt the walker, who takes no harm, so the walk is never cut short.
    const kinds = ['boar', 'spider', 'rockling', 'emberling', 'frostwolf', 'icecrab'];
    const count = Math.min(40, size.buildings / 8);
    for (let i = 0; i < count; i++) {
      const [x, y] = spot();
      const kind = kinds[i % kinds.length];
      save.expedition.creatures.push({ id: 'm' + i, kind, x, y, homeX: x, homeY: y, hp: 30 });
    }
    save.expedition.invulnerable = 1e6;
  },
];

function crowd(size) {
  return (save) => {
    const spot = spotter(generator());
    for (const share of SHARES) share(save, spot, size);
    save.time = 215;  // dusk: darkness with every campfire's light
    return save;
  };
}

async function walk(name, edit, scale = 1, outOfSight = false) {
  const { page, url, problems, close } = await openGame({ width: WIDTH, height: HEIGHT });
  try {
    await page.goto(url);
    await page.waitForSelector('#panel .welcome-card', { timeout: 20000 });
    await page.click('[data-do="start"]');
    if (edit) {
      const text = await page.evaluate((key) => localStorage.getItem(key), KEY);
      const patched = JSON.stringify(edit(JSON.parse(text)));
      await page.addInitScript(({ key, patched }) => {
        if (sessionStorage.getItem('bench-patched')) return;
        sessionStorage.setItem('bench-patched', '1');
        localStorage.setItem(key, patched);
      }, { key: KEY, patched });
      await page.goto(url);
      await page.waitForSelector('#panel .welcome-card', { timeout: 20000 });
      await page.click('[data-do="start"]');
    }
    await page.waitForSelector('#overlay', { state: 'hidden' });
    // More than a save may hold: the game copies its map over itself.
    if (scale > 1) await page.evaluate(([k, away]) => window.qiongliBenchScene(k, away), [scale, outOfSight]);
    await page.waitForTimeout(1500);  // pictures decoded, first rasters made
    const windows = [], splits = [];
    for (const keys of ROUTE) {
      for (const k of keys) await page.keyboard.down(k);
      await page.waitForTimeout(3000);
      for (const k of keys) await page.keyboard.up(k);
      const d = await page.evaluate(() => window.qiongliDiagnostics());
      windows.push(d.sample);
      if (d.split) splits.push(d.split);
    }
    // One more stretch with the canvas made to draw at the end of each frame,
    // to tell its own time apart from the replay's.
    await page.evaluate(() => { window.qiongliRasterProbe = []; });
    await page.keyboard.down('KeyD');
    await page.waitForTimeout(3000);
    await page.keyboard.up('KeyD');
    const canvas = await page.evaluate(() => {
      const p = window.qiongliRasterProbe.slice(-180).sort((a, b) => a - b);
      window.qiongliRasterProbe = null;
      return p;
    });
    const diag = await page.evaluate(() => window.qiongliDiagnostics());
    const valid = windows.filter(Boolean);
    assert(valid.length > 0, 'no frame summary');
    const worst = {
      fps: Math.min(...valid.map((w) => w.fps)),
      cpuP95: Math.max(...valid.map((w) => w.cpuP95)),
      slowFrames: valid.reduce((a, w) => a + w.slowFrames, 0),
    };
    const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const typical = { fps: median(valid.map((w) => w.fps)), cpuP95: median(valid.map((w) => w.cpuP95)) };
    // Milliseconds per frame: building the list in the game, replaying it in
    // the page (the canvas records), and the canvas drawing what it recorded.
    const round = (v) => Math.round(v * 100) / 100;
    const split = {
      buildMean: median(splits.map((x) => x.buildMean)), buildP95: median(splits.map((x) => x.buildP95)),
      replayMean: median(splits.map((x) => x.presentMean)), replayP95: median(splits.map((x) => x.presentP95)),
      canvasMean: canvas.length ? round(canvas.reduce((a, b) => a + b, 0) / canvas.length) : null,
      canvasP95: canvas.length ? round(canvas[Math.floor((canvas.length - 1) * 0.95)]) : null,
    };
    console.log(JSON.stringify({ run: name, nodes: diag.scene.nodes, buildings: diag.scene.buildings,
      buffer: diag.buffer, sprites: diag.sprites, typical, worst, split, windows: valid }));
    if (problems.length) console.log(problems.join('\n'));
  } finally {
    await close();
  }
}

const only = process.argv[2];
if (!only || only === 'default') await walk('default');
if (!only || only === 'crowded') await walk('crowded', crowd({ nodes: 1500, buildings: 300 }));
if (!only || only === 'tenfold') await walk('tenfold', crowd({ nodes: 1500, buildings: 300 }), 10);
if (!only || only === 'tenfold-map') await walk('tenfold-map', crowd({ nodes: 1500, buildings: 300 }), 10, true);
