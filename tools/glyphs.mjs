// The characters the interface shows, read from the sources: the string
// literals of the game's C++ (comments skipped), the HTML pages, the
// JavaScript glue and the style sheets. Used by the symbol-font build and by
// its test; reads files only, never writes.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

// Folders whose texts reach the player: names, reasons and messages come from
// the rules as well as from the interface.
const CODE_DIRS = ['ui', 'core', 'life', 'realms', 'persist', 'game'];
const PAGES = ['assets/index.html', 'assets/privacy.html'];
const GLUE_DIR = 'web';
const STYLE_DIR = 'assets/styles'; // generated content, such as disclosure marks

// Glyphs that no text holds yet but the interface will: the controller buttons
// and the pad's directions.
export const PLANNED = [
  ...range(0x24b6, 0x24cf), // Ⓐ … Ⓩ
  '◀', '▶', '▲', '▼', '☰', '⊕', '⧉',
];

function range(from, to) {
  const out = [];
  for (let c = from; c <= to; c++) out.push(String.fromCodePoint(c));
  return out;
}

// Ideographs, CJK punctuation and full-width forms: the Chinese text, which the
// page's CJK font carries. Everything else beyond ASCII is a symbol.
export function isCjk(ch) {
  const c = ch.codePointAt(0);
  return (c >= 0x2e80 && c <= 0x2fdf) || (c >= 0x3000 && c <= 0x303f) || (c >= 0x3400 && c <= 0x4dbf) ||
    (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
    (c >= 0xff00 && c <= 0xffef) || c >= 0x20000;
}

// Source text with the comments of a C-like language removed; string and
// character literals are kept whole, so a "//" inside one stays.
export function withoutComments(text) {
  let out = '';
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    const next = text[i + 1];
    if (c === '/' && next === '/') {
      while (i < text.length && text[i] !== '\n') i++;
    } else if (c === '/' && next === '*') {
      const end = text.indexOf('*/', i + 2);
      i = end < 0 ? text.length : end + 2;
    } else if (c === '"' || c === '`' || (c === "'" && !/[0-9A-Za-z_]/.test(text[i - 1] || ''))) {
      // A quote after a digit or letter is a C++ digit separator (2'000), not a literal.
      let j = i + 1;
      while (j < text.length && text[j] !== c && text[j] !== '\n') j += text[j] === '\\' ? 2 : 1;
      out += text.slice(i, j + 1);
      i = j + 1;
    } else {
      out += c;
      i++;
    }
  }
  return out;
}

function walk(dir, exts) {
  if (!fs.existsSync(dir)) return [];
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...walk(p, exts));
    else if (exts.includes(path.extname(entry.name))) out.push(p);
  }
  return out.sort();
}

// Every file whose text the interface can show, relative to the source root.
export function textFiles(root) {
  const rel = (p) => path.relative(root, p);
  return [
    ...CODE_DIRS.flatMap((d) => walk(path.join(root, d), ['.cpp', '.h'])).map(rel),
    ...PAGES.filter((p) => fs.existsSync(path.join(root, p))),
    ...walk(path.join(root, GLUE_DIR), ['.js']).map(rel),
    ...walk(path.join(root, STYLE_DIR), ['.css']).map(rel),
  ];
}

// Map from each character beyond ASCII to the files that show it.
export function interfaceCharacters(root) {
  const found = new Map();
  for (const file of textFiles(root)) {
    let text = fs.readFileSync(path.join(root, file), 'utf8');
    text = file.endsWith('.html') ? text.replace(/<!--[\s\S]*?-->/g, '') : withoutComments(text);
    for (const ch of text) {
      if (ch.codePointAt(0) < 0x80) continue;
      if (!found.has(ch)) found.set(ch, new Set());
      found.get(ch).add(file);
    }
  }
  return found;
}

// The symbols the page's symbol font must carry: those the texts show and the
// planned ones, in code point order.
export function interfaceSymbols(root) {
  const set = new Set([...interfaceCharacters(root).keys()].filter((ch) => !isCjk(ch)));
  for (const ch of PLANNED) set.add(ch);
  return [...set].sort((a, b) => a.codePointAt(0) - b.codePointAt(0));
}

// The code points a font file maps, as fontconfig reads them.
export function fontCharset(file) {
  const text = execFileSync('fc-query', ['-f', '%{charset}\n', file], { encoding: 'utf8' }).split('\n')[0];
  return parseCharset(text);
}

// The code points of the installed faces of one family (none when it is absent).
export function familyCharset(family) {
  const text = execFileSync('fc-list', ['-f', '%{family}\t%{charset}\n', family], { encoding: 'utf8' });
  const set = new Set();
  for (const line of text.split('\n')) {
    const [names, charset] = line.split('\t');
    if (!charset || !names.split(',').includes(family)) continue;
    for (const c of parseCharset(charset)) set.add(c);
  }
  return set;
}

function parseCharset(text) {
  const set = new Set();
  for (const part of text.trim().split(/\s+/)) {
    if (!part) continue;
    const [a, b] = part.split('-').map((h) => parseInt(h, 16));
    for (let c = a; c <= (b ?? a); c++) set.add(c);
  }
  return set;
}
