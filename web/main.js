// Starts the game program once the page's boot layer is in place: loads the
// WebAssembly module, forwards page events and drives one frame per refresh.
(function () {
  'use strict';

  // Compile while downloading where the page can; otherwise from the bytes.
  // Some web views serve their own schemes without streaming support.
  function instantiateWasm(imports, done) {
    const url = 'game.wasm';
    const fromBytes = () =>
      fetch(url)
        .then((r) => {
          if (!r.ok) throw new Error('game.wasm ' + r.status);
          return r.arrayBuffer();
        })
        .then((bytes) => WebAssembly.instantiate(bytes, imports));
    const streaming =
      typeof WebAssembly.instantiateStreaming === 'function'
        ? WebAssembly.instantiateStreaming(fetch(url), imports).catch(fromBytes)
        : fromBytes();
    streaming.then((result) => done(result.instance, result.module));
    return {};
  }

  createQiongli({ instantiateWasm }).then((game) => {
    const call = (name, ...args) =>
      game.ccall(name, 'number', args.map((a) => (typeof a === 'string' ? 'string' : 'number')), args);
    const canvas = document.getElementById('world');
    const panel = document.getElementById('panel');

    game._qiongli_start();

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

    // Keys by physical code; the game says which ones it used.
    const typing = (e) => e.target && (e.target.tagName === 'INPUT' || e.target.tagName === 'TEXTAREA');
    window.addEventListener('keydown', (e) => {
      if (typing(e) && e.code !== 'Escape' && e.code !== 'Enter') return;
      if (call('qiongli_key', e.code, 1)) e.preventDefault();
    });
    window.addEventListener('keyup', (e) => call('qiongli_key', e.code, 0));
    canvas.addEventListener('pointermove', (e) => game._qiongli_pointer(e.offsetX, e.offsetY));
    canvas.addEventListener('pointerleave', () => game._qiongli_pointer_leave());

    // Panel buttons carry their action; form fields their new value.
    panel.addEventListener('click', (e) => {
      const b = e.target.closest('[data-do]');
      if (b && !b.disabled) call('qiongli_action', b.dataset.do);
    });
    panel.addEventListener('change', (e) => {
      const f = e.target.closest('[data-field]');
      if (f) call('qiongli_input', f.dataset.field, f.value);
    });
    panel.addEventListener('input', (e) => {
      const f = e.target.closest('[data-field]');
      if (f) call('qiongli_input', f.dataset.field, f.value);
    });

    // The drawing diagnostics, for the settings panel and the benchmark.
    window.qiongliDiagnostics = () => JSON.parse(game.UTF8ToString(game._qiongli_diagnostics()));

    const frame = (now) => {
      game._qiongli_frame(now);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
})();
