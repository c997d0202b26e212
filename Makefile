# The two commands that set up a fresh machine: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
SCENE ?= TestLevel

.PHONY: deps configure build play test bench format clean

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@$(BUILD)/hushfall --scene $(SCENE)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/bench/hf_bench

format:
	@clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	@rm -rf $(BUILD)
