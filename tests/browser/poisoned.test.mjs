// Poisoned texts in every save key of the page's store: each time the game
// starts from the next readable key, saves, and opens the restore panel
// without a single error on the page.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { openGame, run, assert, WEB } from './lib.mjs';

const CLI = path.join(WEB, '..', 'bin', 'qiongli-cli');
const fresh = JSON.parse(execFileSync(CLI, ['new'], { encoding: 'utf8' }));
const older = JSON.parse(fs.readFileSync('tests/fixtures/saves/v4.json', 'utf8'));

// A readable journey told apart by where the player stands.
const at = (x, base = fresh) => JSON.stringify({ ...base, player: { ...base.player, x } });

const poisons = {
  'a stored node whose type is a number': (() => {
    const r = structuredClone(fresh);
    r.expedition.worlds = {
      verdant: {
        nodes: [{ id: 'v1', type: 7, x: 100, y: 100, hp: 1, respawnAt: 0, available: true }],
        buildings: [], explored: [], creatures: [], savedAt: 10,
      },
    };
    return JSON.stringify(r);
  })(),
  'lists 10,000 deep': '['.repeat(10_000) + ']'.repeat(10_000),
  'lists 100,000 deep, never closed': '['.repeat(100_000),
  'a version-2 chest holding -1 wood': (() => {
    const r = structuredClone(fresh);
    r.version = 2;
    for (const s of ['expansion', 'wilderness', 'living', 'expedition', 'homestead', 'frontier', 'odyssey',
      'symbiosis', 'settlements', 'robotics', 'rural', 'campLiving']) delete r[s];
    r.buildings.push({ builtAt: 30, id: 'b0-3000', type: 'chest', x: 1300, y: 1600, fuel: 0, readyAt: 105,
      stored: 0, productionAt: 30, inventory: { wood: -1 } });
    return JSON.stringify(r);
  })(),
};

const MAIN = 'qiongli.survival.v9';
// The start-up search order; the older keys hold older journeys.
const keys = [MAIN, MAIN + '.backup', MAIN + '.checkpoint1', MAIN + '.checkpoint2', MAIN + '.checkpoint3',
  MAIN + '.previous-journey', 'qiongli.survival.v5', 'qiongli.survival.v4'];
const xOf = (k) => 1000 + 20 * k;

async function where(page) {
  await page.waitForTimeout(400);
  const m = /(-?\d+),(-?\d+)\s*$/.exec(await page.textContent('#location'));
  assert(m, 'a location line');
  return +m[1];
}

const tests = {};
for (const [what, text] of Object.entries(poisons)) {
  tests[`${what}, in every key`] = async () => {
    const { page, url, problems, close } = await openGame();
    try {
      // The plain page asks for an icon the game never serves.
      await page.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
      await page.goto(url);
      for (let k = 0; k + 1 < keys.length; k++) {
        const values = { [keys[k]]: text };
        for (let n = k + 1; n < keys.length; n++) values[keys[n]] = at(xOf(n), n >= 6 ? older : fresh);
        // The keys are set from a page of the same origin that runs no game:
        // the game saves its journey as its page goes away.
        await page.goto(url + 'LICENSE');
        await page.evaluate((v) => {
          localStorage.clear();
          for (const [key, value] of Object.entries(v)) localStorage.setItem(key, value);
        }, values);
        await page.goto(url);
        await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
        await page.waitForSelector('#panel .welcome-card');
        const where_ = `${what} in ${keys[k]}`;
        assert((await page.textContent('#panel .welcome-card')).includes('继续旅程'), `${where_}: a journey was found`);
        await page.keyboard.press('Enter');
        await page.waitForSelector('#panel .welcome-card', { state: 'detached' });
        const x = await where(page);
        assert(Math.abs(x - xOf(k + 1)) <= 1, `${where_}: started at ${x}, the next key holds ${xOf(k + 1)}`);

        // Opening the menu saves; the main key then holds this journey.
        await page.keyboard.press('Escape');
        await page.waitForSelector('#panel button[data-do="restore"]');
        const saved = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), MAIN));
        assert(saved.version === 9 && Math.abs(saved.player.x - xOf(k + 1)) <= 1, `${where_}: saved`);

        await page.click('#panel button[data-do="restore"]');
        await page.waitForFunction(() => (document.querySelector('#panel') || {}).textContent.includes('存档恢复点'));
        const listed = await page.$$eval('#panel [data-recovery]', (b) => b.map((e) => e.dataset.recovery));
        // Saving may have put a readable journey in the poisoned key; the
        // poison itself is never offered.
        const offered = await page.evaluate((l) => l.map((key) => localStorage.getItem(key)), listed);
        assert(!offered.includes(text), `${where_}: the poisoned text is not offered`);
        assert(problems.length === 0, `${where_}:\n${problems.join('\n')}`);
      }
    } finally {
      await close();
    }
  };
}

await run(tests);
