// `make bench`: the native benchmarks as the library prints them, then the
// step, save, load and frame-list benchmarks compiled to WebAssembly under
// Node, each beside its native time, with the ratio (the page aims at 1.5x or
// less).
// Usage: node tools/bench.mjs NATIVE_BENCH WASM_BENCH_JS [--benchmark_filter=...]
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

const [nativeBench, wasmBench, ...rest] = process.argv.slice(2);
const out = join(dirname(wasmBench), 'native.json');
mkdirSync(dirname(out), { recursive: true });

function check(run, what) {
  if (run.error) throw run.error;
  if (run.status !== 0) {
    console.error(`${what} failed (${run.status})`);
    process.exit(run.status || 1);
  }
}

const native = spawnSync(nativeBench, [`--benchmark_out=${out}`, '--benchmark_out_format=json', ...rest], {
  stdio: 'inherit',
});
check(native, 'the native bench');

console.log('\nWebAssembly under Node ...');
const wasm = spawnSync(process.execPath, [wasmBench, '--benchmark_format=json', ...rest], {
  encoding: 'utf8',
  stdio: ['ignore', 'pipe', 'inherit'],
  maxBuffer: 1 << 24,
});
check(wasm, 'the WebAssembly bench');

const perUnit = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
// CPU time on both sides: the machine may be shared, and a busy neighbour
// stretches wall time, not the time the benchmark itself ran.
const ms = (b) => b.cpu_time * perUnit[b.time_unit];
const nativeRuns = new Map(
  JSON.parse(readFileSync(out, 'utf8'))
    .benchmarks.filter((b) => b.run_type === 'iteration')
    .map((b) => [b.name, b]),
);
const shown = (v) => (v >= 1 ? `${v.toFixed(2)} ms` : `${(v * 1000).toFixed(1)} us`);

const rows = [['Benchmark (CPU time)', 'WebAssembly', 'native', 'ratio']];
for (const b of JSON.parse(wasm.stdout).benchmarks) {
  const n = nativeRuns.get(b.name);
  if (!n) continue;
  const ratio = ms(b) / ms(n);
  rows.push([b.name, shown(ms(b)), shown(ms(n)), `${ratio.toFixed(2)}x${ratio > 1.5 ? '  over 1.5x' : ''}`]);
}
const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
for (const [i, r] of rows.entries()) {
  console.log(r.map((c, j) => (j === 0 || j === 3 ? c.padEnd(widths[j]) : c.padStart(widths[j]))).join('  '));
  if (i === 0) console.log('-'.repeat(widths.reduce((a, w) => a + w + 2, -2)));
}
