// A scripted 30 s walk in headless Chromium, on the default journey and on a
// crowded map (1,500 nodes, 300 buildings, at dusk). Reports the frame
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

function crowd(save) {
  // A fixed little generator, so both runs see the same map.
  let s = 12345;
  const rand = () => ((s = (s * 1103515245 + 12345) >>> 0) / 4294967296);
  const nodeTypes = ['tree', 'tree', 'tree', 'rock', 'bush', 'grass', 'flower', 'twig', 'flint', 'ore', 'crystal'];
  const buildingTypes = ['campfire', 'shelter', 'chest', 'table', 'furnace', 'farm', 'lantern', 'drill'];
  const land = (x, y) => {
    const u = (x - 1800) / 1510, w = (y - 1390) / 1100, a = Math.atan2(w, u);
    const r = 1 + 0.055 * Math.sin(5 * a) + 0.025 * Math.sin(9 * a);
    return u * u + w * w < r * r;
  };
  const spot = () => {
    for (;;) {
      const x = 300 + rand() * 3000, y = 350 + rand() * 2150;
      if (land(x, y)) return [x, y];
    }
  };
  save.nodes = save.nodes.slice(0, 1500);
  for (let i = save.nodes.length; i < 1500; i++) {
    const [x, y] = spot();
    const type = nodeTypes[i % nodeTypes.length];
    save.nodes.push({ id: 'c' + i, type, x, y, hp: 1, available: true, respawnAt: 0 });
  }
  save.buildings = [];
  for (let i = 0; i < 300; i++) {
    const [x, y] = spot();
    const type = buildingTypes[i % buildingTypes.length];
    save.buildings.push({ builtAt: 20, id: 'b' + i, type, x, y, fuel: type === 'campfire' ? 300 : 0,
      readyAt: 95, stored: 0, productionAt: 20 });
  }
  save.time = 215;  // dusk: darkness with every campfire's light
  return save;
}

async function walk(name, edit) {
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
    await page.waitForTimeout(1500);  // pictures decoded, first rasters made
    const windows = [];
    for (const keys of ROUTE) {
      for (const k of keys) await page.keyboard.down(k);
      await page.waitForTimeout(3000);
      for (const k of keys) await page.keyboard.up(k);
      windows.push((await page.evaluate(() => window.qiongliDiagnostics())).sample);
    }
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
    console.log(JSON.stringify({ run: name, nodes: diag.scene.nodes, buildings: diag.scene.buildings,
      buffer: diag.buffer, sprites: diag.sprites, typical, worst, windows: valid }));
    if (problems.length) console.log(problems.join('\n'));
  } finally {
    await close();
  }
}

await walk('default');
if (process.argv[2] !== 'default') await walk('crowded', crowd);
