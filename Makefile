# make        builds build/purseworth
# make run    installs what is missing, builds, and starts the program in ledger-data/
# make test   installs what is missing, builds, and runs every test
# make pictures  draws the README's pictures of the screens into docs/pictures
# make bench     runs every benchmark
# make install   installs both programs, their manual pages and the shipped files under PREFIX
BUILD ?= build
PREFIX ?= /usr/local
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = cmake g++ make libncurses-dev libgtest-dev tmux faketime python3 clang libclang-rt-14-dev \
           hledger ledger beancount man-db

.PHONY: all build run test deps clean pictures install bench

all: build

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq$$missing; \
	  else \
	    echo "missing packages; run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
$(BUILD)-sanitize/CMakeCache.txt:
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DPW_SANITIZE=ON -DPW_BENCH=OFF

# the fuzzers, built with clang for libFuzzer
$(BUILD)-fuzz/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_FUZZ=ON

run: deps build
	@mkdir -p ledger-data
	@for f in share/*; do [ -f "$$f" ] || continue; b=$$(basename "$$f"); [ -e "ledger-data/$$b" ] || cp "$$f" "ledger-data/$$b"; done
	cd ledger-data && ../$(BUILD)/purseworth $(ARGS)

test: deps build $(BUILD)-sanitize/CMakeCache.txt $(BUILD)-fuzz/CMakeCache.txt
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS)
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	cd $(BUILD)-fuzz && ctest --output-on-failure -j $(JOBS)

# every benchmark, one after the other: the figures of the README
bench: deps build
	$(BUILD)/bench/ledger_bench --quick
	$(BUILD)/bench/entries_bench
	$(BUILD)/bench/reports_bench
	$(BUILD)/bench/companion_bench
	$(BUILD)/bench/terminal_bench $(BUILD)/purseworth

# the README's pictures of the screens, drawn from the program's own cell buffer
pictures: build
	$(BUILD)/tests/purseworth_pictures docs/pictures

# DESTDIR=... stages the files for a package
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz
