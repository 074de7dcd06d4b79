# Thin wrapper over CMake: `make run` starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SOURCES = $(shell find src tests bench -name '*.cpp' -o -name '*.h' -o -name '*.h.in')

.PHONY: all deps build test run format format-check bench clean

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

format:
	clang-format -i $(SOURCES)

format-check: deps
	clang-format --dry-run -Werror $(SOURCES)

test: build format-check
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD_DIR)/varnholt-cli $(or $(ARGS),daemon)

bench: build
	bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR)
