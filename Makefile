# A thin wrapper over CMake and CTest: `make test` takes a fresh Debian 12 machine to green.
BUILD_DIR ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo

# Debian packages the build and the tests need.
PACKAGES := g++ make cmake pkg-config googletest libgtest-dev qt6-base-dev libchm-dev fp-utils xvfb xdotool

.PHONY: all deps build test run clean

all: build

deps:
	@scripts/install-deps.sh $(PACKAGES)

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# Starts the window; `make run FILE=notes.txt` converts that file at once.
run: build
	$(BUILD_DIR)/bin/pelmox $(if $(FILE),"$(FILE)")

clean:
	rm -rf $(BUILD_DIR)
