// The runner behind the WebAssembly bench: each benchmark grows its
// iterations until a run lasts --benchmark_min_time (0.5 s), as the library
// does, then prints a table, or with --benchmark_format=json the library's
// JSON layout (name, iterations, real_time, cpu_time, time_unit, counters).
// Its CPU time is the whole Node process's, from process.cpuUsage().

#include <benchmark/benchmark.h>

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

// The body is JavaScript and runs in Node, the host that supplies process. Node reports user and
// system time in microseconds, so 1,500,000 + 250,000 comes back as 1.75 seconds.
EM_JS(double, processCpuSeconds, (), {
  const used = process.cpuUsage();
  return (used.user + used.system) / 1e6;
});

namespace benchmark {
namespace internal {
// The pointer itself is volatile, not what it points at, so the store in UseAddress must really
// happen and the compiler cannot drop the value whose address was taken.
const void* volatile escaped;
void UseAddress(const void* p) { escaped = p; }
double ProcessSeconds() { return processCpuSeconds(); }
}  // namespace internal

namespace {

// The list is built on the first call, so a registration made during static initialisation works
// whatever order the translation units start in. The unique_ptr keeps each Benchmark at a fixed
// address while the vector grows.
std::vector<std::unique_ptr<Benchmark>>& registry() {
  static std::vector<std::unique_ptr<Benchmark>> all;
  return all;
}

struct Result {
  std::string name;
  std::int64_t iterations;
  double time, cpu;  // per iteration, in the benchmark's unit
  TimeUnit unit;
  std::map<std::string, double> counters;
};

const char* unitName(TimeUnit u) {
  switch (u) {
    case kNanosecond: return "ns";
    case kMicrosecond: return "us";
    case kMillisecond: return "ms";
    default: return "s";
  }
}
double perSecond(TimeUnit u) {
  switch (u) {
    case kNanosecond: return 1e9;
    case kMicrosecond: return 1e6;
    case kMillisecond: return 1e3;
    default: return 1;
  }
}

// Starts at one iteration and retries with a larger n on a new State until the run is long enough.
// The result comes from the last run alone, so b.function() is called several times and its setup
// is repeated.
Result run(const Benchmark& b, const std::string& name, const std::vector<std::int64_t>& args, double minTime) {
  std::int64_t n = 1;
  for (;;) {
    State st(n, args);
    b.function()(st);
    const double seconds = st.seconds();
    // The cap of a billion iterations ends the loop for a body too fast to reach minTime. A
    // minTime of 0 returns after the first run, before it can be a divisor below.
    if (seconds >= minTime || n >= 1'000'000'000) {
      const double scale = perSecond(b.unit()) / static_cast<double>(n);
      return {name, n, seconds * scale, st.cpuSeconds() * scale, b.unit(), st.counters};
    }
    // Aims 40% past the minimum: with 0.5 s wanted, a run of 0.1 s gives 0.7 / 0.1, seven times
    // the iterations. The floor of 1e-9 avoids dividing by a time of zero.
    double multiplier = minTime * 1.4 / std::max(seconds, 1e-9);
    // A run of at most a tenth of the minimum predicts poorly, so growth is held to tenfold: 0.01
    // s would ask for 70 times.
    if (seconds / minTime <= 0.1) multiplier = std::min(multiplier, 10.0);
    // Truncation could leave n where it was (1.4 times 1 is 1), so it grows by at least one.
    n = std::max(static_cast<std::int64_t>(multiplier * static_cast<double>(n)), n + 1);
  }
}

std::string jsonText(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

Benchmark* RegisterBenchmark(const char* name, void (*fn)(State&)) {
  registry().push_back(std::make_unique<Benchmark>(name, fn));
  return registry().back().get();
}

}  // namespace benchmark

int main(int argc, char** argv) {
  using namespace benchmark;
  std::string filter = ".", format = "console";
  double minTime = 0.5;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Returns the rest of argv[i] after the flag, still null-terminated as strtod needs, or null
    // when the flag does not match.
    auto value = [&](std::string_view flag) -> const char* {
      return a.substr(0, flag.size()) == flag ? argv[i] + flag.size() : nullptr;
    };
    if (const char* v = value("--benchmark_filter=")) filter = v;
    else if (const char* v = value("--benchmark_format=")) format = v;
    else if (const char* v = value("--benchmark_min_time=")) minTime = std::strtod(v, nullptr);
    else {
      std::fprintf(stderr, "unknown flag: %s\n", argv[i]);
      return 2;
    }
  }
  const std::regex wanted(filter);
  const bool json = format == "json";
  if (json) std::printf("{\n  \"context\": {\"library_build_type\": \"release\"},\n  \"benchmarks\": [");
  else std::printf("%-40s %15s %15s %12s\n", "Benchmark", "Time", "CPU", "Iterations");
  bool first = true;
  for (const auto& b : registry()) {
    std::vector<std::vector<std::int64_t>> sets = b->args();
    // A benchmark without arguments still runs once, with an empty list.
    if (sets.empty()) sets.push_back({});
    for (const auto& args : sets) {
      std::string name = b->name();
      // The filter sees the full name, such as Name/8/64 for the arguments 8 and 64.
      for (std::int64_t a : args) name += "/" + std::to_string(a);
      if (!std::regex_search(name, wanted)) continue;
      const Result r = run(*b, name, args, minTime);
      if (json) {
        std::printf("%s\n    {\"name\": %s, \"run_name\": %s, \"run_type\": \"iteration\", \"iterations\": %lld, "
                    "\"real_time\": %.6g, \"cpu_time\": %.6g, \"time_unit\": \"%s\"",
                    first ? "" : ",", jsonText(r.name).c_str(), jsonText(r.name).c_str(),
                    static_cast<long long>(r.iterations), r.time, r.cpu, unitName(r.unit));
        for (const auto& [k, v] : r.counters) std::printf(", %s: %.17g", jsonText(k).c_str(), v);
        std::printf("}");
      } else {
        std::printf("%-40s %12.3f %-2s %12.3f %-2s %12lld", r.name.c_str(), r.time, unitName(r.unit), r.cpu,
                    unitName(r.unit), static_cast<long long>(r.iterations));
        for (const auto& [k, v] : r.counters) std::printf(" %s=%g", k.c_str(), v);
        std::printf("\n");
      }
      std::fflush(stdout);
      // Set only after an entry is printed, so benchmarks the filter skips leave no stray comma.
      first = false;
    }
  }
  if (json) std::printf("\n  ]\n}\n");
  return 0;
}
