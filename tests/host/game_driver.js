// Plays the shipped page for the window tests, as a player at the keyboard
// would. qiongli-host-gameapp wraps this file in a function and defines
// `steps`: ";"-separated words run in order once the page is ready.
//
//   welcome          wait for the welcome card; "welcome <main button text>"
//   seed N           type N into the new journey's map seed field
//   key CODE         press and release a key
//   hold CODE MS     keep a key down for MS milliseconds of play (see below)
//   wait MS          do nothing for MS milliseconds
//   save             "save x=<player.x>" from the stored journey (or "save none")
//   hold-saves       from now on nothing reaches local storage, whichever
//                    event asks (pagehide, hiding the window, autosave)
//   release-saves    writes reach local storage again
//   notice           "notice <text>" of the welcome card's loading notice (or "notice none")
//   do ACTION        press the open panel's button for ACTION (data-do)
//   toast TEXT       wait until a toast has shown TEXT
//   toasts           "toasts <a>|<b>|..." of every toast shown so far
//   close            close the window as its close button does
//   say TEXT         "TEXT" (a marker for whoever reads the lines)
//   phases           "phases NAME=MS ..." of the page's start-up marks, once
//                    the sprites asked for at start have arrived (or 30 s)
//   frames           "frames {sample, split}" of the game's frame statistics
//                    (its last 180 frames)
//
// Lines go out through the host's test_log command ("page: ..." on stdout);
// a failure prints "driver error ..." and closes the window.

const host = window.qiongliHost;
const log = (text) => host.invoke('test_log', { text: String(text) });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const SAVE_KEY = 'qiongli.survival.v9';

// Set up before the game program has loaded, so no write can slip past it.
let holding = false;
const setItem = Storage.prototype.setItem;
Storage.prototype.setItem = function (key, value) {
  if (holding && String(key).startsWith('qiongli.')) return;
  return setItem.call(this, key, value);
};

const ready = new Promise((resolve) => window.addEventListener('qiongli:ready', resolve, { once: true }));

// Every toast the page shows, in order.
const toastsSeen = [];
const toastBox = document.getElementById('toast');
new MutationObserver(() => {
  const text = toastBox.textContent;
  if (!toastBox.hidden && text && toastsSeen[toastsSeen.length - 1] !== text) toastsSeen.push(text);
}).observe(toastBox, { attributes: true, childList: true, characterData: true, subtree: true });

const keyEvent = (type, code) =>
  window.dispatchEvent(new KeyboardEvent(type, { code, key: code, bubbles: true, cancelable: true }));

// The game steps at most 0.1 s per frame, so where frames are slow (a
// software-drawn window on a busy machine) a second on the clock is less in
// play. Holding counts play time the same way, giving up after 20 s.
async function holdFor(ms) {
  let played = 0;
  let last = null;
  let counting = true;
  const count = (now) => {
    if (last !== null) played += Math.min(100, now - last);
    last = now;
    if (counting) requestAnimationFrame(count);
  };
  requestAnimationFrame(count);
  const start = Date.now();
  while (played < ms && Date.now() - start < 20000) await sleep(10);
  counting = false;
}

async function waitFor(find, what, ms = 20000) {
  for (const until = Date.now() + ms; Date.now() < until; await sleep(50)) {
    const found = find();
    if (found) return found;
  }
  throw new Error('no ' + what + ' after ' + ms + ' ms');
}

function savedX() {
  const text = localStorage.getItem(SAVE_KEY);
  if (text === null) return 'none';
  const save = JSON.parse(text);
  if (!save || !save.player || typeof save.player.x !== 'number') throw new Error('save without player.x');
  return String(save.player.x);
}

const actions = {
  async welcome() {
    const button = await waitFor(
      () => document.querySelector('#panel .welcome-card button[data-do="start"]'), 'welcome card');
    await log('welcome ' + button.textContent);
  },
  async seed(n) {
    const field = await waitFor(() => document.getElementById('journey-seed'), 'seed field');
    field.value = n;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  },
  async key(code) {
    keyEvent('keydown', code);
    keyEvent('keyup', code);
  },
  async hold(code, ms) {
    keyEvent('keydown', code);
    await holdFor(Number(ms));
    keyEvent('keyup', code);
  },
  async wait(ms) {
    await sleep(Number(ms));
  },
  async save() {
    await log('save x=' + savedX());
  },
  async 'hold-saves'() {
    holding = true;
  },
  async 'release-saves'() {
    holding = false;
  },
  async notice() {
    const card = await waitFor(() => document.querySelector('#panel .welcome-card'), 'welcome card');
    const notice = card.querySelector('.notice');
    await log('notice ' + (notice ? notice.textContent : 'none'));
  },
  async do(action) {
    const button = await waitFor(
      () => document.querySelector(`#panel button[data-do="${action}"]:not([disabled])`), action + ' button');
    button.click();
  },
  async toast(text) {
    try {
      await waitFor(() => toastsSeen.includes(text), 'toast ' + text);
    } catch (e) {
      throw new Error(e.message + '; seen: ' + toastsSeen.join('|'));
    }
    await log('toast ' + text);
  },
  async toasts() {
    await log('toasts ' + toastsSeen.join('|'));
  },
  async close() {
    await host.invoke('test_close');
  },
  async say(...words) {
    await log(words.join(' '));
  },
  async frames() {
    const d = window.qiongliDiagnostics();
    await log('frames ' + JSON.stringify({ sample: d.sample, split: d.split }));
  },
  async phases() {
    await waitFor(() => performance.getEntriesByName('qiongli:sprites').length > 0, 'sprites', 30000).catch(() => {});
    const marks = performance.getEntriesByType('mark').filter((m) => m.name.startsWith('qiongli:'));
    await log('phases ' + marks.map((m) => m.name.slice(8) + '=' + m.startTime.toFixed(1)).join(' '));
  },
};

(async () => {
  try {
    await ready;
    for (const step of steps.split(';').map((s) => s.trim()).filter(Boolean)) {
      const [name, ...args] = step.split(/\s+/);
      if (!actions[name]) throw new Error('unknown step ' + name);
      await actions[name](...args);
    }
  } catch (e) {
    await log('driver error ' + (e && e.message ? e.message : e));
    await host.invoke('test_close');
  }
})();
