# The two commands of the README:
#   make run   sets up the machine, builds the release and starts the editor
#              (extra arguments: make run ARGS=notes.txt)
#   make test  sets up the machine, builds with the sanitizers and runs every test
# and `make bench`, which builds the release and runs the benchmarks.

RELEASE_DIR ?= build/release
TEST_DIR ?= build/test
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all setup run release test test-build bench clean

all: release

setup:
	@scripts/setup

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORWICK_TESTS=OFF

$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORWICK_SANITIZE=ON -DMORWICK_BENCH=OFF

release: setup $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target morwick

run: release
	$(RELEASE_DIR)/bin/morwick $(ARGS)

test-build: setup $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; \
	done

clean:
	rm -rf build
