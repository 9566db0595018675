# make test: install what is missing, build with sanitizers, run every test,
#            then each fuzz target for a few seconds, then the Windows
#            build's tests under Wine (make windows-test).
# make fuzz: every fuzz target for FUZZ_SECONDS (default 60) each; logs in
#            build/fuzz/logs, crashing inputs in build/fuzz/artifacts.
# make check: the Linux tests only, in the test build: the quick loop of a
#            developer at work (make test stays the whole).
# make run:  install what is missing, build a release, make the demo files
#            (see DEMO_DIR) and start the editor.
# Each target installs only the Debian packages it needs (scripts/install-deps.sh).
# The tests run in a temporary folder of their own that is removed however
# they end, in the C.UTF-8 locale (scripts/in-scratch.sh).
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RELEASE_BUILD := build/release
DEPS := bash scripts/install-deps.sh
IN_SCRATCH := bash scripts/in-scratch.sh

.PHONY: test check run demo build-test build-release

build-test:
	@$(DEPS) $(if $(filter check,$(MAKECMDGOALS)),check,test)
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMURO_SANITIZE=ON -DMURO_PACKAGING=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	$(IN_SCRATCH) ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)
	FUZZ_SECONDS=5 JOBS=$(JOBS) $(IN_SCRATCH) bash scripts/run-fuzzers.sh
	@$(MAKE) --no-print-directory windows-test

check: build-test
	$(IN_SCRATCH) ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)

build-release:
	@$(DEPS) run
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMURO_TESTS=OFF -DMURO_PACKAGING=OFF
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# The editor keeps muro.ini beside its executable: the demo's goes there.
MURO_DIR := $(RELEASE_BUILD)/app

# Synthetic demo files (an equipment file, two saved games, a muro.ini), made
# once; delete the folder to make them afresh. They lie in the user's data
# directory, not in the clone: the editor opens no file whose full path is
# longer than 79 characters, and a clone may lie deeper than that. An
# XDG_DATA_HOME that is not an absolute path is ignored, as XDG asks.
# `make run DEMO_DIR=<folder>` puts them elsewhere.
DATA_HOME := $(if $(filter /%,$(firstword $(XDG_DATA_HOME))),$(XDG_DATA_HOME),$(HOME)/.local/share)
DEMO_DIR := $(DATA_HOME)/muro/demo

demo: build-release
	@if [ ! -f "$(DEMO_DIR)/panzequp.eqp" ]; then \
	  $(RELEASE_BUILD)/tools/muro_make_demo "$(DEMO_DIR)" || { \
	    echo "make demo: the demo folder is $(DEMO_DIR) (\$$XDG_DATA_HOME/muro/demo, else ~/.local/share/muro/demo);" >&2; \
	    echo "to use another one:  make run DEMO_DIR=<folder>" >&2; \
	    exit 1; }; \
	fi
	@echo "The demo files are in $(DEMO_DIR)"

run:
	@$(DEPS) run
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2; \
	  echo "To run the editor on a virtual screen instead:  xvfb-run -a make run" >&2; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory demo
	@[ -f $(MURO_DIR)/muro.ini ] || cp "$(DEMO_DIR)/muro.ini" $(MURO_DIR)/muro.ini
	cd $(MURO_DIR) && ./muro

# make package: a release build for /usr with Debian's hardening flags, packed
#               by CPack into build/package/muro_<version>_<arch>.deb.
# make package-check: that package's name, dependencies, files, validators and
#               its program answering --version, in a scratch folder that
#               takes the validators' temporary files with it.
PACKAGE_BUILD := build/package
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
.PHONY: package package-check
package:
	@$(DEPS) package
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMURO_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	rm -f $(PACKAGE_BUILD)/muro_*.deb
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target package

package-check: package
	$(IN_SCRATCH) bash packaging/check-package.sh $(PACKAGE_BUILD)/muro_*.deb

# make bench: a release build of the benchmarks; runs them and prints each
# figure beside its reference (memmem, read(), write()) with the verdicts;
# then the start-up benchmark (bench/startup): muro and muro.exe against bare
# dialogs with the main window's controls, on a virtual screen. Each ratio
# with a goal is shown with its interval and is "met", "within noise" or
# "MISSED"; both parts run, and the target fails only when a goal is missed
# (or a figure could not be measured).
BENCH_BUILD := build/bench
# make kill-loop: muro-cli killed with kill -9 at random moments of 200
# writes of a 64 MiB saved game; prints runs, kills during the write, torn
# files and cut backups listed. Not part of make test: it takes minutes.
.PHONY: kill-loop
kill-loop: build-release
	$(IN_SCRATCH) bash scripts/kill-loop.sh $(RELEASE_BUILD)

.PHONY: bench
bench:
	@$(DEPS) bench
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMURO_BENCH=ON -DMURO_TESTS=OFF -DMURO_QT=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target muro_bench
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMURO_TESTS=OFF -DMURO_PACKAGING=OFF -DMURO_STARTUP_BENCH=ON
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DMURO_STARTUP_BENCH=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@status=0; \
	  $(IN_SCRATCH) $(BENCH_BUILD)/bench/muro_bench || status=1; \
	  bash bench/startup/startup-bench.sh $(RELEASE_BUILD) $(WINDOWS_BUILD) || status=1; \
	  exit $$status

FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	@$(DEPS) fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) $(IN_SCRATCH) bash scripts/run-fuzzers.sh

# make windows: cross-builds the Windows program with MinGW-w64 (no Qt):
#   build/windows/muro.exe, build/windows/muro-<version>-windows-x64.zip and
#   the per-user installer build/windows/muro-<version>-windows-x64.msi (wixl).
# make windows-test: also builds the tests there and runs them under Wine
#   (see scripts/run-wine-tests.sh), then installs, upgrades and removes the
#   installer under Wine (packaging/windows/check-msi.sh); make test ends with it.
WINDOWS_BUILD := build/windows
.PHONY: windows windows-test
windows:
	@$(DEPS) windows
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target muro_zip muro_msi

windows-test: windows
	@$(DEPS) windows-test
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	JOBS=$(JOBS) $(IN_SCRATCH) bash scripts/run-wine-tests.sh $(WINDOWS_BUILD)
	$(IN_SCRATCH) bash packaging/windows/check-msi.sh $(WINDOWS_BUILD)
