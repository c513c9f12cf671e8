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

.PHONY: run test test-sanitize deps configure build bench fuzz clean format format-check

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

# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in their own build folder;
# the tests that embed the Mono runtime (label "mono") are left out.
test-sanitize: deps
	@cmake -S . -B $(BUILD_DIR)-sanitize -DCMAKE_BUILD_TYPE=Debug -DBRASK_SANITIZE=ON -DBRASK_BENCH=OFF > /dev/null
	@cmake --build $(BUILD_DIR)-sanitize -j $(JOBS)
	@cd $(BUILD_DIR)-sanitize && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 $(XVFB) ctest --output-on-failure -j $(JOBS) --timeout 900 -LE mono

# The benchmarks, with Godot 3 installed for the comparisons that run it as their peer. Each
# appends the rows of its summary to one table file (bench/BenchReport.h); the run ends with all
# of them as one table, the machine's load and the benchmarks that failed or outlived
# BENCH_TIMEOUT seconds.
BENCH_TIMEOUT ?= 3600
BENCH_TABLE = $(abspath $(BUILD_DIR))/bench-table.tsv

bench: build
	@bash tools/install-deps.sh --bench
	@: > $(BENCH_TABLE); load=$$(cut -d ' ' -f 1-3 /proc/loadavg); failed=""; \
	for b in $(BUILD_DIR)/bench/bench_*; do \
	  BRASK_BENCH_TABLE=$(BENCH_TABLE) timeout -k 60 $(BENCH_TIMEOUT) $(XVFB) $$b; \
	  status=$$?; [ $$status -eq 0 ] || failed="$$failed $$(basename $$b):$$status"; \
	done; \
	echo; echo "Load average (1, 5, 15 minutes): $$load at the start, $$(cut -d ' ' -f 1-3 /proc/loadavg) at the end"; \
	bash tools/bench_table.sh $(BENCH_TABLE) $$failed

# The fuzz targets of fuzz/, built with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build folder over the layer libraries compiled the same way, and run FUZZ_SECONDS each,
# seeded from the sample game's files (fuzz/seeds.sh); what they find lands in $(BUILD_DIR)-fuzz/findings.
# Not part of make test.
FUZZ_SECONDS ?= 60
FUZZ_DIR := $(BUILD_DIR)-fuzz
FUZZ_TARGETS := json_file json_numbers scene prefab object board node_layout config global_variables tags \
  colour_file imgui_ini image_bytes dds_file bkm_model audio video

fuzz:
	@bash tools/install-deps.sh --fuzz
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBRASK_FUZZ=ON -DBRASK_TESTS=OFF -DBRASK_BENCH=OFF > /dev/null
	@cmake --build $(FUZZ_DIR) --target fuzz_targets -j $(JOBS)
	@bash fuzz/seeds.sh $(FUZZ_DIR)/seeds
	@mkdir -p $(FUZZ_DIR)/findings
	@# Absolute paths: the targets that read a game folder work in one of their own.
	@for name in $(FUZZ_TARGETS); do \
	  dir=$(abspath $(FUZZ_DIR)); mkdir -p $$dir/corpus/$$name; echo "fuzz_$$name: $(FUZZ_SECONDS) s"; \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/fuzz/ubsan.supp \
	  $$dir/fuzz_$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=$$dir/findings/$$name- $$dir/corpus/$$name $$dir/seeds/$$name || exit 1; \
	done

# Sources under version control, formatted by .clang-format.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	@clang-format -i $(FORMAT_FILES)

format-check: deps
	@clang-format --dry-run --Werror $(FORMAT_FILES) || { echo "Unformatted files: run make format"; exit 1; }

clean:
	@rm -rf $(BUILD_DIR)
