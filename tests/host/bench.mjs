// The desktop window's start-up and memory, measured from outside (not a
// test: nothing here passes or fails on a figure).
//
//   node tests/host/bench.mjs [runs] [--only ready|phases|memory]
//
// Runs itself under xvfb-run when there is no display. Uses build/bin:
// qiongli-desktop, and the test hosts qiongli-host-gameapp (the shipped page
// played by game_driver.js) and qiongli-host-testapp (the fixture page).
//
// ready:  `qiongli-desktop --exit-when-ready`, the window's own figure from
//         its start to "qiongli:ready": a fresh data folder each run (cold),
//         the same one again (warm), and one holding a journey (save).
// phases: the page's start-up marks inside the window (from its navigation).
// memory: resident memory of every process of the window (RSS, PSS, USS
//         from /proc/PID/smaps_rollup) after 30 s of play: the game with a
//         journey started and the movement keys held in turn (with the
//         game's own frame figures over the last 3 s of each); the fixture
//         page left open as long, for comparison; and what the game adds to
//         the web process by kind of mapping (/proc/PID/smaps).
// Extra environment (WEBKIT_DISABLE_DMABUF_RENDERER, ...) reaches the windows.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const bin = process.env.QIONGLI_BIN || path.join(root, 'build/bin');
const DRIVER = path.join(here, 'game_driver.js');

if (!process.env.DISPLAY && !process.env.QIONGLI_BENCH_XVFB) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit', env: { ...process.env, QIONGLI_BENCH_XVFB: '1' } });
  process.exit(r.status ?? 1);
}

const args = process.argv.slice(2);
const only = args.includes('--only') ? args[args.indexOf('--only') + 1] : null;
const RUNS = Math.max(1, Number(args.find((a) => /^\d+$/.test(a))) || 5);
const PLAY_MS = 30000;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'qiongli-bench-'));
let folders = 0;
const freshHome = () => {
  const home = path.join(scratch, String(folders++));
  fs.mkdirSync(home, { recursive: true });
  return home;
};
const envFor = (home) => ({
  ...process.env,
  XDG_DATA_HOME: path.join(home, 'xdg-data'),
  XDG_CACHE_HOME: path.join(home, 'xdg-cache'),
  XDG_CONFIG_HOME: path.join(home, 'xdg-config'),
  GSETTINGS_BACKEND: 'memory',
  NO_AT_BRIDGE: '1',
});

// Runs a window; `onLine` sees every output line with the child's pid.
function runWindow(program, argv, home, onLine = () => {}) {
  return new Promise((resolve) => {
    const child = spawn(program, argv, { env: envFor(home), stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let pending = '';
    const take = (chunk) => {
      out += chunk;
      pending += chunk;
      let at;
      while ((at = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, at);
        pending = pending.slice(at + 1);
        onLine(line, child.pid);
      }
    };
    child.stdout.setEncoding('utf8').on('data', take);
    child.stderr.setEncoding('utf8').on('data', (c) => (out += c));
    child.on('close', (status) => resolve({ status, out }));
  });
}

// ---- memory of a process tree ----------------------------------------------

function readKb(file, field) {
  try {
    const m = fs.readFileSync(file, 'utf8').match(new RegExp('^' + field + ':\\s+(\\d+) kB', 'm'));
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

function descendants(pid) {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(rest[1]));
    } catch {
      // gone meanwhile
    }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++)
    for (const [child, p] of parent) if (p === out[i]) out.push(child);
  return out;
}

// A process's private memory by kind of mapping (kB): the malloc heap,
// anonymous mappings by size (JavaScript and WebAssembly heaps, canvases,
// code made at run time), and each file mapped (libraries, fonts).
function privateByKind(pid) {
  const kinds = {};
  let kind = null;
  let text = '';
  try {
    text = fs.readFileSync(`/proc/${pid}/smaps`, 'utf8');
  } catch {
    return kinds;
  }
  for (const line of text.split('\n')) {
    const m = line.match(/^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/);
    if (m) {
      const size = (parseInt(m[2], 16) - parseInt(m[1], 16)) / 1024;
      const name = m[4].trim();
      if (name === '') kind = `anonymous ${m[3].includes('x') ? 'code' : size >= 8192 ? '8 MB+' : size >= 1024 ? '1-8 MB' : 'under 1 MB'}`;
      else kind = name.startsWith('[') ? name : path.basename(name);
      continue;
    }
    const p = line.match(/^Private_(?:Clean|Dirty):\s+(\d+) kB/);
    if (p && kind) kinds[kind] = (kinds[kind] || 0) + Number(p[1]);
  }
  return kinds;
}

function memoryOf(pid) {
  const rows = [];
  for (const p of descendants(pid)) {
    let name;
    try {
      name = fs.readFileSync(`/proc/${p}/comm`, 'utf8').trim();
    } catch {
      continue;
    }
    const rollup = `/proc/${p}/smaps_rollup`;
    const rss = readKb(rollup, 'Rss');
    if (!rss) continue;
    const process = p === pid ? 'ui' : name.replace(/^WebKitWebProces.*/, 'web').replace(/^WebKitNetworkP.*/, 'network');
    rows.push({
      process,
      kinds: process === 'web' ? privateByKind(p) : undefined,
      rssMb: rss / 1024,
      pssMb: readKb(rollup, 'Pss') / 1024,
      ussMb: (readKb(rollup, 'Private_Clean') + readKb(rollup, 'Private_Dirty')) / 1024,
    });
  }
  return rows;
}

// ---- figures ----------------------------------------------------------------

const round = (x) => Math.round(x * 10) / 10;
const sorted = (xs) => xs.slice().sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor((xs.length - 1) / 2)];
const summary = (xs) => ({ median: round(median(xs)), worst: round(Math.max(...xs)), runs: xs.map(round) });

