# make run   - install what is missing, build, start the application
# make test  - install what is missing, build, run every test
# make bench - build and run the benchmarks
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench test-asan clean

all: build

deps:
	@./tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_EXTRA) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/source/app/korvane-zentho

test: build
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure --timeout 600

bench: build
	@cmake --build $(BUILD_DIR) --target run_benchmarks

# A checking build with AddressSanitizer and UBSan, not part of CI.
# Tests that ask for impossible sizes expect an exception, not an abort.
test-asan: export ASAN_OPTIONS = allocator_may_return_null=1
test-asan: export LSAN_OPTIONS = suppressions=$(CURDIR)/tools/lsan.supp
test-asan: export UBSAN_OPTIONS = print_stacktrace=1
test-asan:
	@$(MAKE) test BUILD_DIR=build-asan BUILD_TYPE=Debug \
	    CMAKE_EXTRA=-DKZ_SANITIZE=address,undefined

clean:
	rm -rf $(BUILD_DIR)
