# A thin wrapper over CMake and CTest: `make test` takes a fresh Debian 12 machine to green.
BUILD_DIR ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo

# Debian packages the build and the tests need.
PACKAGES := g++ make cmake googletest libgtest-dev qt6-base-dev libchm-dev fp-utils xvfb xdotool \
	pkg-config libticonv-dev libtifiles-dev

.PHONY: all deps build test test-asan fuzz bench run clean

all: build

deps:
	@scripts/install-deps.sh $(PACKAGES)

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD_DIR)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMOX_SANITIZE=ON
	cmake --build $(BUILD_DIR)-asan -j$(JOBS)
	cd $(BUILD_DIR)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j$(JOBS)

# Fuzzes the converter for FUZZ_SECONDS. What it learns stays in build-fuzz/corpus; a crash
# lands in fuzz/crashes/, where the test suite replays it from then on. libFuzzer comes in
# clang's runtime, packaged per clang version (libclang-rt-N-dev): the one that matches the
# clang this Debian installs is taken.
FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/install-deps.sh clang
	scripts/install-deps.sh libclang-rt-$$(clang++ --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p')-dev
	cmake -S . -B $(BUILD_DIR)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DPELMOX_FUZZ=ON -DPELMOX_BUILD_UI=OFF -DPELMOX_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR)-fuzz -j$(JOBS) --target conversion_fuzzer
	mkdir -p $(BUILD_DIR)-fuzz/corpus
	$(BUILD_DIR)-fuzz/fuzz/conversion_fuzzer -max_total_time=$(FUZZ_SECONDS) \
		-max_len=140000 -artifact_prefix=fuzz/crashes/ $(BUILD_DIR)-fuzz/corpus fuzz/corpus

# Benchmarks, each printed as a ratio against its floor. Built optimised, in a tree of their own.
bench: deps
	scripts/install-deps.sh libbenchmark-dev libxcb1-dev
	cmake -S . -B $(BUILD_DIR)-bench -DCMAKE_BUILD_TYPE=Release -DPELMOX_BUILD_BENCH=ON \
		-DPELMOX_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR)-bench -j$(JOBS) --target pelmox_bench
	$(BUILD_DIR)-bench/bench/pelmox_bench

# Starts the window; `make run FILE=notes.txt` converts that file at once.
run: build
	$(BUILD_DIR)/bin/pelmox $(if $(FILE),"$(FILE)")

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-asan $(BUILD_DIR)-fuzz $(BUILD_DIR)-bench
