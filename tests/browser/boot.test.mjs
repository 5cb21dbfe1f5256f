// The page boots: the boot screen shows its texts, the first frame sends
// "qiongli:ready" and hides it, the world is drawn, nothing breaks the policy.
import fs from 'node:fs';
import { openGame, run, assert } from './lib.mjs';

await run({
  async 'boots to a drawn world with no errors or policy violations'() {
    const { page, url, problems, close } = await openGame();
    try {
      await page.addInitScript(() => {
        window.__cspViolations = [];
        document.addEventListener('securitypolicyviolation', (e) =>
          window.__cspViolations.push(e.violatedDirective + ' ' + e.blockedURI));
        window.__readyAt = null;
        window.addEventListener('qiongli:ready', () => (window.__readyAt = performance.now()));
      });
      await page.goto(url);
      assert((await page.title()) === '穹砾 3.4.0 · 流畅与交锋', 'title');
      await page.waitForFunction(() => window.__readyAt !== null, null, { timeout: 20000 });
      await page.waitForSelector('#boot', { state: 'hidden' });
      const readyMs = await page.evaluate(() => window.__readyAt);
      console.log(`     ready after ${readyMs.toFixed(0)} ms`);

      // The world canvas has its backing buffer and shows land and sea.
      const pixels = await page.evaluate(() => {
        const c = document.getElementById('world');
        const d = c.getContext('2d').getImageData(c.width / 2, c.height / 2 + 60, 1, 1).data;
        return { w: c.width, h: c.height, centre: Array.from(d) };
      });
      assert(pixels.w === 1280 && pixels.h === 820, `canvas buffer ${pixels.w}x${pixels.h}`);
      assert(pixels.centre[3] === 255, 'the world is drawn');

      const violations = await page.evaluate(() => window.__cspViolations);
      assert(violations.length === 0, 'policy violations: ' + violations.join('; '));
      assert(problems.length === 0, problems.join('\n'));
      fs.mkdirSync('build/screenshots', { recursive: true });
      await page.screenshot({ path: 'build/screenshots/boot.png' });
    } finally {
      await close();
    }
  },

  async 'the boot screen carries its texts and a failure replaces them'() {
    const { page, url, close } = await openGame();
    try {
      // Block the game program: the boot layer must report a start failure.
      await page.route('**/game.js', (route) => route.abort());
      await page.goto(url);
      const boot = page.locator('#boot');
      assert(await boot.isVisible(), 'boot screen visible');
      assert((await page.locator('#boot h1').textContent()) === '穹砾', 'heading');
      await page.waitForFunction(() =>
        document.getElementById('boot-line').textContent === '游戏暂时没能启动，请重新加载重试。');
      assert(
        (await page.locator('#boot-note').textContent()) ===
          '重新加载不会清除存档。若仍无法进入，请反馈设备型号与系统版本。',
        'failure note');
      assert((await page.locator('#boot-reload').textContent()) === '重新加载', 'reload button');
    } finally {
      await close();
    }
  },

  async 'the program is downloaded once, with or without streaming, and a lost one is reported'() {
    const cases = [
      // served as it is: compiled while it downloads
      { type: 'application/wasm', status: 200, starts: true },
      // a server without the program's type: compiled from the same download
      { type: 'application/octet-stream', status: 200, starts: true },
      // missing: the failure shows, after one more try
      { type: 'text/plain', status: 404, starts: false },
    ];
    for (const c of cases) {
      const { page, url, close } = await openGame();
      try {
        let requests = 0;
        await page.route('**/game.wasm', async (route) => {
          requests++;
          const response = await route.fetch();
          const body = c.status === 200 ? await response.body() : 'no';
          await route.fulfill({ status: c.status, contentType: c.type, body });
        });
        await page.goto(url);
        if (c.starts) {
          await page.waitForSelector('#panel .welcome-card', { timeout: 20000 });
          assert(requests === 1, `${c.type}: ${requests} downloads`);
        } else {
          await page.waitForFunction(() =>
            document.getElementById('boot-line').textContent === '游戏暂时没能启动，请重新加载重试。');
          assert(requests === 2, `${c.status}: ${requests} downloads`);
        }
      } finally {
        await close();
      }
    }
  },
});
