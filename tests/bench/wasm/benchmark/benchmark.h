// The few pieces of Google Benchmark the bench sources use, for the
// WebAssembly build, where the library is not at hand. The same sources
// compile against either; the runner (harness.cpp) prints the same JSON as
// the library's --benchmark_format=json, so one script compares the two.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {

namespace internal {
// The CPU time Node's process has used, in seconds: on a busy machine it
// compares with the library's cpu_time where wall time does not.
double ProcessSeconds();
}  // namespace internal

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

class State {
 public:
  State(std::int64_t iterations, std::vector<std::int64_t> args)
      : iterations_(iterations), args_(std::move(args)) {}

  struct Iterator {
    State* state;
    std::int64_t left;
    bool operator!=(const Iterator& end) const {
      if (left > 0) return true;
      state->stop();
      return false;
    }
    void operator++() { --left; }
    int operator*() const { return 0; }
  };
  Iterator begin() {
    start_ = std::chrono::steady_clock::now();
    cpuStart_ = internal::ProcessSeconds();
    return {this, iterations_};
  }
  Iterator end() { return {this, 0}; }

  std::int64_t range(std::size_t i = 0) const { return args_.at(i); }
  std::int64_t iterations() const { return iterations_; }
  void PauseTiming() {
    paused_ = std::chrono::steady_clock::now();
    cpuPaused_ = internal::ProcessSeconds();
  }
  void ResumeTiming() {
    start_ += std::chrono::steady_clock::now() - paused_;
    cpuStart_ += internal::ProcessSeconds() - cpuPaused_;
  }

  std::map<std::string, double> counters;
  double seconds() const { return std::chrono::duration<double>(stop_ - start_).count(); }
  double cpuSeconds() const { return cpuStop_ - cpuStart_; }

 private:
  void stop() {
    stop_ = std::chrono::steady_clock::now();
    cpuStop_ = internal::ProcessSeconds();
  }
  std::int64_t iterations_;
  std::vector<std::int64_t> args_;
  std::chrono::steady_clock::time_point start_, stop_, paused_;
  double cpuStart_ = 0, cpuStop_ = 0, cpuPaused_ = 0;
};

class Benchmark {
 public:
  Benchmark(std::string name, void (*fn)(State&)) : name_(std::move(name)), fn_(fn) {}
  Benchmark* Unit(TimeUnit unit) {
    unit_ = unit;
    return this;
  }
  Benchmark* Arg(std::int64_t a) {
    args_.push_back({a});
    return this;
  }

  const std::string& name() const { return name_; }
  void (*function() const)(State&) { return fn_; }
  TimeUnit unit() const { return unit_; }
  const std::vector<std::vector<std::int64_t>>& args() const { return args_; }

 private:
  std::string name_;
  void (*fn_)(State&);
  TimeUnit unit_ = kNanosecond;
  std::vector<std::vector<std::int64_t>> args_;
};

Benchmark* RegisterBenchmark(const char* name, void (*fn)(State&));

// Keeps a value the optimiser would otherwise drop: its address escapes.
namespace internal {
void UseAddress(const void*);
}
template <class T>
inline void DoNotOptimize(T&& value) {
  internal::UseAddress(&value);
}
inline void ClobberMemory() { internal::UseAddress(nullptr); }

}  // namespace benchmark

#define QIONGLI_BENCH_CONCAT2(a, b) a##b
#define QIONGLI_BENCH_CONCAT(a, b) QIONGLI_BENCH_CONCAT2(a, b)
#define BENCHMARK(fn)                                                                        \
  [[maybe_unused]] static ::benchmark::Benchmark* QIONGLI_BENCH_CONCAT(bench_, __COUNTER__) = \
      ::benchmark::RegisterBenchmark(#fn, fn)
