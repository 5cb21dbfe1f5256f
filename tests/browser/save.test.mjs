// Journeys in the page's own storage: play, reload and carry on; export the
// journey through the download and bring the file back through the chooser,
// or through a desktop host's command, up to the largest save allowed.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openGame, run, assert } from './lib.mjs';

async function boot(page, url) {
  await page.goto(url);
  await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
  await page.waitForSelector('#panel .welcome-card');
}

// The HUD refreshes four times a second: wait one refresh before reading.
async function where(page) {
  await page.waitForTimeout(400);
  const text = await page.textContent('#location');
  const m = /(-?\d+),(-?\d+)\s*$/.exec(text);
  assert(m, `location line "${text}"`);
  return { x: +m[1], y: +m[2] };
}

const toastSays = (page, text) =>
  page.waitForFunction((t) => (document.getElementById('toast') || {}).textContent === t, text, { timeout: 5000 });

await run({
  async 'a journey carries on after a reload, and a file goes out and comes back'() {
    const { page, url, problems, close } = await openGame();
    try {
      await boot(page, url);
      assert((await page.textContent('#panel .welcome-card')).includes('开始旅程'), 'no save yet');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#panel .welcome-card', { state: 'detached' });
      await page.keyboard.down('KeyD');
      await page.waitForTimeout(1200);
      await page.keyboard.up('KeyD');
      const walked = await where(page);
      assert(walked.x > 1300, `walked east to ${walked.x}`);
      // Opening the menu saves.
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel .panel');

      await boot(page, url);
      assert((await page.textContent('#panel .welcome-card')).includes('继续旅程'), 'the save was found');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#panel .welcome-card', { state: 'detached' });
      const back = await where(page);
      assert(Math.abs(back.x - walked.x) <= 2, `carried on at ${back.x}, left at ${walked.x}`);

      // Export through the download.
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel .panel');
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.click('#panel button[data-do="export"]'),
      ]);
      assert(/^穹砾-生存-第\d+天\.json$/.test(download.suggestedFilename()), download.suggestedFilename());
      const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qiongli-save-')), 'journey.json');
      await download.saveAs(file);
      const exported = JSON.parse(fs.readFileSync(file, 'utf8'));
      assert(exported.version === 9 && Math.abs(exported.player.x - walked.x) <= 2, 'the file holds the journey');
      await toastSays(page, '存档已导出。');

      // Walk on, then import the file: the journey goes back to it.
      await page.keyboard.press('Escape');
      await page.keyboard.down('KeyD');
      await page.waitForTimeout(800);
      await page.keyboard.up('KeyD');
      assert((await where(page)).x > back.x + 60, 'walked on');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel .panel');
      const [chooser] = await Promise.all([
        page.waitForEvent('filechooser'),
        page.click('#panel button[data-do="import"]'),
      ]);
      await chooser.setFiles(file);
      await toastSays(page, '存档已导入，旅程继续。');
      const restored = await where(page);
      assert(Math.abs(restored.x - walked.x) <= 2, `imported journey at ${restored.x}`);

      // A file over the limit is refused before it is read.
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel .panel');
      const big = file.replace(/journey\.json$/, 'big.json');
      fs.writeFileSync(big, Buffer.alloc(3_000_000, 32));
      const [chooser2] = await Promise.all([
        page.waitForEvent('filechooser'),
        page.click('#panel button[data-do="import"]'),
      ]);
      await chooser2.setFiles(big);
      await toastSays(page, '导入失败：存档超过大小限制');
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },

  async 'a save of 1,999,999 characters imports through the chooser and through the host'() {
    const { page, url, problems, close } = await openGame();
    try {
      await boot(page, url);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#panel .welcome-card', { state: 'detached' });
      await page.keyboard.down('KeyD');
      await page.waitForTimeout(1200);
      await page.keyboard.up('KeyD');
      const walked = await where(page);
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel .panel');
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.click('#panel button[data-do="export"]'),
      ]);
      const exported = fs.readFileSync(await download.path(), 'utf8').trimEnd();
      assert(exported.endsWith('}'), 'an exported save is one object');
      // The same save in ASCII (escaped characters) padded with whitespace
      // before the closing brace: 1,999,999 characters, and as many bytes, so
      // the byte limits of the chooser and the host let it through too.
      const ascii = exported.replace(/[^\x00-\x7f]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
      const padded = ascii.slice(0, -1) + ' '.repeat(1_999_999 - ascii.length) + '}';
      assert(Buffer.byteLength(padded) === 1_999_999, `padded to ${Buffer.byteLength(padded)} bytes`);

      // Walk on, then bring the big file back through the page's chooser.
      await page.keyboard.press('Escape');
      await page.keyboard.down('KeyD');
      await page.waitForTimeout(800);
      await page.keyboard.up('KeyD');
      assert((await where(page)).x > walked.x + 60, 'walked on');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel .panel');
      const [chooser] = await Promise.all([
        page.waitForEvent('filechooser'),
        page.click('#panel button[data-do="import"]'),
      ]);
      await chooser.setFiles({ name: 'big.json', mimeType: 'application/json', buffer: Buffer.from(padded) });
      await toastSays(page, '存档已导入，旅程继续。');
      const chosen = await where(page);
      assert(Math.abs(chosen.x - walked.x) <= 2, `imported through the chooser at ${chosen.x}, saved at ${walked.x}`);

      // The same text from a desktop host's import command.
      await page.addInitScript((text) => {
        window.qiongliHost = { invoke: async (command) => (command === 'import_save' ? text : true) };
      }, padded);
      await boot(page, url);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#panel .welcome-card', { state: 'detached' });
      await page.keyboard.down('KeyD');
      await page.waitForTimeout(800);
      await page.keyboard.up('KeyD');
      assert((await where(page)).x > walked.x + 60, 'walked on again');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#panel .panel');
      await page.click('#panel button[data-do="import"]');
      await toastSays(page, '存档已导入。');
      const bridged = await where(page);
      assert(Math.abs(bridged.x - walked.x) <= 2, `imported through the host at ${bridged.x}, saved at ${walked.x}`);
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      await close();
    }
  },
});
