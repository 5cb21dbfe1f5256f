// The climb through the tiers as a player makes it, from prepared journeys:
// the first promotion at a resonator (the panel opened with E, the rite
// clicked), an attunement at the tide ruin watched to its end on the
// abilities bar, then the journey panel (J) and a dash (Q). Screens go to
// build/screenshots/tiers-*.png.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { openGame, run, assert, WEB, saved, until, KEY, shooter } from './lib.mjs';

const shot = shooter('tiers-');

const CLI = path.join(WEB, '..', 'bin', 'qiongli-cli');
const fresh = () => JSON.parse(execFileSync(CLI, ['new'], { encoding: 'utf8' }));

// Opens the game on this journey and continues it from the welcome card.
async function play(record, options) {
  const game = await openGame(options);
  const { page, url } = game;
  await page.addInitScript(({ key, text }) => {
    if (!sessionStorage.getItem('prepared')) {
      sessionStorage.setItem('prepared', '1');
      localStorage.setItem(key, text);
    }
  }, { key: KEY, text: JSON.stringify(record) });
  await page.goto(url);
  await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
  await page.waitForSelector('#panel .welcome-card');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#overlay', { state: 'hidden' });
  await page.waitForTimeout(600);
  return game;
}

async function panelTitle(page) {
  await page.waitForSelector('#overlay', { state: 'visible' });
  return page.textContent('#panel h2');
}

await run({
  async 'the first promotion at a resonator, by keys and clicks'() {
    const s = fresh();
    s.tech.push('crystal', 'resonate');
    s.stats.nights = 1;
    s.resonance = 20;
    s.buildings.push({ builtAt: 0, id: 'b0-res', type: 'resonator', x: s.player.x + 40, y: s.player.y,
      fuel: 0, readyAt: 0, stored: 0, productionAt: 0 });
    const { page, problems, close } = await play(s);
    try {
      const growth = await page.textContent('#growth-strip');
      assert(growth.includes('条件齐备，前往晋升设施'), `the growth strip sends the player on: ${growth}`);

      await page.keyboard.press('KeyE');
      assert((await panelTitle(page)) === '共鸣台', 'E opens the resonator');
      await page.click('#panel [data-station="promote"]');
      const after = await until(page, 'tier 2', (t) => t.level === 2);
      assert(after.resonance === 12 && after.player.hp === 120 && after.insight === s.insight,
        `the rite costs 8 resonance, sets hp 120 and gives no insight (${after.resonance}, ${after.player.hp})`);

      if (await page.isVisible('#overlay')) await page.keyboard.press('Escape');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      assert((await page.textContent('#knowledge')).includes('Ⅱ 协同'), 'the knowledge strip names the tier');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel button[data-do="restore"]');
      const line = await page.textContent('#panel');
      assert(line.includes('2级 · 协同'), `the pause menu names the tier: ${line}`);
      await shot(page, 'pause');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'an attunement at the tide ruin, then J and Q'() {
    const s = fresh();
    s.level = 3;
    s.chapterCompleted = true;
    s.tech.push('attunement');
    s.resonance = 20;
    // Above the site, nearer to it than to the trees beside it.
    s.player.x = 645;
    s.player.y = 1472;
    const { page, problems, close } = await play(s);
    try {
      await page.keyboard.press('KeyE');
      assert((await panelTitle(page)) === '潮汐回声', 'E opens the ruin');
      await shot(page, 'trial');
      await page.click('#panel [data-trial="listen"]');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await page.waitForFunction(() => /调谐 \d+%/.test(document.querySelector('#abilities').textContent));
      await shot(page, 'attuning');
      await page.waitForFunction(() => !document.querySelector('#abilities').textContent.includes('调谐'),
        null, { timeout: 20000 });
      const done = await saved(page);
      assert(done.expansion.completed.includes('tide') && done.expansion.choices.tide === 'listen', 'the tide is done');
      assert(done.insight === s.insight + 12 && done.resonance === 20 - 3 + 6 && done.inventory.echo === 1,
        `the rewards: insight ${done.insight}, resonance ${done.resonance}, echo ${done.inventory.echo}`);

      await page.keyboard.press('KeyJ');
      assert((await panelTitle(page)) === '穹砾 · 文明之路', 'J opens the journey');
      const journey = await page.textContent('#panel');
      assert(journey.includes('当前阶段') && journey.includes('✓'), 'the journey marks this tier and the ruin');
      await shot(page, 'journey');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#overlay', { state: 'hidden' });

      const before = (await saved(page)).player;
      await page.keyboard.press('KeyQ');
      const moved = await until(page, 'a dash', (t) => Math.hypot(t.player.x - before.x, t.player.y - before.y) >= 20);
      assert(moved.player.clarity === before.clarity - 4, 'a dash costs 4 clarity');
      await page.waitForFunction(() => /闪步 \ds/.test(document.querySelector('#abilities').textContent));
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'the journey panel on a phone'() {
    const s = fresh();
    s.level = 5;
    const { page, problems, close } = await play(s, { width: 390, height: 844, touch: true });
    try {
      await page.click('[data-do="toggle-toolbar"]');
      await page.click('[data-do="journey"]');
      assert((await panelTitle(page)) === '穹砾 · 文明之路', 'the journey opens from the toolbar');
      const overflow = await page.$$eval('#panel *', (all) =>
        all.filter((e) => e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX === 'visible')
          .map((e) => e.className || e.tagName));
      assert(overflow.length === 0, `nothing runs out of its box: ${overflow.join(', ')}`);
      await shot(page, 'journey-phone');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
