# make            builds the two programs into build/
# make run        installs what building and running need, builds, and starts the program in ledger-data/
# make test       installs what the tests need too, builds, and runs every test
# make install    installs the two programs, their manual pages and the shipped files under PREFIX
#                 (DESTDIR=... stages them for a package); it builds, and installs no package
# make uninstall  removes what make install put there for the same DESTDIR and PREFIX
# make pictures   draws the README's pictures of the screens into docs/pictures
# make bench      runs every benchmark
BUILD ?= build
# make names its targets by words: the build's own path, relative to the checkout, may hold no blank
ifneq ($(words $(BUILD)),1)
$(error BUILD=$(BUILD): the build folder's name may hold no blank; give it relative to the checkout)
endif
PREFIX ?= /usr/local
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Debian's packages, by names that Debian 12 and 13 both offer: what building
# and running need, and what only the tests and benchmarks need.
RUN_PACKAGES = cmake g++ make libncurses-dev libofx-dev
TEST_PACKAGES = libgtest-dev python3 tmux faketime procps clang libclang-rt-dev hledger ledger beancount man-db librsvg2-bin tzdata
PROGRAMS = purseworth purseworth-tool
# The folders make install puts files in (GNUInstallDirs' defaults), for uninstall.
INSTALL_FOLDERS = bin share/man/man1 share/purseworth
# The recipes take these paths from their environment, in double quotes, so
# that a path may hold a blank, a quote or a dollar sign.
export BUILD PREFIX DESTDIR
# What one make install put in place, kept in the build for make uninstall:
# a manifest for each DESTDIR and PREFIX, named from a hash of the two.
MANIFEST = "$$BUILD/installs/$$(printf '%s\n%s' "$$DESTDIR" "$$PREFIX" | sha256sum | cut -c1-16)"
# The build says what it compiles and warns of; the folders make enters are noise.
MAKEFLAGS += --no-print-directory

.PHONY: all build run test deps test-deps testing clean pictures install uninstall bench

all: build

# Installs the packages of the list that are missing (as root), or says how.
define install-missing
@missing=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" = 0 ]; then \
    echo "installing:$$missing"; \
    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq$$missing; \
  else \
    echo "missing packages; run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
  fi; \
fi
endef

deps:
	$(call install-missing,$(RUN_PACKAGES))

test-deps: deps
	$(call install-missing,$(TEST_PACKAGES))

# A build is first configured without its tests, so that building needs none
# of their packages; make test, pictures and bench take them in.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B "$$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$$PREFIX"

build: $(BUILD)/CMakeCache.txt
	cmake --build "$$BUILD" -j $(JOBS) --target $(PROGRAMS)

testing: test-deps $(BUILD)/CMakeCache.txt
	@grep -q '^BUILD_TESTING:BOOL=ON' "$$BUILD/CMakeCache.txt" || cmake -S . -B "$$BUILD" -DBUILD_TESTING=ON

# the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
$(BUILD)-sanitize/CMakeCache.txt:
	cmake -S . -B "$$BUILD-sanitize" -DCMAKE_BUILD_TYPE=Debug -DPW_SANITIZE=ON -DPW_BENCH=OFF

# the fuzzers, built with clang for libFuzzer
$(BUILD)-fuzz/CMakeCache.txt:
	CXX=clang++ cmake -S . -B "$$BUILD-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_FUZZ=ON

# A new ledger-data/ is made a ledger folder (starter categories and the
# shipped files) by purseworth-tool init; one in use keeps what it has.
run: deps build
	@[ -d ledger-data ] || "$$BUILD/purseworth-tool" init ledger-data
	@for f in share/*; do b=$$(basename "$$f"); [ -e "ledger-data/$$b" ] || cp "$$f" "ledger-data/$$b"; done
	@program="$$(cd "$$BUILD" && pwd)/purseworth" && cd ledger-data && "$$program" $(ARGS)

test: testing $(BUILD)-sanitize/CMakeCache.txt $(BUILD)-fuzz/CMakeCache.txt
	cmake --build "$$BUILD" -j $(JOBS)
	cd "$$BUILD" && ctest --output-on-failure -j $(JOBS)
	cmake --build "$$BUILD-sanitize" -j $(JOBS)
	cd "$$BUILD-sanitize" && ctest --output-on-failure -j $(JOBS)
	cmake --build "$$BUILD-fuzz" -j $(JOBS)
	cd "$$BUILD-fuzz" && ctest --output-on-failure -j $(JOBS)

# every benchmark, one after the other, each on one processor: the figures of the README
bench: testing
	cmake --build "$$BUILD" -j $(JOBS)
	taskset -c 0 "$$BUILD/bench/ledger_bench" --quick
	taskset -c 0 "$$BUILD/bench/entries_bench"
	taskset -c 0 "$$BUILD/bench/reports_bench"
	taskset -c 0 "$$BUILD/bench/companion_bench"
	taskset -c 0 "$$BUILD/bench/terminal_bench" "$$BUILD/purseworth"

# the README's pictures of the screens, drawn from the program's own cell buffer
pictures: testing
	cmake --build "$$BUILD" -j $(JOBS) --target purseworth_pictures
	"$$BUILD/tests/purseworth_pictures" docs/pictures

# Only the programs are built. What install puts in place, the files (from
# cmake's list, which leaves DESTDIR out) and the folders it makes, is added
# to the manifest of this DESTDIR and PREFIX, so that uninstall removes
# exactly those, whatever other installs the build made.
install: build
	@m=$(MANIFEST) && mkdir -p "$$BUILD/installs" && \
	for d in $(INSTALL_FOLDERS); do \
	  p="$$DESTDIR$$PREFIX/$$d"; while [ ! -d "$$p" ]; do printf '%s\n' "$$p"; p=$$(dirname "$$p"); done; \
	done | cat - "$$m.folders" 2>/dev/null | sort -ru > "$$m.new" && mv "$$m.new" "$$m.folders"
	cmake --install "$$BUILD" --prefix "$$PREFIX"
	@m=$(MANIFEST) && awk '{ print ENVIRON["DESTDIR"] $$0 }' "$$BUILD/install_manifest.txt" | \
	  cat - "$$m.files" 2>/dev/null | sort -u > "$$m.new" && mv "$$m.new" "$$m.files"

uninstall:
	@m=$(MANIFEST) && [ -f "$$m.files" ] || \
	  { echo "make uninstall: nothing was installed from $$BUILD into $$DESTDIR$$PREFIX" >&2; exit 1; }
	@m=$(MANIFEST) && \
	while IFS= read -r f; do echo "-- Removing: $$f"; rm -f -- "$$f"; done < "$$m.files" && \
	while IFS= read -r d; do rmdir -- "$$d" 2>/dev/null || true; done < "$$m.folders" && \
	rm -f -- "$$m.files" "$$m.folders"; rmdir -- "$$BUILD/installs" 2>/dev/null || true

clean:
	rm -rf "$$BUILD" "$$BUILD-sanitize" "$$BUILD-fuzz"
