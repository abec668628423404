# The two commands of the README, and the others around them.
#   make run      install what is missing, build, start the clock
#   make test     install what is missing, build, run every test
#   make install  a release build without the tests, installed stripped into PREFIX
#   make deb      the same build as a Debian package
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench test-sanitize fuzz release install deb clean

all: build

deps:
	@./scripts/setup-deps.sh

# Configuring again is quick when nothing changed, and picks up new targets at once.
configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || { cat $(BUILD).configure.log; exit 1; }

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target program
	./scripts/run-clock.sh $(BUILD)

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

bench: build
	$(BUILD)/mirevo_bench

# clang-tidy with the checks of .clang-tidy over the program's, the platform's, the tests' and the
# benchmarks' sources; fails on any finding. clang cannot take -fexec-charset=CP932, so it reads a
# copy of the compile commands without it (the literals are then UTF-8, which no check looks at).
.PHONY: tidy
TIDY_DIRS = app|settings|fonts|dialogs|controls|resources|platform|tests|bench
# Only the findings are shown: not the command run for each file, nor the count of warnings in
# system headers that the header filter left out.
tidy: configure
	@mkdir -p $(BUILD)/tidy
	sed 's/ -fexec-charset=CP932//g' $(BUILD)/compile_commands.json > $(BUILD)/tidy/compile_commands.json
	@{ run-clang-tidy -quiet -p $(BUILD)/tidy -j $(JOBS) '^$(CURDIR)/($(TIDY_DIRS))/' 2>&1; \
	   echo $$? > $(BUILD)/tidy/status; } | grep -v -e '^clang-tidy' -e ' generated\.$$' || true
	@test "$$(cat $(BUILD)/tidy/status)" = 0 && echo "tidy: no findings"

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer (gcc). Leaks
# are reported at each test program's exit and fail it.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/reliability/lsan-suppressions.txt \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DMIREVO_SANITIZE=ON -DMIREVO_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && $(SANITIZE_ENV) ctest -j $(JOBS) --output-on-failure --timeout 900

# libFuzzer targets (clang), each run for FUZZ_SECONDS on a working corpus seeded from
# tests/fuzz/corpus/<name>/; a crash, a failed check, a leak or a timeout fails the target.
FUZZ_SECONDS ?= 60
FUZZ_BUILD = $(BUILD)-fuzz
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DMIREVO_FUZZ=ON -DMIREVO_TESTS=OFF \
		-DMIREVO_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	./tests/fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Installing and packaging build the program alone, optimised, in a folder of their own.
PREFIX ?= /usr/local
RELEASE_BUILD = $(BUILD)-release
release: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DMIREVO_TESTS=OFF -DMIREVO_BENCH=OFF \
		$(CMAKE_FLAGS) > $(RELEASE_BUILD).configure.log 2>&1 || { cat $(RELEASE_BUILD).configure.log; exit 1; }
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)" --strip

deb: release
	cd $(RELEASE_BUILD) && cpack -G DEB
	@ls $(RELEASE_BUILD)/mirevo_*.deb

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz $(RELEASE_BUILD) $(BUILD)*.configure.log
