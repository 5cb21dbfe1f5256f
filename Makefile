# Two commands do everything on a fresh machine: `make play` and `make test`.
# Each installs what is missing and rebuilds only what is stale.

BUILD   := build
NATIVE  := $(BUILD)/native
WASM    := $(BUILD)/wasm
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
export NODE_PATH := /usr/share/nodejs

.PHONY: all deps web native play test serve bench fuzz clean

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

bench: native
	@$(BUILD)/bin/qiongli-bench

clean:
	rm -rf $(BUILD)
