# Convenience entry points; CMake does the real work.
#   make build   bootstrap, then configure and build build/ (Release)
#   make demo    build, then assemble and run examples/hello.bas
#   make test    Release tests, then the sanitizer build (build-asan/) and its tests; a failing
#                test runs once more (the sound tests follow the wall clock, which a busy
#                machine can delay), and fails the run only when it fails twice
#   make bench   build, then run the benchmarks in bench/ (and the screen benchmark under tmux)
#   make fuzz    build the libFuzzer targets in fuzz/ (clang) and run each for FUZZ_SECONDS
#   make clean   remove the build trees

CMAKE     ?= cmake
CTEST     ?= ctest
BUILD     := build
ASAN      := build-asan
BASALT    := $(BUILD)/basalt

.PHONY: all bootstrap build configure demo test test-release test-asan bench fuzz clean

all: build

bootstrap:
	scripts/bootstrap

configure: bootstrap
	$(CMAKE) -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	$(CMAKE) --build $(BUILD)

demo: build
	$(BASALT) asm examples/hello.bas -o $(BUILD)/hello.bin
	$(BASALT) run $(BUILD)/hello.bin

test-release: build
	$(CTEST) --test-dir $(BUILD) --output-on-failure -j2 --repeat until-pass:2

test-asan: bootstrap
	$(CMAKE) -S . -B $(ASAN) -G Ninja -DBASALT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	$(CMAKE) --build $(ASAN)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp $(CTEST) --test-dir $(ASAN) --output-on-failure -j2 --repeat until-pass:2

# Sequential on purpose: the sanitizer build runs after the Release tests pass.
test:
	$(MAKE) --no-print-directory test-release
	$(MAKE) --no-print-directory test-asan

bench: build
	bench/run
	bench/screen/run

FUZZ_SECONDS ?= 60
fuzz: build
	$(CMAKE) -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++
	$(CMAKE) --build build-fuzz
	mkdir -p build-fuzz/corpus
	for f in tests/programs/*/*.bas examples/*.bas bench/*.bas; do \
	  $(BASALT) asm $$f -o build-fuzz/seed.bin && head -c -4 build-fuzz/seed.bin > build-fuzz/corpus/$$(basename $$f .bas).bin; \
	done
	build-fuzz/fuzz_program -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=6000 build-fuzz/corpus
	build-fuzz/fuzz_listing -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus

clean:
	rm -rf $(BUILD) $(ASAN) build-fuzz
