// Combat as a player meets it: a prepared journey with a spear and a boar
// close by; Space strikes it down, V dodges, H opens the bestiary. Then the
// five drills played by their buttons from the pause menu, on a desk screen
// and on a phone. Panels and fields are photographed into
// build/screenshots/combat-*.png.
import { openGame, run, assert, saved, until, KEY, shooter, startNew } from './lib.mjs';

const shot = shooter('combat-');


async function start(page, url) {
  await startNew(page, url);
  await page.waitForTimeout(400);
}

// The journey changed by `change`, put in the store before the page reads it.
async function prepare(page, url, change) {
  await start(page, url);
  const s = await saved(page);
  change(s);
  await page.addInitScript(
    ({ key, text }) => {
      if (sessionStorage.getItem('qiongli-combat-prepared')) return;
      sessionStorage.setItem('qiongli-combat-prepared', '1');
      localStorage.setItem(key, text);
    },
    { key: KEY, text: JSON.stringify(s) },
  );
  await start(page, url);
}

async function panelTitle(page) {
  await page.waitForSelector('#overlay', { state: 'visible' });
  return page.textContent('#panel h2');
}

// Every text of the open panel fits its box: nothing overflows sideways.
async function fits(page) {
  const over = await page.evaluate(() => {
    const out = [];
    for (const el of document.querySelectorAll('#panel button, #panel p, #panel h2, #panel h3')) {
      if (el.scrollWidth > el.clientWidth + 1) out.push(el.textContent.trim().slice(0, 30));
    }
    return out;
  });
  assert(over.length === 0, `texts overflow their boxes: ${over.join(' | ')}`);
}

async function drills(page, name) {
  await page.keyboard.press('Escape');
  await page.waitForSelector('#overlay', { state: 'visible' });
  await page.click('#panel [data-do="training"]');
  assert((await panelTitle(page)) === '弓：先拉开距离', 'the drills open at the bow');
  const lessons = [
    { clicks: ['hammer', 'attack', 'wait', 'bow', 'attack'], done: '命中！箭迹展示了弓的射程；每次消耗一支演练箭矢。' },
    { clicks: ['hammer', 'attack'], done: '打断成功！岩甲兽的蓄力被取消，钝击也克制岩甲。' },
    { clicks: ['frostSpear', 'attack'], done: '减速成功！霜晶对余烬灵有克制效果，给你时间拉开距离。' },
    { clicks: ['sidestep', 'lure', 'sidestep'], done: '绕行成功！林猪走向诱饵，你无需击败它。' },
    { clicks: ['sidestep'], done: '避开了！冲锋落在旧位置，侧移比迎着冲锋跑更安全。' },
  ];
  for (let i = 0; i < lessons.length; i++) {
    for (const c of lessons[i].clicks) {
      if (c === 'wait') await page.waitForTimeout(400);
      else await page.click(`#panel [data-training="${c}"]`);
    }
    await page.waitForFunction(
      (text) => document.querySelector('#panel .drill-message')?.textContent === text,
      lessons[i].done,
      { timeout: 8000 },
    ).catch(async () => {
      const said = await page.textContent('#panel .drill-message');
      throw new Error(`lesson ${i + 1} says "${said}", not "${lessons[i].done}"`);
    });
    const sub = await page.textContent('#panel .subtitle');
    assert(sub === `武器与避战演练 · ${i + 1}/5`, `lesson ${i + 1} of 5 (found "${sub}")`);
    await fits(page);
    await shot(page, `${name}-drill-${i + 1}`);
    await page.click(`#panel [data-training="${i < 4 ? 'next' : 'finish'}"]`);
  }
  assert((await panelTitle(page)) === '远征图鉴', 'the last drill ends in the bestiary');
}

await run({
  async 'a boar struck down with the spear, a dodge, the bestiary'() {
    const { page, url, problems, close } = await openGame();
    try {
      await prepare(page, url, (s) => {
        s.time = 330;  // a fresh morning
        s.inventory.spear = 1;
        s.durability.spear = 120;
        s.expedition.equipped = 'spear';
        s.expedition.creatures = [{
          id: 'boar-near', kind: 'boar', x: s.player.x + 75, y: s.player.y, homeX: s.player.x + 75, homeY: s.player.y,
          hp: 60, cooldown: 40, slow: 0, stun: 0, respawnAt: 0, warning: null, alert: 0,
        }];
      });
      await page.waitForTimeout(600);
      await shot(page, 'boar');
      await page.keyboard.press('Space');
      await until(page, 'the first hit', (s) => s.expedition.creatures[0].hp === 20);
      await page.waitForTimeout(700);
      await page.keyboard.press('Space');
      await page.waitForFunction(() => document.querySelector('#toast')?.textContent?.startsWith('击败苔角林猪 · '), null,
        { timeout: 5000 });
      const toast = await page.textContent('#toast');
      assert(toast === '击败苔角林猪 · 生肉 ×2、兽牙 ×1', `the defeat toast (found "${toast}")`);
      await shot(page, 'defeat');
      let s = await saved(page);
      assert(s.expedition.kills.boar === 1 && s.inventory.meat === 2, 'the kill and its drop are kept');
      assert(s.expedition.creatures[0].respawnAt > s.time, 'the boar will return');

      const before = s.player;
      await page.keyboard.press('KeyV');
      s = await until(page, 'a dodge', (t) => t.expedition.dodgeCooldown > 0);
      assert(Math.abs(s.player.hunger - (before.hunger - 3)) < 0.5, 'a dodge costs 3 hunger');
      assert(Math.hypot(s.player.x - before.x, s.player.y - before.y) > 100, 'a dodge moves the player');
      await page.waitForFunction(() => /闪避 \ds/.test(document.querySelector('#abilities')?.textContent || ''), null,
        { timeout: 3000 });
      await page.keyboard.press('KeyH');
      assert((await panelTitle(page)) === '远征图鉴', 'H opens the bestiary');
      const text = await page.textContent('#panel');
      assert(text.includes('生命 60 · 已击败 1 次'), 'the bestiary counts the boar');
      assert(text.includes('当前武器：石矛'), 'the bestiary names the weapon in hand');
      await fits(page);
      await shot(page, 'bestiary');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'the five drills by clicks'() {
    const { page, url, problems, close } = await openGame();
    try {
      await start(page, url);
      const before = await saved(page);
      await drills(page, 'desk');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      const after = await saved(page);
      assert(JSON.stringify(after.inventory) === JSON.stringify(before.inventory), 'the bag is untouched');
      assert(JSON.stringify(after.stats) === JSON.stringify(before.stats), 'the statistics are untouched');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'the drills on a phone'() {
    const { page, url, problems, close } = await openGame({ width: 390, height: 844, touch: true });
    try {
      await start(page, url);
      await drills(page, 'phone');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
