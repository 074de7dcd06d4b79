# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrapper over CMake: `make run` starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SOURCES = $(shell find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' -o -name '*.h.in')

.PHONY: all deps build test test-asan test-tsan test-windows test-windows-32 run package format format-check \
	bench bench-network fuzz screenshot clean

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Formatting is that of one clang-format version, named in tools/clang-format.sh; every source
# file names its licence in its first lines (tools/spdx-add.sh adds the line).
format:
	bash tools/clang-format.sh -i $(SOURCES)

format-check: deps
	@bash tools/clang-format.sh --dry-run -Werror $(SOURCES)
	@bash tools/spdx-check.sh

test: build format-check fuzz test-asan test-tsan test-windows
	@echo "== Every test, plain build"
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The suite again in sanitizer builds of their own at -O1, where any report fails its test:
# every test under ASan and UBSan, and under TSan the suites whose tests run two threads (the
# shared texts, the backup thread, the job table's two cursors, the run and daemon commands,
# a stop or an interrupt from another thread, a priority set from another thread, the walk,
# which reads a folder's two listings at once and keeps eight copies in flight, with and
# without versions moved aside, and the backup run around it).
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
SAN_CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
TSAN_TESTS = SyncProgressTest\.|BackupThread|JobTableTest\.|JobCommandsTest\.|SyncCommandTest\.Interrupt|FileCopyTest\.Stop|ThreadPriorityTest\.|SyncFoldersTest\.|SyncFoldersVersion|MirrorPropertyTest\.|CopiesInFlightTest\.|BackupRunTest\.|BackupScenarioTest\.

test-asan: deps
	cmake -S . -B $(ASAN_DIR) $(SAN_CMAKE_FLAGS) -DVARNHOLT_SANITIZE=address
	cmake --build $(ASAN_DIR) -j $(JOBS)
	@echo "== Every test under AddressSanitizer and UndefinedBehaviorSanitizer"
	cd $(ASAN_DIR) && ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
		UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B $(TSAN_DIR) $(SAN_CMAKE_FLAGS) -DVARNHOLT_SANITIZE=thread -DVARNHOLT_BUILD_UI=OFF
	cmake --build $(TSAN_DIR) -j $(JOBS)
	@echo "== The tests that run two threads under ThreadSanitizer"
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 VARNHOLT_TEST_TRANSFERS=8 \
		ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The core, the CLI, the native desktop program and their tests cross-built for 64-bit and for
# 32-bit Windows with mingw-w64 in Release builds, the tests run under wine as an unprivileged
# user (tools/wine-test.sh), both in one wine prefix (a 64-bit one, with wine32 for the 32-bit
# programs where this machine can run wine32 at all); the desktop program's tests open its
# windows on a virtual X server. The builds lie where that user can read them: in build-win
# and build-win32, or outside a clone that only root may enter (tools/windows-build-dir.sh).
WIN_DIR ?= $(shell bash tools/windows-build-dir.sh build-win)
WIN32_DIR ?= $(shell bash tools/windows-build-dir.sh build-win32)
WIN_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
WINE_HOME = $(abspath $(WIN_DIR))/wine-home

# $(call windows_build,PROCESSOR,BUILD_DIR,WORDS): builds with cmake/mingw-w64-PROCESSOR.cmake
# in BUILD_DIR and runs its tests under wine.
define windows_build
	cmake -S . -B $(2) $(WIN_CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$(1).cmake
	cmake --build $(2) -j $(JOBS)
	@echo "== The tests built for $(3) Windows, under wine"
	VARNHOLT_WINE_HOME=$(WINE_HOME) bash tools/wine-test.sh $(2) -j $(JOBS)
endef

# The 32-bit programs are built only where their tests can run: a machine that cannot start
# wine32's loader (a kernel without its 32-bit emulation) says so and leaves them out.
test-windows:
	@VARNHOLT_WINDOWS_DEPS=1 bash tools/install-deps.sh
	$(call windows_build,x86_64,$(WIN_DIR),64-bit)
	@if bash tools/wine-run.sh --can-run i686; then $(MAKE) --no-print-directory test-windows-32; \
	else echo "warning: the 32-bit Windows programs are not built or tested: this machine cannot" >&2; \
	echo "start wine32's loader (it needs wine32 and a kernel that runs 32-bit programs)." >&2; fi

test-windows-32:
	$(call windows_build,i686,$(WIN32_DIR),32-bit)

# The desktop program; where there is no display, the backups run all the same in the daemon.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		echo "$(BUILD_DIR)/varnholt $(ARGS)"; $(BUILD_DIR)/varnholt $(ARGS); \
	else \
		echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the desktop program cannot"; \
		echo "show its window, so the backups run in varnholt-cli daemon instead (Ctrl+C stops)."; \
		$(BUILD_DIR)/varnholt-cli daemon; \
	fi

# A Debian package of the plain build, $(BUILD_DIR)/varnholt_VERSION_ARCH.deb (CPack).
package: build
	cmake --build $(BUILD_DIR) --target package

# Pictures of the windows under a virtual X server, in screenshots/.
screenshot: deps
	bash tools/screenshot.sh screenshots

# libFuzzer targets in their own clang build, each run for a while over a copy of its seeds.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@VARNHOLT_FUZZ_DEPS=1 bash tools/install-deps.sh
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
		-DVARNHOLT_FUZZ=ON -DVARNHOLT_BUILD_TESTS=OFF -DVARNHOLT_BUILD_UI=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target job_file_fuzz name_order_fuzz
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	bash bench/run.sh

# The same onto an SFTP mount and a Samba share behind a set round trip; needs root (a network
# namespace, sshd and sshfs, smbd and smbnetfs).
bench-network: build
	bash bench/network.sh

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(WIN_DIR) $(WIN32_DIR)
