# make test: install what is missing, build with sanitizers, run every test.
# make run:  install what is missing, build a release, start the editor.
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RELEASE_BUILD := build/release

.PHONY: deps test run build-test build-release

deps:
	@bash scripts/install-deps.sh

build-test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMURO_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)

build-release: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMURO_TESTS=OFF
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

run: build-release
