// Shared set-up for the browser tests: the page served from build/web and a
// headless Chromium driven by playwright-core.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startServer } from '../../tools/serve.mjs';

export const WEB = process.env.QIONGLI_WEB || 'build/web';

// `touch` makes the window a phone's: a touch screen with a coarse pointer.
// `env` adds to the browser's environment.
export async function openGame({ width = 1280, height = 820, touch = false, env = {} } = {}) {
  const server = await startServer(WEB);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qiongli-chromium-'));
  // A fresh profile every time, so no test sees another's local storage.
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width, height },
    hasTouch: touch,
    isMobile: touch,
    env: { ...process.env, ...env },
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run'],
  });
  const page = browser.pages()[0] || (await browser.newPage());
  const problems = [];
  page.on('console', (msg) => {
    if (msg.type() === 'error') problems.push('console error: ' + msg.text());
  });
  page.on('pageerror', (err) => problems.push('page error: ' + err.message));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const close = async () => {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { page, url, problems, close };
}

// Runs named test functions one after another and exits non-zero on a failure.
export async function run(tests) {
  let failed = 0;
  for (const [name, fn] of Object.entries(tests)) {
    const started = Date.now();
    try {
      await fn();
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (err) {
      failed++;
      console.log(`FAIL ${name}\n${err && err.stack ? err.stack : err}`);
    }
  }
  process.exit(failed ? 1 : 0);
}

export function assert(cond, message) {
  if (!cond) throw new Error(message);
}

// The key of the journey the tests read back.
export const KEY = 'qiongli.survival.v9';

// The journey as the game saves it (the game saves when the page goes away).
export function saved(page) {
  return page.evaluate((key) => {
    window.dispatchEvent(new Event('pagehide'));
    return JSON.parse(localStorage.getItem(key));
  }, KEY);
}

export const count = (s, item) => (s.inventory && s.inventory[item]) || 0;

// The saved journey once `test` holds of it.
export async function until(page, what, test, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await saved(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(200);
  }
}

// A screenshot taker writing build/screenshots/{prefix}{name}.png.
export function shooter(prefix) {
  return async (page, name) => {
    fs.mkdirSync('build/screenshots', { recursive: true });
    await page.screenshot({ path: `build/screenshots/${prefix}${name}.png` });
  };
}

// Opens the page and starts a new journey from the welcome card.
export async function startNew(page, url) {
  await page.goto(url);
  await page.waitForSelector('#boot', { state: 'hidden', timeout: 20000 });
  await page.click('[data-do="start"]');
  await page.waitForSelector('#overlay', { state: 'hidden' });
}
