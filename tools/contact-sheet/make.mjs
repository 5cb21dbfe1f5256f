// Writes build/contact-sheet/index.html: every sprite in assets/ at the two
// sizes the game uses most (86 and 40 px tall) on each terrain it stands on,
// so the whole set can be reviewed side by side.
// Usage: node tools/contact-sheet/make.mjs   (Node 20, no packages)
import { readFileSync, readdirSync, mkdirSync, writeFileSync, existsSync, statSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const assets = join(root, "assets");
const outDir = join(root, "build", "contact-sheet");

const TERRAINS = [
  ["#929575", "land"],
  ["#6a8067", "grass"],
  ["#ac9c79", "earth"],
  ["#4e7762", "forest"],
];
const SIZES = [86, 40];

// The table the renderer uses, when present: flags what it lists but assets/ lacks.
function readTable() {
  const src = join(root, "ui", "sprite_list.cpp");
  const rows = new Map();
  if (!existsSync(src)) return rows;
  const re = /\{\s*"([^"]+)",\s*(\d+),\s*(\d+),\s*(true|false)\s*\}/g;
  for (const m of readFileSync(src, "utf8").matchAll(re)) {
    rows.set(m[1], { w: +m[2], h: +m[3], preloaded: m[4] === "true" });
  }
  return rows;
}

function viewBox(text) {
  const m = /<svg\b[^>]*\bviewBox="\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*"/.exec(text);
  return m ? { w: +m[1], h: +m[2] } : null;
}

const esc = (s) => String(s).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);

const table = readTable();
const files = readdirSync(assets).filter((f) => f.endsWith(".svg")).map((f) => f.slice(0, -4));
const names = [...new Set([...files, ...table.keys()])].sort((a, b) => a.localeCompare(b, "en"));

let totalBytes = 0;
const cards = names.map((name) => {
  const file = join(assets, name + ".svg");
  const row = table.get(name);
  const notes = [];
  if (!existsSync(file)) {
    notes.push("missing file");
    return `<figure class="card bad"><figcaption><b>${esc(name)}</b> <span>${notes.join(", ")}</span></figcaption></figure>`;
  }
  const text = readFileSync(file, "utf8");
  const bytes = statSync(file).size;
  totalBytes += bytes;
  const box = viewBox(text);
  if (!box) notes.push("no viewBox");
  if (!row && table.size) notes.push("not in table");
  if (row && box && (row.w !== box.w || row.h !== box.h)) notes.push(`table says ${row.w}×${row.h}`);
  if (bytes > 8192) notes.push("over 8 KB");
  // The game draws every sprite into a 4:5 box; square pictures get squeezed sideways.
  const squeeze = box ? (0.8 * box.h) / box.w : 1;
  const cells = TERRAINS.map(([bg, label]) => {
    const imgs = SIZES.map((h) => {
      const w = box ? (h * box.w) / box.h : h * 0.8;
      return `<div class="slot" style="width:${(0.8 * h).toFixed(1)}px;height:${h}px">` +
        `<img src="../../assets/${esc(name)}.svg" alt="" ` +
        `style="width:${w.toFixed(1)}px;height:${h}px;transform:translateX(-50%) scaleX(${squeeze.toFixed(3)})"></div>`;
    }).join("");
    return `<div class="terrain" style="background:${bg}" title="${label}">${imgs}</div>`;
  }).join("");
  const meta = [box ? `${box.w}×${box.h}` : "?", `${(bytes / 1024).toFixed(1)} KB`];
  if (row && !row.preloaded) meta.push("panel");
  return `<figure class="card${notes.length ? " bad" : ""}">${cells}` +
    `<figcaption><b>${esc(name)}</b> <span>${meta.join(" · ")}</span>` +
    (notes.length ? ` <em>${esc(notes.join(", "))}</em>` : "") + `</figcaption></figure>`;
});

const html = `<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>穹砾 · 精灵总览</title>
<style>
  body { margin: 0; padding: 8px; background: #20362f; color: #e4e1c9; font: 12px/1.3 system-ui, sans-serif; }
  h1 { font-size: 16px; margin: 0 0 6px; color: #ead29e; }
  h1 span { font-weight: normal; color: #b9d8cd; margin-left: 12px; }
  .grid { display: flex; flex-wrap: wrap; gap: 4px; }
  .card { margin: 0; padding: 2px; background: #2b463d; border-radius: 4px; display: grid; grid-template-columns: repeat(4, auto); column-gap: 2px; }
  .card.bad { outline: 2px solid #c8553d; }
  .card > .terrain { display: flex; align-items: flex-end; gap: 2px; padding: 0 3px; }
  .slot { position: relative; overflow: visible; }
  .slot img { position: absolute; left: 50%; bottom: 0; transform-origin: 50% 100%; }
  /* ticks at nine tenths of the height: where the game puts the object's position */
  .slot::before, .slot::after { content: ""; position: absolute; top: 90%; width: 3px; height: 1px; background: #20362f; opacity: 0.7; }
  .slot::before { left: -3px; } .slot::after { right: -3px; }
  figcaption { grid-column: 1 / -1; padding: 0 2px; font-size: 11px; line-height: 13px; white-space: nowrap; }
  figcaption span { color: #b9d8cd; }
  figcaption em { color: #f0a08a; font-style: normal; }
</style>
</head>
<body>
<h1>穹砾 · 精灵总览<span>${files.length} 个 SVG · ${(totalBytes / 1024).toFixed(1)} KB · 地表 ${TERRAINS.map((t) => t[0]).join(" ")} · 86 px / 40 px</span></h1>
<div class="grid">
${cards.join("\n")}
</div>
</body>
</html>
`;

mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, "index.html"), html);
console.log(`contact sheet: ${files.length} sprites -> ${join(outDir, "index.html")}`);
