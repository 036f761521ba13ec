# The two commands of a fresh machine: `make run` and `make test`.
# Both install what is missing, configure and build; PRESET picks the build (debug, release, asan).
PRESET ?= debug
BUILD_DIR := build/$(PRESET)

.PHONY: all deps build test run clean fuzz soak docs format format-check

all: build

deps:
	@tools/install-deps.sh linux console

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

# Opens the Pendra console on the default simulated network (VELA_ROOT unset: the
# default root of the build), with the simulator's live view on VIEW. Without a display it says how to get one and stops.
# SCENARIO=<name> opens it on a ready-made scenario instead (docs/scenarios.md).
# VIEW: the address of the simulator's live view in the browser (docs/view.md);
# the console prints the page's address at start. VIEW= runs without it.
SCENARIO ?=
VIEW ?= 127.0.0.1:8765
SCENARIO_ROOTS := $(BUILD_DIR)/share/vela/scenarios

run:
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
	  echo "make run: there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set)."; \
	  echo "Run the console on a virtual X server:  xvfb-run make run"; \
	  echo "or draw it to a PNG without a display:  tools/render-console.sh"; \
	  exit 2; \
	fi
	@$(MAKE) --no-print-directory build
ifeq ($(SCENARIO),)
	@VELA_SIM_VIEW="$(VIEW)" $(BUILD_DIR)/bin/Pendra
else
	@if [ ! -d "$(SCENARIO_ROOTS)/$(SCENARIO)" ]; then \
	  echo "make run: there is no scenario \"$(SCENARIO)\"; there are: $$(ls $(SCENARIO_ROOTS) | tr '\n' ' ')"; \
	  exit 2; \
	fi
	@VELA_SIM_VIEW="$(VIEW)" VELA_ROOT="$(SCENARIO_ROOTS)/$(SCENARIO)" $(BUILD_DIR)/bin/Pendra
endif

clean:
	rm -rf build

# The code's layout, written down in .clang-format: `make format` applies it,
# `make format-check` (run by CI) fails on any file that differs from it.
FORMAT_FILES = $(shell git ls-files '*.c' '*.cpp' '*.h')
format:
	@tools/install-deps.sh format
	@clang-format -i $(FORMAT_FILES)

format-check:
	@tools/install-deps.sh format
	@clang-format --dry-run --Werror $(FORMAT_FILES)

# Installs a build into PREFIX (libraries, headers, CMake package, pkg-config
# files, the default root, the console, velactl with its man page and completion,
# the Python package and its wheel, docs and examples). The release build unless
# PRESET names another (make install PRESET=debug). The layout is Debian's:
# libraries in lib/<triplet>. Programs and libraries find each other relative
# to themselves, so any PREFIX works without LD_LIBRARY_PATH.
PREFIX ?= /usr/local
ifeq ($(filter command line environment,$(origin PRESET)),)
INSTALL_PRESET := release
else
INSTALL_PRESET := $(PRESET)
endif
.PHONY: install package
install:
	@$(MAKE) --no-print-directory build PRESET=$(INSTALL_PRESET)
	@cmake --install build/$(INSTALL_PRESET) --prefix $(PREFIX)

# The Debian packages of the release build (one per part: libvela-axis<N>,
# libvela-axis-dev, vela-axis-doc, velactl, pendra, python3-vela) and the
# Python wheel, in build/release/package.
PACKAGE_PRESET ?= release
package:
	@$(MAKE) --no-print-directory build PRESET=$(PACKAGE_PRESET)
	@cd build/$(PACKAGE_PRESET) && cpack -G DEB

# The reference of the installed headers, rendered by Doxygen with the README's
# overview as its main page (docs/reference/Doxyfile). Every build renders it; a
# warning fails it, as in the test suite.
docs: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) --target reference
	@echo "Reference: $(BUILD_DIR)/share/doc/vela-axis/html/index.html"

# The Windows deliverables, cross-built with mingw-w64 into build/windows/dist (docs/windows.md)
# and zipped into build/windows/vela-axis-windows.zip, and their tests under wine and Xvfb.
.PHONY: windows windows-test
windows:
	@tools/install-deps.sh windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows
	@cd build/windows && cmake -E tar cf vela-axis-windows.zip --format=zip dist

# The wine server and display end with the tests, also when a test failed.
windows-test: windows
	@status=0; ctest --preset windows || status=$$?; tools/wine-run --prefix=build/windows/wine --stop; exit $$status

# Fuzzing: builds the harnesses with clang in build/fuzz and runs each for
# FUZZ_SECONDS (default 60). New inputs go to build/fuzz/corpus, findings to
# build/fuzz/findings; the checked-in seeds are read, never written.
FUZZ_SECONDS ?= 60
FUZZ_DIR := build/fuzz
FUZZ_HARNESSES := network_file call_sequence
FUZZ_SANITIZERS := -fsanitize=address,undefined -fno-sanitize-recover=all -shared-libsan
# The libraries are shared, so the sanitizer runtime is too; the fuzzer's own
# C++ runtime is loaded before it, which the link-order check would refuse.
FUZZ_RUNTIME := -Wl,-rpath,$(shell clang-14 -print-resource-dir 2>/dev/null)/lib/linux

fuzz:
	@tools/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DCMAKE_C_FLAGS="-O1 -fsanitize=fuzzer-no-link $(FUZZ_SANITIZERS) -fno-omit-frame-pointer" \
	  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link $(FUZZ_SANITIZERS) -fno-omit-frame-pointer" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(FUZZ_SANITIZERS) $(FUZZ_RUNTIME)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$(FUZZ_SANITIZERS) $(FUZZ_RUNTIME)" \
	  -DVELA_FUZZ=ON -DVELA_BUILD_CONSOLE=OFF -DVELA_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j2 --target $(addprefix fuzz_,$(FUZZ_HARNESSES))
	@for harness in $(FUZZ_HARNESSES); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$harness $(FUZZ_DIR)/findings; \
	  dict=tests/reliability/fuzz/$$harness.dict; \
	  VELA_VIRTUAL_CLOCK=1 ASAN_OPTIONS=verify_asan_link_order=0 $(FUZZ_DIR)/bin/fuzz_$$harness -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/findings/$$harness- $$( [ -f $$dict ] && echo -dict=$$dict ) \
	    $(FUZZ_DIR)/corpus/$$harness tests/reliability/fuzz/corpus/$$harness || exit 1; \
	done

# The soak run: the console's timers and a scripted mix of commands on two axes,
# with faults, failures and reconnects, for SOAK_HOURS of virtual time (default 24).
SOAK_HOURS ?= 24
SOAK_SEED ?= 1

soak: build
	@$(BUILD_DIR)/bin/reliability_soak --hours $(SOAK_HOURS) --seed $(SOAK_SEED)
