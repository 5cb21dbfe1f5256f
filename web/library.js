// The page's half of the game's imports: page events and the draw-list player.
// Kept small on purpose; the game decides everything, this only carries it out.

mergeInto(LibraryManager.library, {
  $QiongliPage: {
    canvas: null,
    ctx: null,
    texts: [],
    decoder: null,
    world: function () {
      if (!QiongliPage.ctx) {
        QiongliPage.canvas = document.getElementById('world');
        QiongliPage.ctx = QiongliPage.canvas.getContext('2d');
        if (!QiongliPage.ctx) throw new Error('设备无法创建游戏画布');
      }
      return QiongliPage.ctx;
    },
  },

  qiongli_dispatch_event__deps: ['$QiongliPage'],
  qiongli_dispatch_event: function (name) {
    window.dispatchEvent(new Event(UTF8ToString(name)));
  },

  qiongli_surface_width__deps: ['$QiongliPage'],
  qiongli_surface_width: function () {
    QiongliPage.world();
    return QiongliPage.canvas.clientWidth || window.innerWidth || 0;
  },
  qiongli_surface_height__deps: ['$QiongliPage'],
  qiongli_surface_height: function () {
    QiongliPage.world();
    return QiongliPage.canvas.clientHeight || window.innerHeight || 0;
  },
  qiongli_surface_ratio: function () {
    return window.devicePixelRatio || 1;
  },
  qiongli_surface_buffer__deps: ['$QiongliPage'],
  qiongli_surface_buffer: function (w, h) {
    const c = QiongliPage.world().canvas;
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
  },

  // Replays one frame. Opcodes match ui/draw_list.h.
  qiongli_surface_present__deps: ['$QiongliPage'],
  qiongli_surface_present: function (opsPtr, count, textsPtr, textBytes) {
    const P = QiongliPage;
    const ctx = P.world();
    if (textBytes > 0) {
      if (!P.decoder) P.decoder = new TextDecoder();
      const fresh = P.decoder.decode(HEAPU8.subarray(textsPtr, textsPtr + textBytes)).split('\0');
      fresh.pop();
      for (const t of fresh) P.texts.push(t);
    }
    const T = P.texts;
    const o = HEAPF32.subarray(opsPtr >> 2, (opsPtr >> 2) + count);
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
        case 26: i += 5; break;  // images arrive with the sprite cache
        case 27: ctx.globalCompositeOperation = T[o[i++]]; break;
        case 28: ctx.textBaseline = T[o[i++]]; break;
        case 29: ctx.lineCap = T[o[i++]]; break;
        case 30: ctx.lineJoin = T[o[i++]]; break;
        case 31: ctx.rect(o[i], o[i + 1], o[i + 2], o[i + 3]); i += 4; break;
        default: throw new Error('unknown draw command ' + o[i - 1]);
      }
    }
  },
});
