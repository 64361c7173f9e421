# The browser build (included by the Makefile): Emscripten, Debian's source packages of its
# libraries, headless Chromium and Node for the browser test. `make web`, `make serve-web`,
# `make test-web`.
WEB_DIR      ?= build/web
WEB_TREE     ?= build/web-tree
WEB_DEPS     ?= build/web-deps
WEB_TOOLS    ?= build/web-tools
WEB_PORT     ?= 8080
# webp and vorbis-tools convert the page's assets; brotli and zopfli compress what it serves.
WEB_PACKAGES := emscripten dpkg-dev chromium nodejs webp vorbis-tools brotli zopfli
RAINFOLD_VERSION := $(shell sed -n 's/^project.Rainfold VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

.PHONY: web web-deps web-bench web-packages web-tools serve-web test-web

# The game as a web page in $(WEB_DIR): index.html and, under names with a hash of their content,
# rainfold.js, rainfold.wasm and rainfold.data (what the title needs), rainfold-later.js and
# rainfold-later.data (the rest, fetched while the title shows: split_assets.sh), each with its
# gzip and brotli forms (publish.mjs); the web app's manifest and icons, and the service worker
# that keeps them all for offline.
# The assets come from the desktop build, pictures as lossless WebP and sounds as Ogg Vorbis
# (platform/web/web_assets.sh); SDL2, SDL2_mixer, zlib, pugixml and libwebp are built once
# from Debian's source packages into $(WEB_DEPS).
web: configure-play web-deps
	cmake --build $(PLAY_DIR) -j $(JOBS) --target rainfold_assets
	rm -rf $(WEB_TREE)/assets && mkdir -p $(WEB_TREE) && cp -r $(PLAY_DIR)/assets $(WEB_TREE)/assets
	find $(WEB_TREE)/assets \( -name CMakeFiles -o -name Makefile -o -name '*.cmake' \
	  -o -name '*.checked' \) -prune -exec rm -rf {} +
	platform/web/web_assets.sh $(WEB_TREE)/assets $(WEB_TREE)/converted $(JOBS)
	platform/web/split_assets.sh $(WEB_TREE)/assets $(WEB_TREE)/later
	emcmake cmake -S . -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=Release -DRAINFOLD_WERROR=$(WERROR) \
	  -DRAINFOLD_WEB_DEPS=$(abspath $(WEB_DEPS))/prefix \
	  -DRAINFOLD_STB_INCLUDE_DIR=$(abspath $(WEB_DEPS))/prefix/include/stb \
	  -DRAINFOLD_WEB_ASSETS=$(abspath $(WEB_TREE))/assets >/dev/null
	cmake --build $(WEB_TREE) -j $(JOBS) --target rainfold
	mkdir -p $(WEB_DIR)
	cp $(WEB_TREE)/app/rainfold.html $(WEB_DIR)/index.html
	cp $(WEB_TREE)/app/rainfold.js $(WEB_TREE)/app/rainfold.wasm $(WEB_TREE)/app/rainfold.data $(WEB_DIR)/
	cd $(WEB_DIR) && python3 /usr/share/emscripten/tools/file_packager.py rainfold-later.data \
	  --preload $(abspath $(WEB_TREE))/later/assets@/assets --js-output=rainfold-later.js --no-node
	cp platform/web/manifest.json $(PLAY_DIR)/web-icons/*.png $(WEB_DIR)/
	platform/web/splash.sh $(PLAY_DIR)/assets/image/Block_main.png \
	  $(PLAY_DIR)/assets/image/Block_main.plist $(WEB_DIR)/splash.webp
	node platform/web/publish.mjs $(WEB_DIR)
	@# Last: the service worker lists whatever build/web now holds.
	node platform/web/write_service_worker.mjs $(WEB_DIR) $(RAINFOLD_VERSION)
	@echo "The browser version is in $(WEB_DIR): 'make serve-web' and open http://127.0.0.1:$(WEB_PORT)/"

# The benchmarks' page of the busiest play screen (bench/web), beside the game's page.
WEB_BENCH_DIR ?= build/web-bench
web-bench: web
	cmake --build $(WEB_TREE) -j $(JOBS) --target rainfold-busy
	mkdir -p $(WEB_BENCH_DIR)
	cp $(WEB_TREE)/bench/web/rainfold-busy.html $(WEB_BENCH_DIR)/index.html
	cp $(WEB_TREE)/bench/web/rainfold-busy.js $(WEB_TREE)/bench/web/rainfold-busy.wasm \
	  $(WEB_TREE)/bench/web/rainfold-busy.data $(WEB_BENCH_DIR)/

# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's Node modules.
web web-deps web-bench test-web: export NODE_PATH := /usr/share/nodejs

web-deps: web-packages
	platform/web/build_deps.sh $(WEB_DEPS)

# Installs what the browser build needs; apt-get source needs a deb-src entry, added once.
web-packages: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_PACKAGES)"
	@command -v npm >/dev/null || DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq npm
	@if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then \
	  echo "Adding Debian's source packages to apt (for the browser build's libraries)"; \
	  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' | \
	    $(SUDO) tee /etc/apt/sources.list.d/rainfold-src.sources >/dev/null && \
	  $(SUDO) apt-get update -qq; \
	fi

# The browser test's driver (playwright-core from npm, driving Debian's chromium) and Lighthouse,
# installed again whenever the lock file changes.
web-tools: web-packages
	@mkdir -p $(WEB_TOOLS)
	@cp platform/web/package.json platform/web/package-lock.json $(WEB_TOOLS)/
	@cmp -s $(WEB_TOOLS)/package-lock.json $(WEB_TOOLS)/node_modules/.rainfold-lock || \
	  (cd $(WEB_TOOLS) && npm ci --silent --no-audit --no-fund && cp package-lock.json node_modules/.rainfold-lock)

serve-web:
	@[ -f $(WEB_DIR)/index.html ] || $(MAKE) --no-print-directory web
	node platform/web/serve.mjs $(WEB_DIR) $(WEB_PORT)

# The browser test in headless Chromium (CI runs it after 'make test').
test-web: web web-tools configure-test
	cmake --build $(WEB_TREE) -j $(JOBS) --target rainfold-span-kernels-test
	cmake --build $(TEST_DIR) -j $(JOBS) --target rainfold
	cd $(TEST_DIR) && ctest --output-on-failure -L web
