# Rainfold: `make play` builds everything and starts the game; `make test` builds
# everything and runs every test. Both first install any missing Debian packages.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
PLAY_DIR  ?= build/release
TEST_DIR  ?= build/asan
WERROR    := $(if $(CI),ON,OFF)

# Debian 12 packages the build, the asset compiler, the tests and the game need.
PACKAGES := cmake make g++ pkg-config git \
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libstb-dev libpugixml-dev \
  libcurl4-openssl-dev ca-certificates openssl zlib1g-dev librsvg2-dev libcairo2-dev libfreetype-dev \
  fonts-comfortaa fonts-dejavu-core \
  libgtest-dev libgmock-dev libbenchmark-dev \
  sox libsox-fmt-mp3 espeak-ng lame \
  xvfb xauth xdotool x11-utils valgrind \
  desktop-file-utils appstream dpkg-dev file

# The peers Rainfold is measured against (run as programs only) and the X server they share.
PEER_PACKAGES := ltris quadrapassel xvfb x11-utils

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: play test bench peers package deps peer-deps configure-play configure-test preview clean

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

configure-play: deps
	cmake -S . -B $(PLAY_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAINFOLD_WERROR=$(WERROR)

configure-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DRAINFOLD_SANITIZE=ON -DRAINFOLD_WERROR=$(WERROR)

play: configure-play
	cmake --build $(PLAY_DIR) -j $(JOBS)
	$(PLAY_DIR)/app/rainfold

test: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: configure-play peer-deps
	cmake --build $(PLAY_DIR) -j $(JOBS) --target run_benchmarks

# Rainfold, ltris and quadrapassel idle on their menus under one Xvfb: CPU, memory and
# time to the first frame, three rounds, with the ratios Rainfold / ltris.
peers: configure-play peer-deps
	cmake --build $(PLAY_DIR) -j $(JOBS) --target rainfold rainfold-framewatch
	tools/peers/peers.sh $(PLAY_DIR)

# The Debian package, under $(PLAY_DIR)/package/ (see README: "Installing").
package: configure-play
	cmake --build $(PLAY_DIR) -j $(JOBS) --target package

# Layout review: every screen at 9:16, 3:5 and 3:4 (and all three side by side)
# as PNGs under build/preview/.
preview: configure-play
	cmake --build $(PLAY_DIR) -j $(JOBS) --target rainfold-preview
	$(PLAY_DIR)/tools/preview/rainfold-preview $(PLAY_DIR)/assets build/preview

clean:
	rm -rf build
