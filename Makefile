# A thin wrapper over CMake and CTest: `make test` takes a fresh Debian 12 machine to green.
BUILD_DIR ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo

# Debian packages by purpose: building and running the programs; the tests on top of that (the
# calculator file libraries serve the tests as oracles only); building and checking the Debian
# package on top of that.
PACKAGES := g++ make cmake pkg-config qt6-base-dev libchm-dev fp-utils libmd4c-dev \
	libminizip-dev zlib1g-dev libpugixml-dev
TEST_PACKAGES := googletest libgtest-dev xvfb xdotool desktop-file-utils appstream \
	shared-mime-info man-db pkg-config libticonv-dev libtifiles-dev python3
PACKAGING_PACKAGES := dpkg-dev file lintian desktop-file-utils appstream

# make install PREFIX=... DESTDIR=...
PREFIX ?= /usr/local

.PHONY: all deps test-deps package-deps build test test-asan fuzz-setup fuzz fuzz-roundtrip fuzz-variable-file bench run install package \
	clean

all: build

deps:
	@scripts/install-deps.sh $(PACKAGES)

test-deps: deps
	@scripts/install-deps.sh $(TEST_PACKAGES)

package-deps: deps
	@scripts/install-deps.sh $(PACKAGING_PACKAGES)

# The programs and the help, without the tests (which `make test` adds to the same tree).
build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPELMOX_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: test-deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPELMOX_BUILD_TESTS=ON
	cmake --build $(BUILD_DIR) -j$(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: test-deps
	cmake -S . -B $(BUILD_DIR)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMOX_SANITIZE=ON
	cmake --build $(BUILD_DIR)-asan -j$(JOBS)
	cd $(BUILD_DIR)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j$(JOBS)

# Everything, the window and its Qt tests included, cross-built for 64-bit Windows with MinGW-w64
# against a Qt for Windows that scripts/qt-mingw.sh builds once from Debian's source (the better
# part of an hour) and then keeps in /var/cache/pelmox; the tests run under Wine in a prefix of
# their own, the Windows and Linux pelmox-cli are compared byte for byte, and pelmox.exe runs
# under Wine on a virtual X server. Liberation Mono stands in for Courier New there.
WINDOWS_PACKAGES := g++ make cmake googletest g++-mingw-w64-x86-64-posix \
	gcc-mingw-w64-x86-64-posix wine64 wine fp-utils xvfb xdotool fonts-liberation zip nsis \
	dpkg-dev libmd4c-dev libminizip-dev zlib1g-dev libpugixml-dev
.PHONY: test-windows package-windows
test-windows:
	@scripts/install-deps.sh $(WINDOWS_PACKAGES)
	scripts/test-windows.sh $(BUILD_DIR)-windows $(JOBS)

# The web page: the engine compiled to WebAssembly with Debian's emscripten, and the page around
# it, left in $(WEB_DIR)/site for any static host. Debian's emscripten runs its JavaScript tools
# with whichever node comes first on PATH, and they need modules (acorn) that Debian keeps in
# /usr/share/nodejs, where only Debian's own node looks: NODE_PATH points every node there.
# No code is made from strings at run time, so that the page's content security policy can
# forbid it.
#
# Built for size, as the first visit downloads all of it: -Oz with link-time optimisation;
# no exceptions and no run-time type information (the engine throws none and asks for none);
# the wrapper's few calls through a small glue of our own (web/js_value.h, web/engine_glue.js)
# rather than embind, whose run-time JavaScript and type registry cost more than the engine's
# input and output; emscripten's small allocator; and no support shipped for browsers older than
# the page has always asked for (Chrome and Edge 95, Firefox 100, Safari 15.2). Then binaryen's
# wasm-opt once more on the module, and terser over the glue, which emscripten leaves with its
# long names.
WEB_DIR ?= build-web
WEB_PACKAGES := emscripten binaryen terser dpkg-dev libmd4c-dev
WEB_TEST_PACKAGES := g++ make cmake chromium chromium-driver python3-selenium fonts-liberation
WEB_ENV := NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
WEB_OPT := -Oz -flto
WEB_CXXFLAGS := -std=c++17 $(WEB_OPT) -fno-exceptions -fno-rtti -Wall -Wextra -Werror -I. -MMD -MP
WEB_CFLAGS := -Oz -flto -MMD -MP
WEB_LDFLAGS := $(WEB_OPT) --pre-js web/engine_glue.js -sMODULARIZE=1 \
	-sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sDYNAMIC_EXECUTION=0 -sMALLOC=emmalloc -sFILESYSTEM=0 \
	-sTEXTDECODER=2 -sSUPPORT_LONGJMP=0 -sWASM_BIGINT=1 -sMIN_CHROME_VERSION=95 \
	-sMIN_EDGE_VERSION=95 -sMIN_FIREFOX_VERSION=100 -sMIN_SAFARI_VERSION=150200
WEB_WASM_OPT := -Oz --converge --enable-bulk-memory \
	--enable-sign-ext --enable-mutable-globals
WEB_OBJECTS := $(patsubst %.cpp,$(WEB_DIR)/obj/%.o,$(wildcard engine/*.cpp) web/choice_words.cpp web/memory_files.cpp web/pelmox_web.cpp)
# Two builds of the engine: pelmox.js, which the first visit loads, without the Markdown parser
# (about a tenth of the module), and pelmox-markdown.js with it, which the page loads only
# when Markdown notes come.
WEB_PLAIN_OBJECTS := $(WEB_OBJECTS) $(WEB_DIR)/obj/web/markdown_elsewhere.o
WEB_MARKDOWN_OBJECTS := $(WEB_OBJECTS) $(WEB_DIR)/obj/web/markdown_here.o $(WEB_DIR)/obj/md4c.o
# The Markdown parser's one C file, from Debian's md4c source package (kept outside the clone by
# scripts/md4c-source.sh), as the Windows build takes it. Looked up once, by the rules that need it.
MD4C_DIR = $(eval MD4C_DIR := $$(shell scripts/md4c-source.sh | tail -n 1))$(MD4C_DIR)

.PHONY: web web-site test-web
web:
	@scripts/install-deps.sh $(WEB_PACKAGES)
	@$(MAKE) --no-print-directory -j$(JOBS) web-site

web-site: $(WEB_DIR)/pelmox.js $(WEB_DIR)/pelmox-markdown.js
	$(WEB_ENV) scripts/web-site.sh $(WEB_DIR)

# Linked in link/, so that a failed pass leaves no pelmox.js that looks finished; pelmox.js
# fetches pelmox.wasm by that name, which both steps keep (pelmox-markdown.js, its .wasm).
define web-module
	@mkdir -p $(WEB_DIR)/link
	$(WEB_ENV) em++ $(WEB_LDFLAGS) -sEXPORT_NAME=$(2) $(3) -o $(WEB_DIR)/link/$(1).js
	wasm-opt $(WEB_WASM_OPT) $(WEB_DIR)/link/$(1).wasm -o $(WEB_DIR)/$(1).wasm
	$(WEB_ENV) terser $(WEB_DIR)/link/$(1).js --ecma 2020 --compress passes=2 --mangle \
		-o $(WEB_DIR)/$(1).js
endef
$(WEB_DIR)/pelmox.js: $(WEB_PLAIN_OBJECTS) web/engine_glue.js $(WEB_DIR)/link/flags
	$(call web-module,pelmox,createPelmox,$(WEB_PLAIN_OBJECTS))
$(WEB_DIR)/pelmox-markdown.js: $(WEB_MARKDOWN_OBJECTS) web/engine_glue.js $(WEB_DIR)/link/flags
	$(call web-module,pelmox-markdown,createPelmoxMarkdown,$(WEB_MARKDOWN_OBJECTS))

# Built again when the flags change: each file changes only then.
$(WEB_DIR)/obj/flags: FORCE
	@mkdir -p $(@D)
	@echo '$(WEB_CXXFLAGS) | $(WEB_CFLAGS)' | cmp -s - $@ || echo '$(WEB_CXXFLAGS) | $(WEB_CFLAGS)' >$@
$(WEB_DIR)/link/flags: FORCE
	@mkdir -p $(@D)
	@echo '$(WEB_LDFLAGS) | $(WEB_WASM_OPT)' | cmp -s - $@ || echo '$(WEB_LDFLAGS) | $(WEB_WASM_OPT)' >$@
.PHONY: FORCE
FORCE:

$(WEB_DIR)/obj/%.o: %.cpp $(WEB_DIR)/obj/flags
	@mkdir -p $(@D)
	$(WEB_ENV) em++ $(WEB_CXXFLAGS) -isystem $(MD4C_DIR) -c $< -o $@

$(WEB_DIR)/obj/%.o: %.c $(WEB_DIR)/obj/flags
	@mkdir -p $(@D)
	$(WEB_ENV) emcc $(WEB_CFLAGS) -isystem $(MD4C_DIR) -c $< -o $@

$(WEB_DIR)/obj/md4c.o: $(WEB_DIR)/obj/flags
	@mkdir -p $(@D)
	$(WEB_ENV) emcc $(WEB_CFLAGS) -c $(MD4C_DIR)/md4c.c -o $@

-include $(WEB_OBJECTS:.o=.d) $(WEB_DIR)/obj/web/markdown_elsewhere.d $(WEB_DIR)/obj/web/markdown_here.d

# Drives the page in Debian's Chromium from a server on 127.0.0.1 that the test starts and
# stops, against pelmox-cli built natively beside it; leaves screenshots in docs/ (web.png, and
# the notes workshop at a desktop's and a phone's size). Debian's own Python runs it, as
# python3-selenium lives there, whichever python3 is on PATH. axe-core, the accessibility
# checker the test runs in the page, comes from npm at a pinned version into the build; the
# npm of Debian's nodejs, unless a node that brings its own npm is installed.
# The page's Arial is Liberation Sans (fonts-liberation) there, so that the checks of what
# fits a phone's first screen measure the same font on every machine, not whichever sans-serif
# font the machine happens to have.
# Ends with what a first visit downloads, gzipped: figure web-first-visit-kb: KB (aim <= 100).
AXE_VERSION := 4.14.1
AXE_JS := $(WEB_DIR)/axe-$(AXE_VERSION)/node_modules/axe-core/axe.min.js
test-web: web $(AXE_JS)
	@scripts/install-deps.sh $(WEB_TEST_PACKAGES)
	cmake -S . -B $(WEB_DIR)/native -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPELMOX_BUILD_UI=OFF \
		-DPELMOX_BUILD_TESTS=OFF
	cmake --build $(WEB_DIR)/native -j$(JOBS) --target pelmox-cli
	/usr/bin/python3 tests/web/test_web.py --site $(WEB_DIR)/site \
		--cli $(WEB_DIR)/native/bin/pelmox-cli --examples examples --screenshot docs/web.png \
		--axe $(AXE_JS)
	/usr/bin/python3 scripts/first-visit-size.py $(WEB_DIR)/site --aim 100

$(AXE_JS):
	@command -v npm >/dev/null || scripts/install-deps.sh npm
	npm install --prefix $(WEB_DIR)/axe-$(AXE_VERSION) --no-save --no-audit --no-fund axe-core@$(AXE_VERSION)

# $(BUILD_DIR)-windows/pelmox-<version>-windows-x64.zip: pelmox.exe, pelmox-cli.exe, pelmox.chm,
# the licences and a read-me, from the same cross-build; and pelmox-<version>-windows-x64-setup.exe,
# an installer of the same files.
package-windows:
	@scripts/install-deps.sh $(WINDOWS_PACKAGES)
	scripts/package-windows.sh $(BUILD_DIR)-windows $(JOBS)

# Fuzzes the converter for FUZZ_SECONDS. What it learns stays in build-fuzz/corpus; a crash
# lands in fuzz/crashes/, where the test suite replays it from then on. libFuzzer comes in
# clang's runtime, packaged per clang version (libclang-rt-N-dev): the one that matches the
# clang this Debian installs is taken.
FUZZ_SECONDS ?= 60
fuzz-setup: deps
	scripts/install-deps.sh clang
	scripts/install-deps.sh libclang-rt-$$(clang++ --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p')-dev
	cmake -S . -B $(BUILD_DIR)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DPELMOX_FUZZ=ON -DPELMOX_BUILD_UI=OFF -DPELMOX_BUILD_TESTS=OFF

fuzz: fuzz-setup
	cmake --build $(BUILD_DIR)-fuzz -j$(JOBS) --target conversion_fuzzer
	mkdir -p $(BUILD_DIR)-fuzz/corpus
	$(BUILD_DIR)-fuzz/fuzz/conversion_fuzzer -max_total_time=$(FUZZ_SECONDS) \
		-max_len=140000 -artifact_prefix=fuzz/crashes/ $(BUILD_DIR)-fuzz/corpus fuzz/corpus

# Fuzzes the round trip (card bytes to a NoteFolio file, back to text, converted again) the
# same way; its crashes land in fuzz/roundtrip_crashes/.
fuzz-roundtrip: fuzz-setup
	cmake --build $(BUILD_DIR)-fuzz -j$(JOBS) --target roundtrip_fuzzer
	mkdir -p $(BUILD_DIR)-fuzz/roundtrip_corpus
	$(BUILD_DIR)-fuzz/fuzz/roundtrip_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=65600 \
		-artifact_prefix=fuzz/roundtrip_crashes/ $(BUILD_DIR)-fuzz/roundtrip_corpus \
		fuzz/roundtrip_corpus

# Fuzzes the readers of group files and Text Editor documents the same way; its crashes land
# in fuzz/variable_file_crashes/.
fuzz-variable-file: fuzz-setup
	cmake --build $(BUILD_DIR)-fuzz -j$(JOBS) --target variable_file_fuzzer
	mkdir -p $(BUILD_DIR)-fuzz/variable_file_corpus
	$(BUILD_DIR)-fuzz/fuzz/variable_file_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=70000 \
		-artifact_prefix=fuzz/variable_file_crashes/ $(BUILD_DIR)-fuzz/variable_file_corpus \
		fuzz/variable_file_corpus

# Benchmarks: each figure beside its floor, alternating in rounds, ending in one line per figure
# ("figure NAME: RATIO (aim <= AIM) met|missed"). BENCH_ARGS takes --rounds N and --only NAME.
# dbus gives the window's start a session bus of its own, as a desktop has; libticonv times the
# calculator field's own character step beside split-group-1mib, in the benchmark alone.
BENCH_ARGS ?=
bench: deps
	scripts/install-deps.sh libbenchmark-dev libxcb1-dev dbus libticonv-dev
	cmake -S . -B $(BUILD_DIR)-bench -DCMAKE_BUILD_TYPE=Release -DPELMOX_BUILD_BENCH=ON \
		-DPELMOX_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR)-bench -j$(JOBS) --target pelmox_bench
	$(BUILD_DIR)-bench/bench/pelmox_bench $(BENCH_ARGS)

# Starts the window; `make run FILE=notes.txt` converts that file at once.
run: build
	$(BUILD_DIR)/bin/pelmox $(if $(FILE),"$(FILE)")

# Installs the programs, help, desktop entry, icons, AppStream and MIME files and manual pages
# under PREFIX, staged under DESTDIR when that is set.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package $(BUILD_DIR)/pelmox_<version>_<arch>.deb, made from the same install rules.
package: package-deps build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-asan $(BUILD_DIR)-fuzz $(BUILD_DIR)-bench $(BUILD_DIR)-windows \
		$(WEB_DIR)
