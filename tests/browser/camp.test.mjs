// A camp built through the camp panels, as a new player builds it: gather
// twigs and flint, craft the axe, chop a tree, place a campfire, a research
// table and a chest, store wood in the chest and craft from it, research a
// tech, then dismantle the campfire and get half its materials back. Each
// panel is photographed into build/screenshots/camp-*.png.
import { openGame, run, assert, saved, until, count, KEY, shooter, startNew } from './lib.mjs';

const shot = shooter('camp-');


async function panelOpen(page, title) {
  await page.waitForSelector('#overlay', { state: 'visible' });
  const heading = await page.textContent('#panel h2');
  assert(heading === title, `panel "${title}" is open (found "${heading}")`);
}

async function closePanel(page) {
  await page.keyboard.press('Escape');
  await page.waitForSelector('#overlay', { state: 'hidden' });
}

// Waits until the player stands still, so the camera has caught up.
async function settle(page) {
  let last = null;
  for (let i = 0; i < 40; i++) {
    const p = (await saved(page)).player;
    if (last && Math.abs(p.x - last.x) < 0.5 && Math.abs(p.y - last.y) < 0.5) break;
    last = p;
    await page.waitForTimeout(200);
  }
  await page.waitForTimeout(600);
}

// Taps a node on the world surface, as a player clicks what they see, and
// waits until gathering it has changed the bag.
async function gather(page, type, dx, dy, item) {
  await settle(page);
  const s = await saved(page);
  const spawn = { x: 1260, y: 1640 };
  const node = s.nodes
    .filter((n) => n.type === type && n.available)
    .sort((a, b) => Math.hypot(a.x - spawn.x - dx, a.y - spawn.y - dy) - Math.hypot(b.x - spawn.x - dx, b.y - spawn.y - dy))[0];
  assert(node, `a ${type} to gather`);
  const box = await page.locator('#world').boundingBox();
  const before = count(s, item);
  await page.mouse.click(box.x + box.width / 2 + node.x - s.player.x, box.y + box.height / 2 + node.y - 22 - s.player.y);
  return until(page, `${item} from the ${type}`, (t) => count(t, item) > before);
}

// The saved journey changed by `change`, put back before the game reads it.
let patches = 0;
async function continueWith(page, url, change) {
  const s = await saved(page);
  change(s);
  const token = 'qiongli-camp-patch-' + ++patches;
  await page.addInitScript(
    ({ key, text, token }) => {
      if (sessionStorage.getItem(token)) return;
      sessionStorage.setItem(token, '1');
      localStorage.setItem(key, text);
    },
    { key: KEY, text: JSON.stringify(s), token },
  );
  await startNew(page, url);
  await page.waitForTimeout(600);
}

// Crafts a building from the camp tab and places it beside the player.
async function buildFromPanel(page, type) {
  const before = (await saved(page)).buildings.filter((b) => b.type === type).length;
  await page.keyboard.press('KeyC');
  await panelOpen(page, '把荒野，变成家');
  await page.click('#panel [data-category="camp"]');
  const craft = page.locator(`#panel [data-craft="${type}"]`);
  assert((await craft.textContent()) === '选择位置', `${type} asks for a place`);
  await craft.click();
  await page.waitForSelector('#overlay', { state: 'hidden' });
  await page.click('[data-do="place-near"]');
  const s = await until(page, `a ${type} built`, (t) => t.buildings.filter((b) => b.type === type).length > before);
  return s.buildings.filter((b) => b.type === type).pop();
}

// Opens a building's station panel from the bag's nearby facilities.
async function manage(page, building, title) {
  await page.keyboard.press('KeyB');
  await panelOpen(page, '背包与装备');
  await page.click(`#panel [data-manage="${building.id}"]`);
  await panelOpen(page, title);
}

