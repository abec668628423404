# The two commands of the README, and the others around them.
#   make run        install what is missing for running, build, start the clock
#   make test       install what is missing for the tests, build, run every test
#   make            build the program, and the tests and benchmarks when their libraries are
#                   there (the build dependencies must be there: it says which are not)
#   make install    a release build without the tests, installed into PREFIX
#   make uninstall  removes what make install installed
#   make deb        the Debian package, built by dpkg-buildpackage from debian/
#   make deps       install everything the tests use (DEPS_FOR=build or run: less)
# Only run, test and deps install packages (scripts/setup-deps.sh, through apt-get).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
DEPS_FOR ?= test
SETUP = ./scripts/setup-deps.sh

.PHONY: all deps check-deps configure build run test bench test-sanitize fuzz release install \
	uninstall deb clean

all: build

deps:
	@$(SETUP) --install $(DEPS_FOR)

check-deps:
	@$(SETUP) build

# Configuring again is quick when nothing changed, and picks up new targets at once. The tests
# and benchmarks are built when the libraries they need are there (make test installs them).
CONFIGURE = cmake -S . -B $(BUILD) $(1) $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || \
	{ cat $(BUILD).configure.log; exit 1; }
# The development build, with the tests and benchmarks when their libraries are there.
CONFIGURE_DEV = tests=$$($(SETUP) test-libs >/dev/null 2>&1 && echo ON || echo OFF); \
	$(call CONFIGURE,-DMIREVO_TESTS=$$tests -DMIREVO_BENCH=$$tests)
configure: check-deps
	@$(SETUP) test-libs >/dev/null 2>&1 || echo "make: the tests and benchmarks are left out," \
		"their libraries are missing (make test installs them)"
	@$(CONFIGURE_DEV)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run:
	@$(SETUP) --install run
	@$(CONFIGURE_DEV)
	cmake --build $(BUILD) -j $(JOBS) --target program
	./scripts/run-clock.sh $(BUILD)

test:
	@$(SETUP) --install test
	@$(call CONFIGURE,-DMIREVO_TESTS=ON -DMIREVO_BENCH=ON)
	cmake --build $(BUILD) -j $(JOBS)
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
test-sanitize:
	@$(SETUP) --install test
	cmake -S . -B $(BUILD)-sanitize -DMIREVO_SANITIZE=ON -DMIREVO_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && $(SANITIZE_ENV) ctest -j $(JOBS) --output-on-failure --timeout 900

# libFuzzer targets (clang), each run for FUZZ_SECONDS on a working corpus seeded from
# tests/fuzz/corpus/<name>/; a crash, a failed check, a leak or a timeout fails the target.
FUZZ_SECONDS ?= 60
FUZZ_BUILD = $(BUILD)-fuzz
fuzz:
	@$(SETUP) --install test
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DMIREVO_FUZZ=ON -DMIREVO_TESTS=OFF \
		-DMIREVO_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	./tests/fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Installing builds the program alone, optimised, in a folder of its own; CMake notes every file
# it installs in that folder's install_manifest.txt, which is what uninstalling removes (with the
# program's own folders; shared folders such as share/applications stay).
PREFIX ?= /usr/local
RELEASE_BUILD = $(BUILD)-release
release: check-deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DMIREVO_TESTS=OFF -DMIREVO_BENCH=OFF \
		$(CMAKE_FLAGS) > $(RELEASE_BUILD).configure.log 2>&1 || { cat $(RELEASE_BUILD).configure.log; exit 1; }
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)" --strip

uninstall:
	@test -f $(RELEASE_BUILD)/install_manifest.txt || \
		{ echo "uninstall: no $(RELEASE_BUILD)/install_manifest.txt: nothing was installed from here"; exit 1; }
	DESTDIR="$(DESTDIR)" ./packaging/uninstall.sh $(RELEASE_BUILD)/install_manifest.txt

# The Debian package: binary only, unsigned, built by dpkg-buildpackage from debian/ (debhelper)
# in a copy of the tree in build-deb/, where the .deb files and the .changes land.
DEB_BUILD = $(BUILD)-deb
deb: check-deps
	./packaging/build-deb.sh $(DEB_BUILD) $(JOBS)
	@ls $(DEB_BUILD)/*.deb $(DEB_BUILD)/*.changes

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz $(RELEASE_BUILD) $(DEB_BUILD) $(BUILD)*.configure.log
