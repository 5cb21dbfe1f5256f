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
    game._qiongli_start();
    window.addEventListener('qiongli:viewport', () => game._qiongli_viewport());
    const frame = (now) => {
      game._qiongli_frame(now);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
})();
