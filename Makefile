# Rainfold: `make play` builds everything and starts the game; `make test` builds
# everything and runs every test. Both first install any missing Debian packages.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
PLAY_DIR  ?= build/release
TEST_DIR  ?= build/asan
WERROR    := $(if $(CI),ON,OFF)

# Debian 12 packages the build, the asset compiler, the tests and the game need.
PACKAGES := cmake make g++ pkg-config git clang-format \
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

# The browser build: Emscripten, Debian's source packages of its libraries, headless Chromium
# and Node for the browser test.
WEB_DIR      ?= build/web
WEB_TREE     ?= build/web-tree
WEB_DEPS     ?= build/web-deps
WEB_TOOLS    ?= build/web-tools
WEB_PORT     ?= 8080
WEB_PACKAGES := emscripten dpkg-dev chromium nodejs

.PHONY: play test bench peers package deps peer-deps configure-play configure-test preview clean \
  web web-deps web-packages web-tools serve-web test-web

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
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) -LE web

bench: configure-play
	cmake --build $(PLAY_DIR) -j $(JOBS) --target run_benchmarks
	@if [ -f $(WEB_DIR)/index.html ]; then $(MAKE) --no-print-directory web-tools && \
	  node bench/web/bench_web.mjs $(WEB_DIR) $(WEB_TOOLS); fi

# The game as a web page in $(WEB_DIR): index.html, rainfold.js, rainfold.wasm, rainfold.data.
# The assets come from the desktop build; SDL2, SDL2_mixer, zlib and pugixml are built once
# from Debian's source packages into $(WEB_DEPS).
web: configure-play web-deps
	cmake --build $(PLAY_DIR) -j $(JOBS) --target rainfold_assets
	rm -rf $(WEB_TREE)/assets && mkdir -p $(WEB_TREE) && cp -r $(PLAY_DIR)/assets $(WEB_TREE)/assets
	find $(WEB_TREE)/assets \( -name CMakeFiles -o -name Makefile -o -name '*.cmake' \
	  -o -name '*.checked' \) -prune -exec rm -rf {} +
	emcmake cmake -S . -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=Release -DRAINFOLD_WERROR=$(WERROR) \
	  -DRAINFOLD_WEB_DEPS=$(abspath $(WEB_DEPS))/prefix \
	  -DRAINFOLD_WEB_ASSETS=$(abspath $(WEB_TREE))/assets >/dev/null
	cmake --build $(WEB_TREE) -j $(JOBS) --target rainfold
	mkdir -p $(WEB_DIR)
	cp $(WEB_TREE)/app/rainfold.html $(WEB_DIR)/index.html
	cp $(WEB_TREE)/app/rainfold.js $(WEB_TREE)/app/rainfold.wasm $(WEB_TREE)/app/rainfold.data $(WEB_DIR)/
	@echo "The browser version is in $(WEB_DIR): 'make serve-web' and open http://127.0.0.1:$(WEB_PORT)/"

# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's Node modules.
web web-deps: export NODE_PATH := /usr/share/nodejs

web-deps: web-packages
	platform/web/build_deps.sh $(WEB_DEPS)

# Installs what the browser build needs; apt-get source needs a deb-src entry, added once.
web-packages: deps
	@missing=$$(for p in $(WEB_PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi; \
	command -v npm >/dev/null || DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq npm
	@if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then \
	  echo "Adding Debian's source packages to apt (for the browser build's libraries)"; \
	  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' | \
	    $(SUDO) tee /etc/apt/sources.list.d/rainfold-src.sources >/dev/null && \
	  $(SUDO) apt-get update -qq; \
	fi

# The browser test's driver (playwright-core from npm, driving Debian's chromium).
web-tools: web-packages
	@mkdir -p $(WEB_TOOLS)
	@cp platform/web/package.json platform/web/package-lock.json $(WEB_TOOLS)/
	@[ -d $(WEB_TOOLS)/node_modules/playwright-core ] || (cd $(WEB_TOOLS) && npm ci --silent --no-audit --no-fund)

serve-web:
	@[ -f $(WEB_DIR)/index.html ] || $(MAKE) --no-print-directory web
	node platform/web/serve.mjs $(WEB_DIR) $(WEB_PORT)

# The browser test in headless Chromium (CI runs it after 'make test').
test-web: web web-tools configure-test
	cmake --build $(TEST_DIR) -j $(JOBS) --target rainfold
	cd $(TEST_DIR) && ctest --output-on-failure -L web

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

# Formats every C and C++ file git tracks by .clang-format (make test fails on one that
# does not follow it).
format: deps
	tools/format.sh --fix

clean:
	rm -rf build
