// Starts the game program once the page's boot layer is in place: loads the
// WebAssembly module, forwards page events and drives one frame per refresh.
(function () {
  'use strict';

  const mark = (name) => {
    try {
      performance.mark('qiongli:' + name);
    } catch (e) {
      // A page without user timing still starts.
    }
  };
  mark('program');

  // Compile while downloading where the page can; otherwise from the bytes of
  // the same download (a copy kept aside), and only then from a new request.
  // Some web views serve their own schemes without streaming support.
  function instantiateWasm(imports, done) {
    const url = 'game.wasm';
    const checked = (r) => {
      if (!r.ok) throw new Error('game.wasm ' + r.status);
      return r;
    };
    const early = window.qiongliProgram;
    window.qiongliProgram = null;
    const download = (early || fetch(url)).then((r) => [r, r.clone()]);
    const fromBytes = (response) =>
      response
        .then((r) => checked(r).arrayBuffer())
        .then((bytes) => WebAssembly.instantiate(bytes, imports));
    const kept = () => fromBytes(download.then(([, copy]) => copy)).catch(() => fromBytes(fetch(url)));
    const streaming =
      typeof WebAssembly.instantiateStreaming === 'function'
        ? WebAssembly.instantiateStreaming(download.then(([r]) => r), imports).catch(kept)
        : kept();
    streaming.then((result) => {
      mark('compiled');
      done(result.instance, result.module);
    });
    return {};
  }

  createQiongli({ instantiateWasm }).then((game) => {
    // Texts go in on the program's heap (see QiongliPage.enter in library.js).
    const call = (name, ...args) => game.qiongliEnter(name, args);
    const canvas = document.getElementById('world');
    const panel = document.getElementById('panel');

    mark('runtime');
    game._qiongli_start();
    mark('started');

    window.addEventListener('qiongli:viewport', () => game._qiongli_viewport());
    window.addEventListener('blur', () => game._qiongli_blur());
    document.addEventListener('visibilitychange', () => game._qiongli_visibility());
    window.addEventListener('pagehide', () => game._qiongli_closing());
    window.addEventListener('beforeunload', () => game._qiongli_closing());
    canvas.addEventListener('contextlost', (e) => {
      e.preventDefault();
      game._qiongli_context_lost();
    });
    canvas.addEventListener('contextrestored', () => game._qiongli_context_restored(1));

    // Keys by physical code with their modifiers; the game says which ones
    // it used, and those lose the page's default action.
    const typing = (t) => !!t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT');
    window.addEventListener('keydown', (e) => {
      const inField = typing(e.target);
      if (inField && e.code !== 'Escape' && e.code !== 'Enter' && e.code !== 'NumpadEnter' && e.code !== 'Tab') return;
      const flags = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
        (e.repeat ? 16 : 0) | (inField ? 32 : 0);
      if (call('qiongli_key', e.code, 1, flags)) e.preventDefault();
    });
    window.addEventListener('keyup', (e) => call('qiongli_key', e.code, 0, 0));

    // Page guards: no text selection, context menu, dragging or select-all
    // outside text fields.
    for (const type of ['selectstart', 'contextmenu', 'dragstart'])
      document.addEventListener(type, (e) => { if (!typing(e.target)) e.preventDefault(); });
    document.addEventListener('keydown', (e) => {
      if ((e.ctrlKey || e.metaKey) && e.code === 'KeyA' && !typing(e.target)) e.preventDefault();
    });

    // The world surface: hover, presses (touches go through the tap tracker),
    // right-click.
    const local = (e) => {
      const r = canvas.getBoundingClientRect();
      return [e.clientX - r.left, e.clientY - r.top];
    };
    canvas.addEventListener('pointermove', (e) => game._qiongli_pointer(...local(e)));
    canvas.addEventListener('pointerleave', () => game._qiongli_pointer_leave());
    canvas.addEventListener('pointerdown', (e) => {
      const touch = e.pointerType === 'touch';
      if (touch) canvas.setPointerCapture(e.pointerId);
      const [x, y] = local(e);
      game._qiongli_pointer_down(e.pointerId, x, y, e.button, touch ? 1 : 0);
      if (e.button === 0 && !touch) canvas.focus({ preventScroll: true });
    });
    canvas.addEventListener('pointerup', (e) => game._qiongli_pointer_up(e.pointerId, ...local(e)));
    canvas.addEventListener('pointercancel', (e) => game._qiongli_pointer_cancel(e.pointerId));
    canvas.addEventListener('lostpointercapture', (e) => game._qiongli_pointer_cancel(e.pointerId));
    canvas.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      game._qiongli_context_menu();
    });

    // The touch stick reports its offset from the centre; the game decides.
    const stick = document.getElementById('stick');
    const offset = (e) => {
      const r = stick.getBoundingClientRect();
      return [e.clientX - (r.left + r.width / 2), e.clientY - (r.top + r.height / 2), r.width];
    };
    stick.addEventListener('pointerdown', (e) => {
      stick.setPointerCapture(e.pointerId);
      game._qiongli_stick(0, e.pointerId, ...offset(e));
    });
    stick.addEventListener('pointermove', (e) => game._qiongli_stick(1, e.pointerId, ...offset(e)));
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
      stick.addEventListener(type, (e) => game._qiongli_stick(2, e.pointerId, 0, 0, 0));
    const attack = document.getElementById('touch-attack');
    attack.addEventListener('pointerdown', () => game._qiongli_attack_button(1));
    for (const type of ['pointerup', 'pointercancel', 'pointerleave'])
      attack.addEventListener(type, () => game._qiongli_attack_button(0));

    // Every button sends its data attributes; the game picks the one that decides.
    const records = (el) => {
      let out = '';
      for (const a of el.attributes)
        if (a.name.startsWith('data-')) out += a.name.slice(5) + '\x1f' + a.value + '\x1e';
      return out;
    };
    document.getElementById('game').addEventListener('click', (e) => {
      const b = e.target.closest('button');
      if (!b || b.disabled || b.closest('#boot')) return;
      const data = records(b);
      if (data) call('qiongli_click', data);
    });
    // Form fields keep their text in the game; folds remember their state;
    // setting fields run their action with the chosen value.
    const field = (e) => {
      const f = e.target.closest('[data-field]');
      if (f) call('qiongli_input', f.dataset.field, f.value);
    };
    panel.addEventListener('input', field);
    panel.addEventListener('change', (e) => {
      field(e);
      const s = e.target.closest('[data-robot-setting]');
      if (s) call('qiongli_click', records(s) + 'value\x1f' + s.value + '\x1e');
    });
    panel.addEventListener('toggle', (e) => {
      const d = e.target;
      if (d.dataset && d.dataset.fold) call('qiongli_input', d.dataset.fold, d.open ? '1' : '0');
    }, true);

    // The drawing diagnostics, for the settings panel and the benchmark.
    window.qiongliDiagnostics = () => JSON.parse(game.UTF8ToString(game._qiongli_diagnostics()));
    window.qiongliBenchScene = (scale, outOfSight) => game._qiongli_bench_scene(scale, outOfSight ? 1 : 0);

    // Controllers (standard mapping): polled each frame before it is stepped;
    // the game picks the one that drives.
    const pads = () => (typeof navigator.getGamepads === 'function' ? navigator.getGamepads() : []) || [];
    window.addEventListener('gamepadconnected', (e) => call('qiongli_pad_connected', e.gamepad.index, e.gamepad.id));
    window.addEventListener('gamepaddisconnected', (e) => game._qiongli_pad_disconnected(e.gamepad.index));
    const pollPads = () => {
      for (const pad of pads()) {
        if (!pad || !pad.connected) continue;
        let bits = 0;
        for (let b = 0; b < Math.min(17, pad.buttons.length); b++)
          if (pad.buttons[b] && (pad.buttons[b].pressed || pad.buttons[b].value > 0.5)) bits |= 1 << b;
        const a = pad.axes;
        game._qiongli_pad(pad.index, bits, a[0] || 0, a[1] || 0, a[2] || 0, a[3] || 0);
      }
    };

    // Work the game has between frames (terrain near the view) runs after
    // the frame is painted, when the page is idle.
    const later = window.requestIdleCallback ? (f) => window.requestIdleCallback(f, { timeout: 100 })
      : (f) => setTimeout(f, 0);
    let idleQueued = false;
    const idle = () => {
      idleQueued = false;
      game._qiongli_idle();
    };
    let first = true;
    const frame = (now) => {
      if (first) {
        first = false;
        mark('frame');
      }
      pollPads();
      if (game._qiongli_frame(now) && !idleQueued) {
        idleQueued = true;
        later(idle);
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
})();
