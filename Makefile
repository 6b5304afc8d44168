# Porchlit: the whole set-up is `make run` and `make test`.
JOBS ?= $(shell nproc)
BIN := build/default/bin

.PHONY: deps build core asan run test bench fuzz medium deb clean

# Sanitizer runs stop at the first fault and report every leak in our own
# code; tests/lsan.supp names the few that libraries keep to the end.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

core: deps
	@cmake --preset core >/dev/null
	@cmake --build --preset core -j $(JOBS)

# Test discovery runs the test programs, so the build needs the same settings.
asan: deps
	@cmake --preset asan >/dev/null
	@$(SANITIZER_ENV) cmake --build --preset asan -j $(JOBS)

run: build
	@if [ -x $(BIN)/porchlit ] && [ -n "$${DISPLAY}$${WAYLAND_DISPLAY}" ]; then \
	  exec $(BIN)/porchlit $(ARGS); \
	elif [ -x $(BIN)/porchlit-render ]; then \
	  $(BIN)/porchlit-render -o build/flyer.pdf && echo "No display: the default flyer is in build/flyer.pdf"; \
	else \
	  echo "Nothing to run yet."; \
	fi

test: build core asan
	@ctest --preset core
	@ctest --preset default
	@$(SANITIZER_ENV) ctest --preset asan

bench: build
	@for b in $(BIN)/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# libFuzzer on every target at once (clang); FUZZ_SECONDS each.
FUZZ_SECONDS ?= 600
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@fuzz/run-all build/fuzz/bin $(FUZZ_SECONDS)

# The installer medium: build/medium/ with SETUP, PORCHLIT.EX_ and PORCHLIT.HL_.
medium: build
	@setup/make-medium $(BIN) build/medium

# The Debian package: build/porchlit_VERSION-1_amd64.deb.
deb: build
	@cd build/default && cpack -G DEB -B $(CURDIR)/build >/dev/null
	@rm -rf build/_CPack_Packages
	@ls build/porchlit_*.deb

clean:
	rm -rf build
