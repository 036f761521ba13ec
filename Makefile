# The two commands of a fresh machine: `make run` and `make test`.
# Both install what is missing, configure and build; PRESET picks the build (debug, release, asan).
PRESET ?= debug
BUILD_DIR := build/$(PRESET)

.PHONY: all deps build test run clean

all: build

deps:
	@tools/install-deps.sh linux console

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

run: build
	@$(BUILD_DIR)/bin/list_network

clean:
	rm -rf build
