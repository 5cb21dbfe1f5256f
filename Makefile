# Two commands do everything on a fresh machine: `make play` and `make test`.
# Each installs what is missing and rebuilds only what is stale.

BUILD   := build
NATIVE  := $(BUILD)/native
WASM    := $(BUILD)/wasm
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
export NODE_PATH := /usr/share/nodejs

.PHONY: all deps web native play test serve bench bench-web fuzz clean

all: native

deps:
	@tools/setup.sh

web: deps
	@test -f $(WASM)/CMakeCache.txt || emcmake cmake -S . -B $(WASM) -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(WASM) -j $(JOBS) --target stage-web

native: web
	@test -f $(NATIVE)/CMakeCache.txt || cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(NATIVE) -j $(JOBS)

play: native
	$(BUILD)/bin/qiongli-desktop

test: native
	@cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

serve: web
	@node tools/serve.mjs $(BUILD)/web

# The native benchmarks, then the step, save, load and frame-list benchmarks
# built to WebAssembly and run under Node, each beside its native time.
bench: native
	@cmake --build $(WASM) -j $(JOBS) --target qiongli-bench-wasm
	@node tools/bench.mjs $(BUILD)/bin/qiongli-bench $(WASM)/bench/qiongli-bench-wasm.js

# A scripted 30 s walk in headless Chromium, reporting frame figures.
bench-web: web
	@node tests/browser/bench/walk.mjs && node tests/browser/bench/startup.mjs

# Fuzzing the save reader (not part of `make test`): first reading (accept or
# refuse), then the round trip, FUZZ_SECONDS each. FUZZ_TARGETS picks fewer.
# Each target keeps what it found in build/fuzz/corpus-NAME; the seeds are the
# corpus and the saves of older releases.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= parse roundtrip
fuzz: deps
	@tools/setup.sh fuzz
	@test -f $(BUILD)/fuzz/CMakeCache.txt || CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIONGLI_FUZZ=ON -DQIONGLI_OUT=$(CURDIR)/$(BUILD)/fuzz/out
	@cmake --build $(BUILD)/fuzz -j $(JOBS) $(foreach t,$(FUZZ_TARGETS),--target qiongli-$(t)-fuzz)
	@set -e; for t in $(FUZZ_TARGETS); do \
		mkdir -p $(BUILD)/fuzz/corpus-$$t $(BUILD)/fuzz/findings-$$t; \
		echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
		$(BUILD)/fuzz/out/bin/qiongli-$$t-fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=400000 \
			-rss_limit_mb=4096 -artifact_prefix=$(BUILD)/fuzz/findings-$$t/ \
			$(BUILD)/fuzz/corpus-$$t tests/fixtures/corpus tests/fixtures/saves; \
	done

clean:
	rm -rf $(BUILD)
