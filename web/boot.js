// The boot layer: runs before the game program. Keeps the usable height in
// step with the window, shows the boot screen until the first frame, and turns
// start-up failures into a message instead of a blank page.
(function () {
  'use strict';

  const root = document.documentElement;
  const boot = document.getElementById('boot');
  const line = document.getElementById('boot-line');
  const note = document.getElementById('boot-note');
  let ready = false;

  // Start-up phases as performance marks ("qiongli:NAME"), for the start-up
  // benchmarks; main.js and the sprite loader add theirs.
  const mark = (name) => {
    try {
      performance.mark('qiongli:' + name);
    } catch (e) {
      // A page without user timing still starts.
    }
  };
  mark('boot');

  // The program starts downloading now and main.js compiles it as it comes.
  // A preload hint is not enough: a web view serving its own scheme may not
  // match the hint to the program's request and fetch it twice.
  try {
    window.qiongliProgram = fetch('game.wasm');
    window.qiongliProgram.catch(() => {});  // main.js fetches again and reports
  } catch (e) {
    window.qiongliProgram = null;
  }

  // Viewport sync: at most once per display refresh.
  let last = { height: -1, width: -1, ratio: -1 };
  let pending = false;
  function syncViewport() {
    pending = false;
    const vv = window.visualViewport;
    const height = vv && vv.scale === 1 ? vv.height : window.innerHeight;
    const width = window.innerWidth || 0;
    const ratio = window.devicePixelRatio || 1;
    if (!(height > 0)) return;
    const rounded = Math.round(height);
    if (rounded === last.height && width === last.width && ratio === last.ratio) return;
    last = { height: rounded, width, ratio };
    root.style.setProperty('--game-height', rounded + 'px');
    window.dispatchEvent(new Event('qiongli:viewport'));
  }
  function scheduleSync() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(syncViewport);
  }
  syncViewport();
  window.addEventListener('resize', scheduleSync);
  window.addEventListener('orientationchange', scheduleSync);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', scheduleSync);

  // The symbol font is fetched only when a text first needs it, and a text
  // laid out before it arrives keeps its empty box: fetch it now, long before
  // the game writes the HUD.
  if (document.fonts) document.fonts.load('1em "Qiongli Symbols"', '⌖').catch(() => {});

  function fail() {
    boot.hidden = false;
    line.textContent = ready ? '游戏暂时暂停，请重新加载继续。' : '游戏暂时没能启动，请重新加载重试。';
    note.textContent = '重新加载不会清除存档。若仍无法进入，请反馈设备型号与系统版本。';
  }
  // Uncaught errors that carry an error value, and failed program files.
  window.addEventListener(
    'error',
    (event) => {
      const t = event.target;
      if (event.error || (t && t.tagName === 'SCRIPT')) fail();
    },
    true,
  );
  window.addEventListener('unhandledrejection', fail);

  const slow = setTimeout(() => {
    if (!ready) note.textContent = '加载时间较长，可以点重新加载重试。存档不会被清除。';
  }, 20000);

  window.addEventListener('qiongli:ready', () => {
    mark('ready');
    ready = true;
    clearTimeout(slow);
    boot.hidden = true;
  });

  document.getElementById('boot-reload').addEventListener('click', () => location.reload());
})();
