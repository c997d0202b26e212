# The two commands that set up a fresh machine: `make play` and `make test`.
# `make demo` plays a shipped scene's walk in the window (under Xvfb without a display) and
# saves screenshots in build/demo; `make install PREFIX=...` and `make package` (a .deb).
BUILD ?= build
JOBS ?= $(shell nproc)
SCENE ?= Menu
DEMO_SCENE ?=
PREFIX ?= /usr/local

ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600

.PHONY: deps configure build play demo install package test test-asan bench fuzz format clean \
	web web-serve test-web bench-web assets

BUILD_WEB ?= build-web
WEB_PORT ?= 8080

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Opens the window on SCENE (the main menu unless told otherwise).
play: build
	@$(BUILD)/hushfall --scene $(SCENE)

# Makes the sounds, pictures and models again from their recipes under assets/ (installs
# sox, espeak-ng and Blender); the results live in content/ and are committed.
assets:
	@scripts/make-assets

demo: build
	@scripts/demo $(BUILD) $(DEMO_SCENE)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	@cd $(BUILD) && cpack -G DEB

# The web build: Debian's emscripten, the libraries built once per machine from Debian's sources
# (cached in ~/.cache/hushfall-web), the page, the game and its packed content in BUILD_WEB.
web: deps
	@BUILD_WEB=$(BUILD_WEB) scripts/web-build

# Serves BUILD_WEB on this machine's addresses (WEB_PORT) and prints them.
web-serve: web
	@node tests/web/serve.mjs $(BUILD_WEB) $(WEB_PORT)

# Every test, then every test again under AddressSanitizer and UBSan (any finding fails), then
# the web build's browser tests.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-web

# The web build in Debian's chromium, headless, in a phone's viewport (screenshots in
# BUILD_WEB/tests).
test-web: web
	@BUILD_WEB=$(BUILD_WEB) scripts/web-test

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUSHFALL_ASAN=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target hf_tests hushfall
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# libFuzzer on the scene loader and the input reader, FUZZ_SECONDS each, seeded from content/
# and from every input that once failed (fuzz/regressions, which make test replays).
fuzz: deps
	@scripts/deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DHUSHFALL_ASAN=ON -DHUSHFALL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_scene fuzz_input
	@scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The window's frame-time cases start their own Xvfb when there is no display.
# Every benchmark (the window's under a private Xvfb when there is no display), then the arena's
# table: frame times per size with its work counters beside the peer engine's.
bench: build
	@$(BUILD)/bench/hf_bench
	@$(BUILD)/bench/hf_arena
	-@$(MAKE) --no-print-directory bench-web

# The web build's figures: download size, navigation to the first frame, frame time per scene
# beside the desktop window's at the same size on llvmpipe, and the arena as WebAssembly beside
# the desktop's.
bench-web: web build
	@BUILD_WEB=$(BUILD_WEB) BUILD=$(BUILD) scripts/web-test bench

format:
	@clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
