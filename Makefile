# make test   installs what is missing, builds and runs every test
# make bench  runs the benchmarks and prints each ours/peer ratio
# make shuffle  every test program once more with its tests shuffled
# make sanitize  the same tests under AddressSanitizer and UBSan
# make sanitize-shuffle  the sanitizer build's programs shuffled
# make tsan   the polling-thread tests under ThreadSanitizer, in build-tsan/
# make fuzz   builds the libFuzzer targets (and only them) with clang into build-fuzz/fuzz/
# make fuzz-run  runs each fuzz target for FUZZ_SECONDS (30) on a copy of its seeds
# make demo  writes the test game as build/demo/demo.rpgdir and build/demo/demo.rpg,
#            and a folder of games for the file browser, build/demo/games/
# make run   builds the player and starts it in a window on the test game
#            (make run GAME=path plays another)

PACKAGES := build-essential binutils cmake ninja-build python3 pkg-config gzip coreutils locales lua5.4 \
            libgtest-dev libgmock-dev googletest libbenchmark-dev liblodepng-dev \
            libsdl1.2-compat-dev libsdl-mixer1.2-dev libx11-dev \
            xvfb xauth xdotool imagemagick \
            timgm6mb-soundfont sox libsox-fmt-base python3-mido xclip
PACKAGES += giflib-tools gifsicle libjpeg-turbo-progs pngcheck
PACKAGES += libtsan2
JOBS     := $(shell nproc 2>/dev/null || echo 4)
BUILD    := build
ASAN     := build-asan
TSAN     := build-tsan
TSAN_TESTS := platform_polling_thread_test
FUZZ     := build-fuzz
FUZZ_SECONDS := 30
DEMO     := $(BUILD)/demo/demo.rpg
GAME     ?= $(DEMO)
# What the test game is written from: the builder, its script sources (the
# new-game and map autorun scripts), the script assembler and the archive and
# document writers it imports.
DEMO_SOURCES := tests/gamedata/testgame.py tests/gamedata/demo_games.py $(wildcard tests/gamedata/testgame/*.py) \
                $(wildcard tests/gamedata/testgame/*.qs) tests/script/qsasm.py $(wildcard tests/storage/*.py)

.PHONY: all deps configure build test shuffle sanitize sanitize-shuffle tsan bench fuzz fuzz-run clean demo run \
        run-display

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "sudo apt-get install$$missing"; \
	    exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300
	scripts/check_floors.sh $(BUILD)

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DMVL_SANITIZE=ON -DMVL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug

# Every test program once more, its tests in shuffled order (fixed seed).
shuffle: build
	MVL_SHUFFLE_JOBS=$(JOBS) scripts/run_shuffled.sh $(BUILD)

SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && $(SANITIZER_ENV) ctest -j $(JOBS) --output-on-failure --timeout 600 -LE plain_only

sanitize-shuffle: sanitize
	$(SANITIZER_ENV) MVL_SHUFFLE_JOBS=$(JOBS) scripts/run_shuffled.sh $(ASAN) plain_only

$(TSAN)/build.ninja:
	cmake -S . -B $(TSAN) -G Ninja -DMVL_TSAN=ON -DMVL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

tsan: deps $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS) --target $(TSAN_TESTS)
	for t in $(TSAN_TESTS); do TSAN_OPTIONS=halt_on_error=1 $(TSAN)/tests/$$t || exit 1; done

bench: build
	scripts/run_benchmarks.sh $(BUILD)

$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DMVL_FUZZ=ON -DMVL_BENCH=OFF -DMVL_TESTS=OFF

fuzz: PACKAGES += clang libclang-rt-14-dev
fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers

# Each target on a copy of its seeds in build-fuzz/fuzz-work/, all at once;
# a crash, leak or hang fails.
fuzz-run: fuzz
	scripts/run_fuzzers.sh $(FUZZ) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) $(FUZZ)

# The test game, written afresh by tests/gamedata/testgame.py; the archive
# gets its name only once it is whole, so a build cut short is never taken
# for an up-to-date game. The games folder comes first for the same reason.
define write_demo
	rm -rf $(BUILD)/demo
	mkdir -p $(BUILD)/demo
	python3 tests/gamedata/demo_games.py $(BUILD)/demo/games
	python3 tests/gamedata/testgame.py build $(BUILD)/demo/demo.rpgdir $(DEMO).part
	mv $(DEMO).part $(DEMO)
endef

demo:
	$(write_demo)

$(DEMO): $(DEMO_SOURCES)
	$(write_demo)

# The player in a window on GAME; the test game is written first when GAME
# is it and it is missing or older than what it is made from. Make fails
# when the player ends with a status other than 0.
run: run-display configure $(filter $(DEMO),$(GAME))
	cmake --build $(BUILD) -j $(JOBS) --target maverlin
	$(BUILD)/maverlin "$(GAME)"

# Without a display there is no window to play in: say so before building.
run-display:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run needs a display (DISPLAY or WAYLAND_DISPLAY is not set)"; exit 1; \
	fi
