# Rainfold: `make play` builds the game and starts it; `make test` builds
# everything and runs every test. Both first install any missing Debian packages.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
PLAY_DIR  ?= build/release
TEST_DIR  ?= build/asan
FUZZ_DIR  ?= build/fuzz
# Warnings stop the game's own build in CI; the test build always stops on them.
WERROR    := $(if $(CI),ON,OFF)

# Debian 12 packages the game needs to build and run (`make play`).
PLAY_PACKAGES := cmake make g++ pkg-config \
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev libstb-dev libpugixml-dev nlohmann-json3-dev \
  libcurl4-openssl-dev ca-certificates zlib1g-dev librsvg2-dev libcairo2-dev libfreetype-dev \
  fonts-comfortaa fonts-dejavu-core sox libsox-fmt-mp3 espeak-ng lame

# What the Debian package's build adds (`make package`).
PACKAGE_PACKAGES := $(PLAY_PACKAGES) debhelper dpkg-dev fakeroot

# ... and what the tests, benchmarks and checks add (`make test`, `make bench`).
PACKAGES := $(PACKAGE_PACKAGES) git clang-format clang-tidy openssl \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth xdotool x11-utils evilwm imagemagick weston libgl1-mesa-dri libegl-mesa0 valgrind \
  desktop-file-utils appstream appstream-util appstream-compose lintian man-db file \
  clang libclang-rt-14-dev

# What `make balance` needs for its chart (only it installs them).
BALANCE_PACKAGES := python3 python3-matplotlib

# The peers Rainfold is measured against (run as programs only) and the X server they share.
PEER_PACKAGES := ltris quadrapassel xvfb x11-utils xdotool

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: play test bench peers package deps peer-deps play-deps package-deps configure-play \
  configure-bench configure-test \
  configure-fuzz fuzz durability soak autoplay balance balance-deps preview clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

peer-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PEER_PACKAGES)"

balance-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(BALANCE_PACKAGES)"

play-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PLAY_PACKAGES)"

package-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGE_PACKAGES)"

# The release tree: the game alone at first; `make bench` adds the tests' support and the
# benchmarks to it (and they stay, built only when asked for).
configure-play: play-deps
	cmake -S . -B $(PLAY_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAINFOLD_WERROR=$(WERROR) \
	  $(if $(wildcard $(PLAY_DIR)/CMakeCache.txt),,-DRAINFOLD_TESTS=OFF -DRAINFOLD_BENCH=OFF)

configure-bench: deps
	cmake -S . -B $(PLAY_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAINFOLD_WERROR=$(WERROR) \
	  -DRAINFOLD_TESTS=ON -DRAINFOLD_BENCH=ON

configure-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DRAINFOLD_SANITIZE=ON -DRAINFOLD_WERROR=ON

# The fuzz tree: clang, every library built with libFuzzer's coverage and the sanitizers.
# Its own warnings do not stop the build: it checks the readers, and g++ checks warnings.
configure-fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DRAINFOLD_FUZZ=ON -DRAINFOLD_TESTS=OFF -DRAINFOLD_BENCH=OFF

# The game and its assets only: no test, benchmark or tool but the asset compiler.
play: configure-play
	cmake --build $(PLAY_DIR) -j $(JOBS) --target rainfold
	$(PLAY_DIR)/app/rainfold

# Every test, then every fuzz target for 10 seconds on its corpus, side by side (sixteen
# targets, five at a time: as long as ten targets for 20 seconds took).
test: configure-test configure-fuzz
	cmake --build $(TEST_DIR) -j $(JOBS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) -LE web
	cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS) -L fuzz

# Each fuzz target for 10 minutes or 10 million executions, whichever ends first.
fuzz: configure-fuzz
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	cd $(FUZZ_DIR) && FUZZ_SECONDS=600 FUZZ_RUNS=10000000 ctest --output-on-failure -j $(JOBS) -L fuzz; \
	  status=$$?; cat fuzz/work/*/summary.txt; exit $$status

bench: configure-bench peer-deps
	cmake --build $(PLAY_DIR) -j $(JOBS) --target run_benchmarks
	@if [ -f $(WEB_DIR)/index.html ]; then $(MAKE) --no-print-directory web-tools web-bench && \
	  node bench/web/bench_web.mjs $(WEB_DIR) $(WEB_TOOLS) $(WEB_BENCH_DIR) && \
	  node bench/web/lighthouse.mjs $(WEB_DIR) $(WEB_TOOLS) build/lighthouse.json; fi

# 1,000 kills of the real program while it saves (the test command runs 100).
durability: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && RAINFOLD_DURABILITY_KILLS=1000 ctest -V -R '^Durability\.'

# The balance, measured: 100 autoplayed games of each game type headless under the sanitizers,
# each with its own seed (the test command plays one of each); the figures go in the README.
AUTOPLAY_GAMES ?= 100
autoplay: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS) --target rainfold
	tools/autoplay/balance.sh $(TEST_DIR)/app/rainfold $(AUTOPLAY_GAMES) $(TEST_DIR)/autoplay

# Every level of every pack of the three level types autoplayed at a person's pace (1.5 s a
# piece), BALANCE_SEEDS seeds each, the first level of each type with 100 seeds, and classic
# games; headless, side by side, under the release build. The tables and the chart the README
# shows go to docs/balance/, every game's line to build/balance-results.txt. Debian's own
# python3 runs it, which is the one its matplotlib package serves.
BALANCE_SEEDS ?= 3
balance: configure-play balance-deps
	cmake --build $(PLAY_DIR) -j $(JOBS) --target rainfold
	/usr/bin/python3 tools/autoplay/balance.py $(PLAY_DIR)/app/rainfold docs/balance \
	  --results build/balance-results.txt --seeds $(BALANCE_SEEDS) --jobs $(JOBS)

# An hour of game time headless under the sanitizers, round every screen (the test command
# plays two minutes).
soak: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && RAINFOLD_SOAK_SECONDS=3600 ctest -V -R '^Soak\.'

# Rainfold, ltris and quadrapassel idle on their menus under one Xvfb: CPU, memory and
# time to the first frame, three rounds, with the ratios Rainfold / ltris.
peers: configure-play peer-deps
	cmake --build $(PLAY_DIR) -j $(JOBS) --target rainfold rainfold-framewatch rainfold-busy-play
	tools/peers/peers.sh $(PLAY_DIR)
	tools/peers/peers.sh --busy $(PLAY_DIR)

# The Debian packages (the game and its debug symbols) and the source package, built from
# debian/ by dpkg-buildpackage, under build/deb/ (see README: "Installing").
package: package-deps
	JOBS=$(JOBS) packaging/build_deb.sh build/deb

# Layout review: every screen at 9:16, 3:5 and 3:4 (and all three side by side)
# as PNGs under build/preview/.
preview: configure-play
	cmake --build $(PLAY_DIR) -j $(JOBS) --target rainfold-preview
	$(PLAY_DIR)/tools/preview/rainfold-preview $(PLAY_DIR)/assets build/preview

# Formats every C and C++ file git tracks by .clang-format (make test fails on one that
# does not follow it).
format: deps
	tools/format.sh --fix

clean:
	rm -rf build

include platform/web/web.mk
