# The set-up commands are `make run` and `make check`; `make install` and
# `make deb` for a system; README.md says more.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# The optimised build without sanitizers that is installed and packaged.
RELEASE_BUILD ?= build-release
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all programs run check bench tsan fuzz release install uninstall deb clean

# The programs alone, into $(BUILD)/bin; the tests come with `make check`.
all: programs

# A new build starts without the tests, so that it needs none of their
# packages; `make check` turns them on.
programs:
	@sh tools/packages.sh run
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug -DTAMLIN_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target programs

# Tamlin on the demo drives under $(BUILD)/demo, laid out when missing.
run: programs
	@sh tools/demo.sh run $(BUILD)

check:
	@sh tools/packages.sh check
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	@grep -q '^TAMLIN_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake $(BUILD) -DTAMLIN_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

release:
	@sh tools/packages.sh run
	@test -f $(RELEASE_BUILD)/CMakeCache.txt || cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DTAMLIN_SANITIZE=OFF -DTAMLIN_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target programs

# The programs into $(DESTDIR)$(PREFIX)/bin, their data into share/tamlin and
# the manual pages into share/man/man1; $(RELEASE_BUILD)/installed.txt
# records what went where, and `make uninstall` removes exactly that.
install: release
	DESTDIR="$(DESTDIR)" sh tools/install.sh $(RELEASE_BUILD) "$(PREFIX)" $(RELEASE_BUILD)/installed.txt

uninstall:
	cmake -DRECORD=$(RELEASE_BUILD)/installed.txt -P tools/uninstall.cmake

# The Debian package $(RELEASE_BUILD)/tamlin_VERSION_ARCH.deb, for /usr.
deb: release
	@sh tools/packages.sh deb
	cd $(RELEASE_BUILD) && cpack -G DEB
	@ls $(RELEASE_BUILD)/*.deb

bench:
	@sh tools/packages.sh bench
	@test -f build-bench/CMakeCache.txt || cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTAMLIN_SANITIZE=OFF -DTAMLIN_TESTS=OFF -DTAMLIN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bin/*_bench; do echo "== $$b"; "$$b" || exit 1; done

# The tests of the code that runs threads (the drive walker, the interrupt
# catcher) under ThreadSanitizer, in a build of its own without the other
# sanitizers; a report fails them.
tsan:
	@sh tools/packages.sh check
	@test -f build-tsan/CMakeCache.txt || cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMLIN_SANITIZE=OFF -DTAMLIN_TSAN=ON
	cmake --build build-tsan -j $(JOBS) --target tsan_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/bin/tsan_tests

# The fuzz targets under fuzz/, built with clang's libFuzzer, each run for
# FUZZ_SECONDS from its seed corpus; findings land in $(FUZZ_BUILD)/findings/.
fuzz:
	@sh tools/packages.sh fuzz
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMLIN_FUZZ=ON -DTAMLIN_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@sh tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# $(RELEASE_BUILD) stays: its installed.txt is what `make uninstall` removes.
clean:
	rm -rf $(BUILD) build-bench build-tsan $(FUZZ_BUILD)
