# The two set-up commands are `make run` and `make check`; README.md says more.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all packages configure run check bench tsan fuzz clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

packages:
	@sh tools/packages.sh

configure: packages
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

# Tamlin on the demo drives under $(BUILD)/demo, laid out when missing.
run: all
	@sh tools/demo.sh run $(BUILD)

check: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)


bench:
	@sh tools/packages.sh bench
	@test -f build-bench/CMakeCache.txt || cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTAMLIN_SANITIZE=OFF -DTAMLIN_TESTS=OFF -DTAMLIN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bin/*_bench; do echo "== $$b"; "$$b" || exit 1; done

# The tests of the code that runs threads (the drive walker, the interrupt
# catcher) under ThreadSanitizer, in a build of its own without the other
# sanitizers; a report fails them.
tsan: packages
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

clean:
	rm -rf $(BUILD) build-bench build-tsan $(FUZZ_BUILD)
