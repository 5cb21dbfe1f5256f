// Camp cooking, fishing, the handbook and the sound switch on the real page,
// from a prepared save: a fish soup stewed through the pot's panel, taken
// out and claimed in the handbook; a cast at a pond with E; the sound
// switched off and still off after a reload. The panels are photographed
// into build/screenshots/wild-*.png at 1280x820 and on a phone.
import { openGame, run, assert, saved, until, count, KEY, shooter, startNew } from './lib.mjs';

const shot = shooter('wild-');

const POND = { x: 1550, y: 1670 };

async function closePanel(page) {
  await page.keyboard.press('Escape');
  await page.waitForSelector('#overlay', { state: 'hidden' });
}

// A new journey, then the same journey changed by `change`, continued after a reload.
async function prepared(page, url, change) {
  await startNew(page, url);
  const s = await saved(page);
  change(s);
  await page.addInitScript(({ key, text }) => {
    if (sessionStorage.getItem('qiongli-wild-patch')) return;
    sessionStorage.setItem('qiongli-wild-patch', '1');
    localStorage.setItem(key, text);
  }, { key: KEY, text: JSON.stringify(s) });
  await startNew(page, url);
  await page.waitForTimeout(500);
}

// The player beside the pond with a rod and a soup's makings, a cooking pot
// a step behind.
function camp(s) {
  // Daylight for the photographs.
  s.time = 300 * Math.floor(s.time / 300) + 40;
  s.player.x = POND.x - 70;
  s.player.y = POND.y;
  // Nothing else within reach, so E means the pond.
  s.nodes = s.nodes.filter((n) => n.id === 'pond-1550' || Math.hypot(n.x - s.player.x, n.y - s.player.y) > 160);
  s.inventory = Object.assign({}, s.inventory, { fish: 2, mushroom: 1, wood: 1, rod: 1 });
  s.durability = Object.assign({}, s.durability, { rod: 40 });
  s.buildings.push({
    builtAt: s.time, id: 'b-pot', type: 'cookpot', x: POND.x - 70, y: POND.y + 130,
    fuel: 0, readyAt: s.time + 75, stored: 0, productionAt: 0, inventory: {},
  });
}

// The pot's station panel, from the bag's list of facilities nearby.
async function openPot(page) {
  await page.keyboard.press('KeyB');
  await page.waitForSelector('#panel [data-manage="b-pot"]');
  await page.click('#panel [data-manage="b-pot"]');
  await page.waitForSelector('#panel h2');
  assert((await page.textContent('#panel h2')).length > 0, 'the station panel opens');
}

await run({
  async 'a fish soup from the pot, claimed in the handbook; a cast at the pond'() {
    const { page, url, problems, close } = await openGame();
    try {
      await prepared(page, url, camp);
      assert((await saved(page)).nodes.some((n) => n.id === 'pond-1550'), 'the pond is on the map');

      await openPot(page);
      const cook = page.locator('#panel [data-station="cook:fishsoup"]');
      assert((await cook.textContent()).includes('炖煮 · 12 秒'), 'the soup can be stewed');
      assert(!(await cook.isDisabled()), 'its makings are in the bag');
      await shot(page, 'pot-1280x820');
      await cook.click();
      await page.waitForSelector('#overlay', { state: 'hidden' });
      let s = await saved(page);
      assert(s.buildings.find((b) => b.id === 'b-pot').kitchen.dish === 'fishsoup', 'the soup is on the fire');
      assert(count(s, 'fish') === 0, 'the fish went into the pot');
      await page.waitForTimeout(2500);
      await shot(page, 'stewing-1280x820');

      s = await until(page, 'the soup done', (t) => {
        const pot = t.buildings.find((b) => b.id === 'b-pot');
        return pot.inventory && pot.inventory.fishsoup === 1;
      });
      await page.waitForTimeout(400);
      await shot(page, 'soup-ready-1280x820');
      await openPot(page);
      await page.click('#panel [data-station="collect"]');
      s = await until(page, 'the soup taken', (t) => count(t, 'fishsoup') === 1, 5000);
      assert(s.discoveries.includes('dish:fishsoup'), 'taken from a pot of one\'s own');
      await closePanel(page);

      const title = await page.getAttribute('#tb-handbook', 'title');
      assert(title === '生存手册 · 1 项奖励待领取', `the handbook's tooltip: ${title}`);
      await page.click('#tb-handbook');
      await page.waitForSelector('#panel [data-claim="soup"]:not([disabled])');
      assert((await page.textContent('#panel h2')) === '荒野生存手册', 'the handbook opens');
      await shot(page, 'handbook-1280x820');
      await page.click('#panel [data-claim="soup"]');
      s = await until(page, 'the soup\'s reward', (t) => count(t, 'fur') === 2, 5000);
      assert(s.living.claimed.includes('soup'), 'the goal is claimed');
      await page.waitForSelector('#panel [data-claim="soup"][disabled]');
      assert((await page.textContent('#panel [data-claim="soup"]')) === '已领取', 'and reads as claimed');
      await closePanel(page);

      // A cast at the pond with E.
      await page.waitForFunction(() => document.getElementById('prompt').textContent.includes('钓鱼 · 涟漪鱼塘'),
        null, { timeout: 5000 });
      await page.keyboard.press('KeyE');
      s = await until(page, 'a fish from the pond', (t) => count(t, 'fish') === 2, 15000);
      assert(s.living.fishCaught === 1, 'the cast is counted');
      assert(s.durability.rod === 39, 'the rod wore by one');
      await page.waitForTimeout(300);
      await shot(page, 'pond-resting-1280x820');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'the sound switch outlasts a reload'() {
    const { page, url, problems, close } = await openGame();
    try {
      await startNew(page, url);
      assert((await page.textContent('#sound-btn')) === '音效 开', 'sound starts on');
      await page.click('#sound-btn');
      await page.waitForFunction(() => document.getElementById('sound-btn').textContent === '音效 关');
      assert(await page.evaluate(() => localStorage.getItem('qiongli.audio.muted')) === '1', 'the choice is kept');
      await page.reload();
      await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
      await page.waitForFunction(() => document.getElementById('sound-btn').textContent === '音效 关');
      assert((await page.getAttribute('#sound-btn', 'aria-pressed')) === 'false', 'not pressed while muted');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'the handbook and the pot on a phone'() {
    const { page, url, problems, close } = await openGame({ width: 390, height: 844, touch: true });
    try {
      await prepared(page, url, camp);
      await page.evaluate(() => document.querySelector('[data-do="handbook"]').click());
      await page.waitForSelector('#panel [data-claim="tools"]');
      await shot(page, 'handbook-390x844');
      // Every goal's button stays inside the panel's width.
      const overflow = await page.evaluate(() => {
        const panel = document.querySelector('#panel').getBoundingClientRect();
        return [...document.querySelectorAll('#panel [data-claim]')]
          .some((b) => b.getBoundingClientRect().right > panel.right + 1);
      });
      assert(!overflow, 'the claim buttons fit the phone');
      await closePanel(page);
      await openPot(page);
      await page.waitForSelector('#panel [data-station="cook:stew"]');
      await shot(page, 'pot-390x844');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
