# BraskEngine: `make run` builds and runs the sample game, `make test` builds and runs every test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SAMPLE_DIR := SampleGame
XVFB := xvfb-run -a -s "-screen 0 1920x1080x24"

# ccache hits across clone folders only with these two set.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export LANG := C.UTF-8

.PHONY: run test test-sanitize deps configure build bench clean format format-check

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@cd $(SAMPLE_DIR) && if [ -n "$$DISPLAY" ]; then ../$(BUILD_DIR)/bin/BraskEngine; \
	  else $(XVFB) ../$(BUILD_DIR)/bin/BraskEngine; fi

test: build
	@cd $(BUILD_DIR) && SDL_AUDIODRIVER=dummy $(XVFB) ctest --output-on-failure -j $(JOBS) --timeout 600

# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in their own build folder.
test-sanitize: deps
	@cmake -S . -B $(BUILD_DIR)-sanitize -DCMAKE_BUILD_TYPE=Debug -DBRASK_SANITIZE=ON -DBRASK_BENCH=OFF > /dev/null
	@cmake --build $(BUILD_DIR)-sanitize -j $(JOBS)
	@cd $(BUILD_DIR)-sanitize && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 $(XVFB) ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do $(XVFB) $$b; done

# Sources under version control, formatted by .clang-format.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	@clang-format -i $(FORMAT_FILES)

format-check: deps
	@clang-format --dry-run --Werror $(FORMAT_FILES) || { echo "Unformatted files: run make format"; exit 1; }

clean:
	@rm -rf $(BUILD_DIR)