async function readyRun(home) {
  const data = path.join(home, 'data');
  const r = await runWindow(path.join(bin, 'qiongli-desktop'),
    ['--data-dir', data, '--exit-when-ready', '--timeout', '90'], home);
  const m = r.out.match(/qiongli:ready ready_ms=(\d+)/);
  if (!m) throw new Error('no ready line:\n' + r.out);
  return Number(m[1]);
}

// The game in the window with `steps` for the driver.
function gameRun(home, steps, onLine) {
  return runWindow(path.join(bin, 'qiongli-host-gameapp'),
    ['--data-dir', path.join(home, 'data'), '--timeout', '300', '--script', DRIVER, '--steps', steps], home, onLine);
}

async function readyFigures() {
  const cold = [], warm = [], save = [];
  for (let i = 0; i < RUNS; i++) {
    const home = freshHome();
    cold.push(await readyRun(home));
    warm.push(await readyRun(home));
    const started = freshHome();
    const r = await gameRun(started, 'welcome; do start; wait 1500; close');
    if (r.status !== 0) throw new Error('starting a journey failed:\n' + r.out);
    save.push(await readyRun(started));
  }
  for (const [name, xs] of Object.entries({ cold, warm, save }))
    console.log(JSON.stringify({ desktop: 'ready_ms', case: name, ...summary(xs) }));
}

async function phaseFigures() {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    const home = freshHome();
    let line = null;
    await gameRun(home, 'phases; close', (l) => {
      if (l.startsWith('page: phases ')) line = l.slice(13);
    });
    if (!line) throw new Error('no phases');
    runs.push(Object.fromEntries(line.split(' ').map((kv) => kv.split('=')).map(([k, v]) => [k, Number(v)])));
  }
  const spans = [['page', null, 'boot'], ['program', 'boot', 'program'], ['wasm', 'program', 'compiled'],
    ['runtime', 'compiled', 'runtime'], ['start', 'runtime', 'started'], ['toFrame', 'started', 'frame'],
    ['frame', 'frame', 'ready'], ['ready', null, 'ready'], ['sprites', null, 'sprites']];
  const out = {};
  for (const [name, from, to] of spans) {
    const xs = runs.filter((r) => r[to] !== undefined && (from === null || r[from] !== undefined))
      .map((r) => r[to] - (from === null ? 0 : r[from]));
    if (xs.length) out[name] = { median: round(median(xs)), worst: round(Math.max(...xs)) };
  }
  console.log(JSON.stringify({ desktop: 'phases_ms', runs: runs.length, ...out }));
}

