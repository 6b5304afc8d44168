# Porchlit: the whole set-up is `make run` and `make test`.
JOBS ?= $(shell nproc)
BIN := build/default/bin

.PHONY: deps build core run test bench medium clean

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

core: deps
	@cmake --preset core >/dev/null
	@cmake --build --preset core -j $(JOBS)

run: build
	@if [ -x $(BIN)/porchlit ] && [ -n "$${DISPLAY}$${WAYLAND_DISPLAY}" ]; then \
	  exec $(BIN)/porchlit $(ARGS); \
	elif [ -x $(BIN)/porchlit-render ]; then \
	  $(BIN)/porchlit-render -o build/flyer.pdf && echo "No display: the default flyer is in build/flyer.pdf"; \
	else \
	  echo "Nothing to run yet."; \
	fi

test: build core
	@ctest --preset core
	@ctest --preset default

bench: build
	@for b in $(BIN)/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# The installer medium: build/medium/ with SETUP, PORCHLIT.EX_ and PORCHLIT.HL_.
medium: build
	@setup/make-medium $(BIN) build/medium

clean:
	rm -rf build
