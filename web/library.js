// The page's half of the game's imports: page state, the panel overlay, the
// local store, sprite pictures and the draw-list player. Kept small on
// purpose; the game decides everything, this only carries it out.

mergeInto(LibraryManager.library, {
  // main.js reaches the program through the same door.
  $QiongliPage__postset: "Module['qiongliEnter'] = function (name, args) { return QiongliPage.enter(name, args); };",
  $QiongliPage: {
    canvas: null,
    ctx: null,
    texts: [],
    decoder: null,
    images: [],
    spriteQueue: null,
    spritesReady: false,
    spritesPending: 0,
    spritesMarked: false,
    surfaces: {},
    failed: [],
    scratch: null,
    sink: null,
    audio: null,
    world: function () {
      if (!QiongliPage.ctx) {
        QiongliPage.canvas = document.getElementById('world');
        QiongliPage.ctx = QiongliPage.canvas && QiongliPage.canvas.getContext('2d');
        if (!QiongliPage.ctx) throw new Error('设备无法创建游戏画布');
      }
      return QiongliPage.ctx;
    },
    // The desktop host checks its data folder before the page loads and says
    // what the store there can do: "none" (it keeps nothing) or "read" (what
    // is there can be read, nothing new is kept). Left unset when all is well.
    // Either way the page must fail as a refusing store does, so the player
    // is told to export instead of being shown saves that never persist.
    store: function () {
      if (window.qiongliStorage === 'none') return null;
      try {
        return window.localStorage || null;
      } catch (e) {
        return null;
      }
    },
    storeTakesWrites: function () {
      return window.qiongliStorage !== 'none' && window.qiongliStorage !== 'read';
    },
    newText: function (s) {
      return s === null || s === undefined ? 0 : allocateUTF8(String(s));
    },
    // Calls an export of the program. Texts go in on its heap, never its
    // stack: the stack is a few megabytes and a save is two million characters.
    enter: function (name, args) {
      const texts = [];
      try {
        const values = args.map(function (a) {
          if (typeof a !== 'string') return a;
          const p = allocateUTF8(a);
          if (!p) throw new Error('内存不足，无法传入文本');
          texts.push(p);
          return p;
        });
        return Module['_' + name].apply(null, values);
      } finally {
        for (let k = 0; k < texts.length; k++) _free(texts[k]);
      }
    },
    el: function (id) {
      const name = UTF8ToString(id);
      return name === 'body' ? document.body : document.getElementById(name);
    },
    // What identifies a control across re-renders: its tag, data attributes and id.
    buttonKey: function (el) {
      let key = el.tagName + '#' + (el.id || '');
      for (let k = 0; k < el.attributes.length; k++) {
        const a = el.attributes[k];
        if (a.name.indexOf('data-') === 0) key += '|' + a.name + '=' + a.value;
      }
      return key;
    },
    fetchSprite: function (index, src) {
      const P = QiongliPage;
      const img = new Image();
      img.decoding = 'async';
      // The start-up benchmarks read when the first batch has all arrived.
      P.spritesPending++;
      const settled = function () {
        if (--P.spritesPending === 0 && !P.spritesMarked) {
          P.spritesMarked = true;
          try { performance.mark('qiongli:sprites'); } catch (e) {}
        }
      };
      img.onload = function () {
        settled();
        if (img.naturalWidth > 0) Module['_qiongli_sprite_loaded'](index);
      };
      img.onerror = settled;
      img.src = src;
      P.images[index] = img;
    },
    save: function (name, blob) {
      const url = URL.createObjectURL(blob);
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      a.style.display = 'none';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 2000);
    },
  },

  qiongli_dispatch_event: function (name) {
    window.dispatchEvent(new Event(UTF8ToString(name)));
  },
  qiongli_page_visible: function () {
    return document.visibilityState === 'hidden' ? 0 : 1;
  },
  qiongli_now: function () {
    return performance.now();
  },
  qiongli_random: function () {
    return Math.random();
  },
  qiongli_query__deps: ['$QiongliPage'],
  qiongli_query: function (name) {
    return QiongliPage.newText(new URLSearchParams(location.search).get(UTF8ToString(name)) || '');
  },

  // The panel overlay and the toast. A re-render of the same panel keeps its
  // scroll positions and the focus on the same button when it still exists.
  qiongli_show_panel__deps: ['$QiongliPage'],
  qiongli_show_panel: function (id, html) {
    const overlay = document.getElementById('overlay');
    const panel = document.getElementById('panel');
    const name = UTF8ToString(id);
    const same = panel.dataset.panel === name && panel.firstElementChild;
    const scrolls = {};
    let focusKey = null;
    if (same) {
      ['.panel-body', '.welcome-card'].forEach(function (sel) {
        const el = panel.querySelector(sel);
        if (el) scrolls[sel] = el.scrollTop;
      });
      const active = document.activeElement;
      if (active && panel.contains(active)) focusKey = QiongliPage.buttonKey(active);
    }
    panel.dataset.panel = name;
    panel.innerHTML = UTF8ToString(html);
    overlay.hidden = false;
    Object.keys(scrolls).forEach(function (sel) {
      const el = panel.querySelector(sel);
      if (el) el.scrollTop = scrolls[sel];
    });
    let target = null;
    if (focusKey) {
      const all = panel.querySelectorAll('button, input, summary');
      for (let k = 0; k < all.length && !target; k++)
        if (QiongliPage.buttonKey(all[k]) === focusKey && !all[k].disabled) target = all[k];
    }
    if (!target) target = panel.querySelector('button:not([disabled])');
    if (target) target.focus({ preventScroll: true });
  },
  qiongli_hide_panel: function () {
    const panel = document.getElementById('panel');
    document.getElementById('overlay').hidden = true;
    panel.innerHTML = '';
    panel.dataset.panel = '';
  },
  qiongli_show_toast: function (text) {
    const toast = document.getElementById('toast');
    toast.textContent = UTF8ToString(text);
    toast.hidden = false;
  },
  qiongli_hide_toast: function () {
    document.getElementById('toast').hidden = true;
  },
  qiongli_focus_world__deps: ['$QiongliPage'],
  qiongli_focus_world: function () {
    QiongliPage.world().canvas.focus({ preventScroll: true });
  },
  qiongli_reload: function () {
    location.reload();
  },

  // HUD elements: the game writes only what changed.
  qiongli_set_html__deps: ['$QiongliPage'],
  qiongli_set_html: function (id, html) {
    const el = QiongliPage.el(id);
    if (el) el.innerHTML = UTF8ToString(html);
  },
  qiongli_set_attribute__deps: ['$QiongliPage'],
  qiongli_set_attribute: function (id, name, value) {
    const el = QiongliPage.el(id);
    if (!el) return;
    const v = UTF8ToString(value);
    if (v === '') el.removeAttribute(UTF8ToString(name));
    else el.setAttribute(UTF8ToString(name), v);
  },
  qiongli_set_hidden__deps: ['$QiongliPage'],
  qiongli_set_hidden: function (id, hidden) {
    const el = QiongliPage.el(id);
    if (el) el.hidden = hidden !== 0;
  },
  qiongli_set_class__deps: ['$QiongliPage'],
  qiongli_set_class: function (id, cls, on) {
    const el = QiongliPage.el(id);
    if (el) el.classList.toggle(UTF8ToString(cls), on !== 0);
  },
  qiongli_set_style__deps: ['$QiongliPage'],
  qiongli_set_style: function (id, property, value) {
    const el = QiongliPage.el(id);
    if (!el) return;
    const v = UTF8ToString(value);
    if (v === '') el.style.removeProperty(UTF8ToString(property));
    else el.style.setProperty(UTF8ToString(property), v);
  },
  // Writes left, top, width, height and shown into five doubles.
  qiongli_box__deps: ['$QiongliPage'],
  qiongli_box: function (id, out) {
    const el = QiongliPage.el(id);
    const r = el ? el.getBoundingClientRect() : null;
    const shown = !!(el && !el.hidden && el.getClientRects().length > 0);
    const base = out >> 3;
    HEAPF64[base] = r ? r.left : 0;
    HEAPF64[base + 1] = r ? r.top : 0;
    HEAPF64[base + 2] = r ? r.width : 0;
    HEAPF64[base + 3] = r ? r.height : 0;
    HEAPF64[base + 4] = shown ? 1 : 0;
  },
  // Tab inside the overlay: visible, enabled controls, wrapping at both ends.
  qiongli_cycle_focus: function (backward) {
    const overlay = document.getElementById('overlay');
    const all = overlay.querySelectorAll('button, input, select, textarea, summary, [tabindex]:not([tabindex="-1"])');
    const items = [];
    for (let k = 0; k < all.length; k++) {
      const el = all[k];
      if (el.disabled || el.getClientRects().length === 0) continue;
      const closed = el.closest('details:not([open])');
      if (closed && el.tagName !== 'SUMMARY') continue;
      if (closed && el.tagName === 'SUMMARY' && el.parentElement !== closed) continue;
      items.push(el);
    }
    if (!items.length) return;
    const at = items.indexOf(document.activeElement);
    const next = at < 0 ? (backward ? items.length - 1 : 0) : (at + (backward ? items.length - 1 : 1)) % items.length;
    items[next].focus();
  },
  qiongli_field_value__deps: ['$QiongliPage'],
  qiongli_field_value: function (id) {
    const el = QiongliPage.el(id);
    return QiongliPage.newText(el && 'value' in el ? el.value : '');
  },
  qiongli_download__deps: ['$QiongliPage'],
  qiongli_download: function (name, mime, text) {
    QiongliPage.save(UTF8ToString(name), new Blob([UTF8ToString(text)], { type: UTF8ToString(mime) }));
  },
  // Save files: the desktop host's commands when its bridge exists, else a
  // file chooser. Answers go back with the request number.
  qiongli_host_present: function () {
    return window.qiongliHost && typeof window.qiongliHost.invoke === 'function' ? 1 : 0;
  },
  qiongli_host_invoke__deps: ['$QiongliPage'],
  qiongli_host_invoke: function (request, command, contents) {
    const name = UTF8ToString(command);
    const args = name === 'export_save' ? { contents: UTF8ToString(contents) } : {};
    const answer = function (status, text) {
      QiongliPage.enter('qiongli_host_answer', [request, status, text]);
    };
    Promise.resolve()
      .then(function () { return window.qiongliHost.invoke(name, args); })
      .then(
        function (value) {
          if (value === null || value === undefined) answer(1, '');
          else if (value === true) answer(2, '');
          else if (value === false) answer(3, '');
          else answer(4, String(value));
        },
        function (err) { answer(0, err && err.message ? err.message : String(err)); });
  },
  qiongli_choose_file__deps: ['$QiongliPage'],
  qiongli_choose_file: function (request, maxBytes) {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = 'application/json,.json';
    input.style.display = 'none';
    const done = function (tooLarge, text) {
      input.remove();
      QiongliPage.enter('qiongli_file_chosen', [request, tooLarge, text]);
    };
    input.addEventListener('change', function () {
      const file = input.files && input.files[0];
      if (!file) { input.remove(); return; }
      if (file.size > maxBytes) { done(1, ''); return; }
      file.text().then(function (text) { done(0, text); }, function () { done(0, ''); });
    });
    document.body.appendChild(input);
    input.click();
  },
  qiongli_download_canvas__deps: ['$QiongliPage'],
  qiongli_download_canvas: function (id, name) {
    const canvas = QiongliPage.el(id);
    const file = UTF8ToString(name);
    if (canvas && canvas.toBlob) canvas.toBlob(function (blob) { if (blob) QiongliPage.save(file, blob); }, 'image/png');
  },
  // The overlay's focused control pressed as a click would press it.
  qiongli_press_focused: function () {
    const overlay = document.getElementById('overlay');
    const el = document.activeElement;
    if (!el || !overlay.contains(el) || el.disabled || typeof el.click !== 'function') return 0;
    el.click();
    return 1;
  },
  qiongli_scroll_panel: function (dy) {
    const body = document.querySelector('#panel .panel-body') || document.getElementById('panel');
    if (body) body.scrollBy(0, dy);
  },
  // A short rumble where the controller and the browser have one; silence elsewhere.
  qiongli_pulse_pad: function (index, milliseconds, strength) {
    try {
      const pad = navigator.getGamepads ? navigator.getGamepads()[index] : null;
      const motor = pad && pad.vibrationActuator;
      if (motor && typeof motor.playEffect === 'function') {
        motor.playEffect('dual-rumble', { duration: milliseconds, strongMagnitude: strength, weakMagnitude: strength / 2 })
          .catch(() => {});
      }
    } catch (e) {
      // No rumble is no fault.
    }
  },
  qiongli_flash: function () {
    const el = document.getElementById('flash');
    if (!el) return;
    el.classList.remove('on');
    void el.offsetWidth;
    el.classList.add('on');
  },

  // Sound: one Web Audio context, made on the first gesture. Any failure
  // leaves the page silent; the game never hears of it.
  qiongli_audio_unlock__deps: ['$QiongliPage'],
  qiongli_audio_unlock: function () {
    try {
      if (!QiongliPage.audio) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        QiongliPage.audio = new Context();
      }
      const r = QiongliPage.audio.resume();
      if (r && r.catch) r.catch(function () {});
    } catch (e) {}
  },
  qiongli_audio_running__deps: ['$QiongliPage'],
  qiongli_audio_running: function () {
    return QiongliPage.audio && QiongliPage.audio.state === 'running' ? 1 : 0;
  },
  qiongli_audio_play__deps: ['$QiongliPage'],
  qiongli_audio_play: function (frequency, duration, waveform, level) {
    const a = QiongliPage.audio;
    try {
      const now = a.currentTime;
      const osc = a.createOscillator();
      const gain = a.createGain();
      osc.type = UTF8ToString(waveform);
      osc.frequency.setValueAtTime(frequency, now);
      osc.frequency.exponentialRampToValueAtTime(frequency * 0.55, now + duration);
      gain.gain.setValueAtTime(level, now);
      gain.gain.exponentialRampToValueAtTime(0.001, now + duration);
      osc.connect(gain);
      gain.connect(a.destination);
      osc.start(now);
      osc.stop(now + duration);
    } catch (e) {}
  },

  // The local store; a failure is reported, the game decides what it means.
  qiongli_store_get__deps: ['$QiongliPage'],
  qiongli_store_get: function (key, failed) {
    const s = QiongliPage.store();
    try {
      if (!s) throw new Error('no storage');
      return QiongliPage.newText(s.getItem(UTF8ToString(key)));
    } catch (e) {
      HEAP32[failed >> 2] = 1;
      return 0;
    }
  },
  qiongli_store_set__deps: ['$QiongliPage'],
  qiongli_store_set: function (key, value) {
    const s = QiongliPage.store();
    try {
      if (!QiongliPage.storeTakesWrites()) throw new Error('the host cannot keep this');
      s.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // The world surface and the device.
  qiongli_surface_width__deps: ['$QiongliPage'],
  qiongli_surface_width: function () {
    return QiongliPage.world().canvas.clientWidth || window.innerWidth || 0;
  },
  qiongli_surface_height__deps: ['$QiongliPage'],
  qiongli_surface_height: function () {
    return QiongliPage.world().canvas.clientHeight || window.innerHeight || 0;
  },
  qiongli_surface_ratio: function () {
    return window.devicePixelRatio || 1;
  },
  // 0 coarse pointer, 1 reduced motion, 2 device memory, 3 window width, 4 window height.
  qiongli_device_hint: function (which) {
    const media = function (q) {
      return window.matchMedia && window.matchMedia(q).matches ? 1 : 0;
    };
    switch (which) {
      case 0: return media('(pointer: coarse)');
      case 1: return media('(prefers-reduced-motion: reduce)');
      case 2: return navigator.deviceMemory || 0;
      case 3: return window.innerWidth || 0;
      default: return window.innerHeight || 0;
    }
  },
  qiongli_surface_buffer__deps: ['$QiongliPage'],
  qiongli_surface_buffer: function (w, h) {
    const c = QiongliPage.world().canvas;
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
  },
  // Pictures are asked for only after the first frame: until then they
  // would compete with the program for the network and the page's thread,
  // and the first frame is drawn behind the welcome card anyway. The
  // renderer draws again when a picture it wanted arrives.
  qiongli_load_sprite__deps: ['$QiongliPage'],
  qiongli_load_sprite: function (index, name) {
    const P = QiongliPage;
    const src = 'assets/' + UTF8ToString(name) + '.svg';
    if (P.spriteQueue) {
      P.spriteQueue.push([index, src]);
      return;
    }
    if (!P.spritesReady) {
      P.spriteQueue = [[index, src]];
      window.addEventListener('qiongli:ready', function () {
        setTimeout(function () {
          const queue = P.spriteQueue;
          P.spriteQueue = null;
          P.spritesReady = true;
          for (let k = 0; k < queue.length; k++) P.fetchSprite(queue[k][0], queue[k][1]);
        }, 0);
      }, { once: true });
      return;
    }
    P.fetchSprite(index, src);
  },
  // Without its element the page drops the picture's document at once.
  qiongli_unload_sprite__deps: ['$QiongliPage'],
  qiongli_unload_sprite: function (index) {
    const img = QiongliPage.images[index];
    if (!img) return;
    img.onload = img.onerror = null;
    img.removeAttribute('src');
    delete QiongliPage.images[index];
  },
  qiongli_measure_text__deps: ['$QiongliPage'],
  qiongli_measure_text: function (font, text) {
    const P = QiongliPage;
    if (!P.scratch) P.scratch = document.createElement('canvas').getContext('2d');
    P.scratch.font = UTF8ToString(font);
    return P.scratch.measureText(UTF8ToString(text)).width;
  },
  qiongli_surface_failures__deps: ['$QiongliPage'],
  qiongli_surface_failures: function (ptr, cap) {
    const f = QiongliPage.failed;
    const n = Math.min(cap, f.length);
    for (let k = 0; k < n; k++) HEAP32[(ptr >> 2) + k] = f[k];
    QiongliPage.failed = [];
    return n;
  },

  // Replays one frame. Opcodes match ui/draw_list.h.
  qiongli_surface_present__deps: ['$QiongliPage'],
  qiongli_surface_present: function (opsPtr, count, textsPtr, textBytes, reset) {
    const P = QiongliPage;
    const world = P.world();
    let ctx = world;
    if (reset) P.texts = [];
    if (textBytes > 0) {
      if (!P.decoder) P.decoder = new TextDecoder();
      const fresh = P.decoder.decode(HEAPU8.subarray(textsPtr, textsPtr + textBytes)).split('\0');
      fresh.pop();
      for (let k = 0; k < fresh.length; k++) P.texts.push(fresh[k]);
    }
    const T = P.texts;
    const S = P.surfaces;
    const o = HEAPF32.subarray(opsPtr >> 2, (opsPtr >> 2) + count);
    const picture = function (k) {
      const img = P.images[k];
      return img && img.complete && img.naturalWidth > 0 ? img : null;
    };
    let i = 0;
    while (i < count) {
      switch (o[i++]) {
        case 1: ctx.save(); break;
        case 2: ctx.restore(); break;
        case 3: ctx.setTransform(o[i], o[i + 1], o[i + 2], o[i + 3], o[i + 4], o[i + 5]); i += 6; break;
        case 4: ctx.fillStyle = T[o[i++]]; break;
        case 5: ctx.strokeStyle = T[o[i++]]; break;
        case 6: ctx.lineWidth = o[i++]; break;
        case 7: ctx.beginPath(); break;
        case 8: ctx.moveTo(o[i], o[i + 1]); i += 2; break;
        case 9: ctx.lineTo(o[i], o[i + 1]); i += 2; break;
        case 10: ctx.quadraticCurveTo(o[i], o[i + 1], o[i + 2], o[i + 3]); i += 4; break;
        case 11: ctx.bezierCurveTo(o[i], o[i + 1], o[i + 2], o[i + 3], o[i + 4], o[i + 5]); i += 6; break;
        case 12: ctx.arc(o[i], o[i + 1], o[i + 2], o[i + 3], o[i + 4], o[i + 5] !== 0); i += 6; break;
        case 13: ctx.ellipse(o[i], o[i + 1], o[i + 2], o[i + 3], o[i + 4], o[i + 5], o[i + 6]); i += 7; break;
        case 14: ctx.closePath(); break;
        case 15: ctx.fill(); break;
        case 16: ctx.stroke(); break;
        case 17: ctx.fillRect(o[i], o[i + 1], o[i + 2], o[i + 3]); i += 4; break;
        case 18: ctx.clearRect(o[i], o[i + 1], o[i + 2], o[i + 3]); i += 4; break;
        case 19: ctx.globalAlpha = o[i++]; break;
        case 20: ctx.font = T[o[i++]]; break;
        case 21: ctx.textAlign = T[o[i++]]; break;
        case 22: ctx.fillText(T[o[i]], o[i + 1], o[i + 2]); i += 3; break;
        case 23: ctx.strokeText(T[o[i]], o[i + 1], o[i + 2]); i += 3; break;
        case 24: ctx.clip(); break;
        case 25: { const n = o[i++]; ctx.setLineDash(Array.from(o.subarray(i, i + n))); i += n; break; }
        case 26: { const img = picture(o[i]); if (img) ctx.drawImage(img, o[i + 1], o[i + 2], o[i + 3], o[i + 4]); i += 5; break; }
        case 27: ctx.globalCompositeOperation = T[o[i++]]; break;
        case 28: ctx.textBaseline = T[o[i++]]; break;
        case 29: ctx.lineCap = T[o[i++]]; break;
        case 30: ctx.lineJoin = T[o[i++]]; break;
        case 31: ctx.rect(o[i], o[i + 1], o[i + 2], o[i + 3]); i += 4; break;
        case 32: ctx.translate(o[i], o[i + 1]); i += 2; break;
        case 33: ctx.rotate(o[i++]); break;
        case 34: ctx.scale(o[i], o[i + 1]); i += 2; break;
        case 35: {
          const g = ctx.createRadialGradient(o[i], o[i + 1], o[i + 2], o[i + 3], o[i + 4], o[i + 5]);
          const n = o[i + 6];
          i += 7;
          for (let k = 0; k < n; k++, i += 2) g.addColorStop(o[i], T[o[i + 1]]);
          ctx.fillStyle = g;
          break;
        }
        case 36: ctx.shadowBlur = o[i++]; break;
        case 37: ctx.shadowColor = T[o[i++]]; break;
        case 38: {
          const h = o[i], canvas = document.createElement('canvas');
          canvas.width = o[i + 1];
          canvas.height = o[i + 2];
          const c = canvas.getContext('2d');
          if (c) S[h] = { canvas: canvas, ctx: c };
          else if (o[i + 3] >= 0) throw new Error(T[o[i + 3]]);
          else P.failed.push(h);
          i += 4;
          break;
        }
        case 39: { const s = S[o[i]]; if (s && s.canvas.id === '') { s.canvas.width = 0; s.canvas.height = 0; } delete S[o[i++]]; break; }
        case 40: {
          // A surface that could not be made takes its drawing into a sink.
          const s = S[o[i]];
          ctx = o[i] === 0 ? world : s ? s.ctx : P.sink || (P.sink = document.createElement('canvas').getContext('2d'));
          i++;
          break;
        }
        case 41: { const s = S[o[i]]; if (s) ctx.drawImage(s.canvas, o[i + 1], o[i + 2], o[i + 3], o[i + 4]); i += 5; break; }
        case 42: {
          const s = S[o[i]], img = picture(o[i + 1]);
          try {
            if (!s || !img) throw new Error('精灵缓冲不可用');
            s.ctx.clearRect(0, 0, o[i + 2], o[i + 3]);
            s.ctx.drawImage(img, 0, 0, o[i + 2], o[i + 3]);
          } catch (e) {
            P.failed.push(o[i]);
            delete S[o[i]];
          }
          i += 4;
          break;
        }
        case 43: {
          const s = S[o[i]];
          if (s) ctx.drawImage(s.canvas, o[i + 2], o[i + 3], o[i + 4], o[i + 5]);
          else { const img = picture(o[i + 1]); if (img) ctx.drawImage(img, o[i + 2], o[i + 3], o[i + 4], o[i + 5]); }
          i += 6;
          break;
        }
        case 44: {
          const s = S[o[i]];
          if (s) ctx.drawImage(s.canvas, o[i + 1], o[i + 2], o[i + 3], o[i + 4], o[i + 5], o[i + 6], o[i + 7], o[i + 8]);
          i += 9;
          break;
        }
        case 45: {
          const el = document.getElementById(T[o[i + 1]]);
          const c = el && el.getContext ? el.getContext('2d') : null;
          if (c) S[o[i]] = { canvas: el, ctx: c };
          i += 2;
          break;
        }
        default: throw new Error('unknown draw command ' + o[i - 1]);
      }
    }
    // The benchmark's probe: reading a pixel makes the canvas draw what it was
    // given now, so its own time can be told apart from the replay's.
    const probe = window.qiongliRasterProbe;
    if (probe) {
      const t = performance.now();
      world.getImageData(0, 0, 1, 1);
      probe.push(performance.now() - t);
    }
    return P.failed.length;
  },
});
