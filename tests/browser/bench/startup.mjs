// Start-up in headless Chromium: from navigation to "qiongli:ready" and on
// to the last sprite, phase by phase, over several runs. Three cases per run:
// a fresh profile (cold cache, no journey), a reload (warm cache, no journey)
// and a reload after starting a journey (warm cache, the save is loaded).
// Reports the median and the worst of each phase in milliseconds.
//   node tests/browser/bench/startup.mjs [runs]
import { openGame, assert } from '../lib.mjs';

const RUNS = Math.max(1, Number(process.argv[2]) || 7);

// Phases between the page's own marks (boot.js, main.js, the sprite loader);
// each is [name, from, to] with "nav" the navigation start.
const PHASES = [
  ['page', 'nav', 'boot'],          // the document and its style sheets
  ['program', 'boot', 'program'],   // game.js fetched and run
  ['wasm', 'program', 'compiled'],  // game.wasm fetched, compiled, instantiated
  ['runtime', 'compiled', 'runtime'],
  ['start', 'runtime', 'started'],  // journey or save, renderer, welcome card
  ['toFrame', 'started', 'frame'],  // waiting for the first display refresh
  ['frame', 'frame', 'ready'],      // the first frame step
  ['ready', 'nav', 'ready'],
  ['sprites', 'nav', 'sprites'],    // every sprite asked for at start has arrived
];

async function measure(page) {
  await page.waitForFunction(() => performance.getEntriesByName('qiongli:ready').length > 0, null,
    { timeout: 30000 });
  await page.waitForFunction(() => performance.getEntriesByName('qiongli:sprites').length > 0, null,
    { timeout: 30000 }).catch(() => {});
  return page.evaluate(() => {
    const marks = { nav: 0 };
    for (const m of performance.getEntriesByType('mark'))
      if (m.name.startsWith('qiongli:') && !(m.name.slice(8) in marks)) marks[m.name.slice(8)] = m.startTime;
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    if (paint) marks.paint = paint.startTime;
    const wasm = performance.getEntriesByType('resource').find((r) => r.name.endsWith('/game.wasm'));
    const extra = wasm ? { wasmFetch: wasm.responseEnd - wasm.startTime, wasmBytes: wasm.transferSize } : {};
    return { marks, extra };
  });
}

function phases({ marks, extra }) {
  const out = {};
  for (const [name, from, to] of PHASES)
    if (marks[from] !== undefined && marks[to] !== undefined) out[name] = marks[to] - marks[from];
  if (marks.paint !== undefined) out.paint = marks.paint;
  return { ...out, ...extra };
}

const results = { cold: [], warm: [], save: [] };
for (let run = 0; run < RUNS; run++) {
  const { page, url, problems, close } = await openGame();
  try {
    await page.goto(url);
    results.cold.push(phases(await measure(page)));
    // The cold page goes on working after its pictures are in (the map's
    // picture, the browser's optimising compiler); a reload in the middle of
    // that measures the two pages' contest, not a warm start.
    await page.waitForTimeout(2000);
    await page.reload();
    results.warm.push(phases(await measure(page)));
    await page.waitForSelector('#panel .welcome-card [data-do="start"]');
    await page.click('[data-do="start"]');
    await page.waitForSelector('#overlay', { state: 'hidden' });
    await page.reload();
    results.save.push(phases(await measure(page)));
    const main = await page.textContent('#panel .welcome-card [data-do="start"]');
    assert(main.startsWith('继续旅程'), 'the saved journey was not loaded: ' + main);
    assert(problems.length === 0, problems.join('\n'));
  } finally {
    await close();
  }
}

const round = (x) => Math.round(x * 10) / 10;
const sorted = (xs) => xs.slice().sort((a, b) => a - b);
for (const [name, runs] of Object.entries(results)) {
  const keys = [...new Set(runs.flatMap((r) => Object.keys(r)))];
  const median = {}, worst = {};
  for (const k of keys) {
    const xs = sorted(runs.map((r) => r[k]).filter((x) => x !== undefined));
    median[k] = round(xs[Math.floor((xs.length - 1) / 2)]);
    worst[k] = round(xs[xs.length - 1]);
  }
  console.log(JSON.stringify({ startup: name, runs: runs.length, median, worst }));
}