async function memoryFigures() {
  const quarter = PLAY_MS / 4;
  const steps = `welcome; do start; hold KeyD ${quarter}; frames; hold KeyS ${quarter}; frames; ` +
    `hold KeyA ${quarter}; frames; hold KeyW ${quarter}; frames; say measure; wait 3000; close`;
  const games = [], fixtures = [], frames = [];
  for (let i = 0; i < Math.min(RUNS, 3); i++) {
    let rows = null;
    const r = await gameRun(freshHome(), steps, (l, pid) => {
      if (l === 'page: measure') rows = memoryOf(pid);
      if (l.startsWith('page: frames ')) frames.push(JSON.parse(l.slice('page: frames '.length)));
    });
    if (!rows) throw new Error('the game was not measured:\n' + r.out);
    games.push(rows);

    let fixture = null;
    let timer = null;
    await runWindow(path.join(bin, 'qiongli-host-testapp'),
      ['--data-dir', path.join(freshHome(), 'data'), '--timeout', '60', '--start-path',
        `/index.html?done&closeAfter=${PLAY_MS + 3000}`], freshHome(), (l, pid) => {
        if (l === 'page: done') timer = setTimeout(() => (fixture = memoryOf(pid)), PLAY_MS);
      });
    clearTimeout(timer);
    if (!fixture) throw new Error('the fixture page was not measured');
    fixtures.push(fixture);
  }
  const report = (what, samples) => {
    const byProcess = {};
    for (const rows of samples)
      for (const row of rows) (byProcess[row.process] ||= []).push(row);
    const out = {};
    for (const [proc, rows] of Object.entries(byProcess))
      out[proc] = { rssMb: round(median(rows.map((r) => r.rssMb))), pssMb: round(median(rows.map((r) => r.pssMb))),
        ussMb: round(median(rows.map((r) => r.ussMb))) };
    console.log(JSON.stringify({ desktop: 'memory', page: what, runs: samples.length, ...out }));
    return out;
  };
  // The frame in the window during the walk: fps and cpuP95 of each 3 s, and
  // the split of the frame (building the list, replaying it).
  const samples = frames.filter((f) => f.sample);
  const splits = frames.filter((f) => f.split).map((f) => f.split);
  if (samples.length)
    console.log(JSON.stringify({ desktop: 'frames', windows: samples.length,
      fps: summary(samples.map((f) => f.sample.fps)), cpuP95: summary(samples.map((f) => f.sample.cpuP95)),
      buildMean: splits.length ? round(median(splits.map((s) => s.buildMean))) : null,
      presentMean: splits.length ? round(median(splits.map((s) => s.presentMean))) : null }));
  const game = report('game', games);
  const fixture = report('fixture', fixtures);
  if (game.web && fixture.web) {
    console.log(JSON.stringify({ desktop: 'memory', gameAddsToWebProcess: {
      rssMb: round(game.web.rssMb - fixture.web.rssMb), pssMb: round(game.web.pssMb - fixture.web.pssMb),
      ussMb: round(game.web.ussMb - fixture.web.ussMb) } }));
    // Where the game's share goes: the median of each kind, the largest first.
    const kindsOf = (samples) => {
      const all = {};
      for (const rows of samples)
        for (const row of rows)
          if (row.kinds) for (const [k, kb] of Object.entries(row.kinds)) (all[k] ||= []).push(kb);
      return Object.fromEntries(Object.entries(all).map(([k, xs]) => [k, median(xs)]));
    };
    const g = kindsOf(games), f = kindsOf(fixtures);
    const added = Object.keys(g).map((k) => [k, round((g[k] - (f[k] || 0)) / 1024)])
      .filter(([, mb]) => Math.abs(mb) >= 1).sort((a, b) => b[1] - a[1]);
    console.log(JSON.stringify({ desktop: 'memory', gameAddsByKindMb: Object.fromEntries(added) }));
  }
}

try {
  if (!only || only === 'ready') await readyFigures();
  if (!only || only === 'phases') await phaseFigures();
  if (!only || only === 'memory') await memoryFigures();
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