await run({
  async 'a camp built through the panels'() {
    const { page, url, problems, close } = await openGame();
    try {
      await startNew(page, url);
      await page.waitForTimeout(800);

      // Twigs and flint from the ground around the spawn point.
      await gather(page, 'twig', -65, 20, 'twig');
      await gather(page, 'twig', 95, -30, 'twig');
      await gather(page, 'flint', 45, 75, 'flint');
      let s = await gather(page, 'flint', -100, -75, 'flint');
      assert(count(s, 'twig') >= 4 && count(s, 'flint') >= 4, 'enough for two tools');

      // The axe and the pickaxe from the craft panel's tools tab.
      await page.keyboard.press('KeyC');
      await panelOpen(page, '把荒野，变成家');
      assert(await page.isVisible('#panel [data-category="tools"][aria-pressed="true"]'), 'tools is the first tab');
      assert((await page.locator('#panel [data-batch="axe"]').count()) === 0, 'no batch of axes');
      await shot(page, 'craft-tools');
      await page.click('#panel [data-craft="axe"]');
      s = await until(page, 'the axe', (t) => count(t, 'axe') === 1);
      const axeCard = page.locator('#panel article', { has: page.locator('[data-craft="axe"]') });
      assert((await axeCard.textContent()).includes(`树枝 ${count(s, 'twig')}/2`), 'the panel re-rendered with the new counts');
      await page.click('#panel [data-craft="pickaxe"]');
      s = await until(page, 'the pickaxe', (t) => count(t, 'pickaxe') === 1);
      await closePanel(page);

      // Wood from a tree, with the axe.
      s = await gather(page, 'tree', -155, -105, 'wood');
      await until(page, 'the tree felled', (t) => count(t, 'wood') >= 4, 20000);

      // The rest of a first day's gathering, carried back to camp.
      await continueWith(page, url, (j) => {
        for (const [item, n] of Object.entries({ wood: 34, stone: 16, grass: 12, flower: 3 }))
          j.inventory[item] = (j.inventory[item] || 0) + n;
      });

      const campfire = await buildFromPanel(page, 'campfire');
      const table = await buildFromPanel(page, 'table');
      const chest = await buildFromPanel(page, 'chest');

      // The bag lists what is near to manage.
      await page.keyboard.press('KeyB');
      await panelOpen(page, '背包与装备');
      for (const b of [campfire, table, chest]) assert(await page.isVisible(`#panel [data-manage="${b.id}"]`), `${b.type} is listed`);
      await shot(page, 'bag');
      await closePanel(page);

      // Store all the wood in the chest.
      await manage(page, chest, '营地储物箱');
      const wood = count(await saved(page), 'wood');
      assert(wood > 0, 'wood in the bag');
      await page.click('#panel [data-transfer="in"][data-item="wood"]');
      s = await until(page, 'the wood stored', (t) => count(t, 'wood') === 0);
      const stored = s.buildings.find((b) => b.id === chest.id).inventory.wood;
      assert(stored === wood, `the chest holds ${wood} wood (${stored})`);
      assert(await page.isDisabled('#panel [data-transfer="in"][data-item="wood"]'), 'nothing left to store');
      assert((await page.textContent('#panel')).includes(`背包 0 / 设施 ${wood}`), 'the row counts both sides');
      await shot(page, 'station-chest');
      await closePanel(page);

      // Boards from the chest's wood: the cost line counts it.
      await page.keyboard.press('KeyC');
      await panelOpen(page, '把荒野，变成家');
      await page.click('#panel [data-category="materials"]');
      const board = page.locator('#panel article', { has: page.locator('[data-craft="board"]') });
      assert((await board.textContent()).includes(`木材 ${wood}/3（含箱内）`), 'the wood in the chest counts');
      await shot(page, 'craft-materials');
      await page.click('#panel [data-craft="board"]');
      s = await until(page, 'a board', (t) => count(t, 'board') === 1);
      assert(s.buildings.find((b) => b.id === chest.id).inventory.wood === wood - 3, 'paid from the chest');
      await closePanel(page);

      // Research at the table.
      await page.keyboard.press('KeyT');
      await panelOpen(page, '科技与晋升');
      assert((await page.textContent('#panel')).includes('你在研究台范围内。'), 'near the table');
      const stonework = page.locator('#panel [data-research="stonework"]');
      assert((await stonework.textContent()) === '点亮科技', 'stonework can be researched');
      await shot(page, 'tech');
      await stonework.click();
      s = await until(page, 'stonework researched', (t) => t.tech.includes('stonework'));
      assert((await page.locator('#panel [data-research="stonework"]').count()) === 0, 'a known tech has no button');
      await closePanel(page);

      // The campfire's station, the growth guide, and dismantling it.
      await manage(page, campfire, '营火');
      const fuel = /燃料 (\d+)，按当前雨势约能燃烧 (\d+) 秒/.exec(await page.textContent('#panel'));
      assert(fuel && Number(fuel[1]) > 140 && Number(fuel[1]) <= 150, 'a new campfire has about 150 fuel');
      await shot(page, 'station-campfire');
      await page.click('#panel [data-do="growth"]');
      await panelOpen(page, '共鸣与生态，从哪里来');
      await shot(page, 'growth');
      await closePanel(page);

      await manage(page, campfire, '营火');
      await page.click('#panel [data-do="dismantle"]');
      await panelOpen(page, '拆除设施');
      assert((await page.textContent('#panel')).includes('营火 · 返还 木材 ×2、石料 ×2、纤维 ×1'), 'the refund is shown');
      await shot(page, 'dismantle');
      const bag = (await saved(page)).inventory;
      await page.click('#panel [data-do="confirm-dismantle"]');
      s = await until(page, 'the campfire gone', (t) => !t.buildings.some((b) => b.id === campfire.id));
      assert(count(s, 'wood') === (bag.wood || 0) + 2, 'two wood back');
      assert(count(s, 'stone') === (bag.stone || 0) + 2, 'two stone back');
      assert(count(s, 'grass') === (bag.grass || 0) + 1, 'one fibre back');
      await page.waitForSelector('#overlay', { state: 'hidden' });
      await shot(page, 'camp');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
