#!/bin/sh
# Builds the libraries the browser build links (SDL2, SDL2_mixer, zlib, pugixml, libwebp) with
# Emscripten from Debian's own source packages, into <dir>/prefix. Each library is fetched with
# `apt-get source` and built once; a stamp file per library keeps later runs to a check.
# Emscripten's port downloads are never used.
#
#   build_deps.sh <dir>
set -eu

dir=${1:?usage: build_deps.sh <dir>}
mkdir -p "$dir/src" "$dir/build" "$dir/prefix"
dir=$(cd "$dir" && pwd)
prefix=$dir/prefix
jobs=$(nproc 2>/dev/null || echo 2)
export EM_CACHE="${EM_CACHE:-}"  # the Debian package's prebuilt system libraries
[ -n "$EM_CACHE" ] || unset EM_CACHE

# fetch <source package>: unpacks it under src/ and prints the folder.
fetch() {
  pkg=$1
  found=$(find "$dir/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n 1)
  if [ -z "$found" ]; then
    (cd "$dir/src" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
      echo "build_deps: cannot fetch the Debian source package $pkg" \
        "(is a deb-src entry configured? 'make web-deps' adds one)" >&2
      exit 1
    }
    found=$(find "$dir/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n 1)
  fi
  echo "$found"
}

# build <name> <source package> <cmake options...>
build() {
  name=$1 pkg=$2
  shift 2
  [ -f "$dir/$name.stamp" ] && return 0
  src=$(fetch "$pkg")
  echo "build_deps: building $name from $(basename "$src")"
  rm -rf "$dir/build/$name"
  emcmake cmake -S "$src" -B "$dir/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/build/$name.log" 2>&1 &&
  cmake --build "$dir/build/$name" -j "$jobs" >>"$dir/build/$name.log" 2>&1 &&
  cmake --install "$dir/build/$name" >>"$dir/build/$name.log" 2>&1 || {
    echo "build_deps: building $name failed; see $dir/build/$name.log" >&2
    tail -n 30 "$dir/build/$name.log" >&2
    exit 1
  }
  touch "$dir/$name.stamp"
}

# zlib: Debian's source drops files its CMake file lists, so its few C files are compiled here.
if [ ! -f "$dir/zlib.stamp" ]; then
  src=$(fetch zlib)
  echo "build_deps: building zlib from $(basename "$src")"
  rm -rf "$dir/build/zlib" && mkdir -p "$dir/build/zlib" "$prefix/include" "$prefix/lib"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$src/$c.c" -o "$dir/build/zlib/$c.o"
  done
  emar rcs "$prefix/lib/libz.a" "$dir/build/zlib"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  touch "$dir/zlib.stamp"
fi
build pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build sdl2_mixer libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON \
  -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"
# libwebp: the browser build's pictures are lossless WebP (decoder and demuxer only; no tools,
# no threads, which a page without workers cannot use).
build libwebp libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
  -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_USE_THREAD=OFF -DWEBP_NEAR_LOSSLESS=OFF
# Header-only libraries the engine uses come from Debian's -dev packages as they are (stb,
# nlohmann-json); they are copied in so that the browser build sees no other host header.
mkdir -p "$prefix/include"
for h in /usr/include/stb /usr/include/nlohmann; do
  [ -d "$h" ] || { echo "build_deps: $h is missing (Debian's libstb-dev, nlohmann-json3-dev)" >&2; exit 1; }
  rm -rf "$prefix/include/$(basename "$h")"
  cp -r "$h" "$prefix/include/"
done
echo "build_deps: libraries ready in $prefix"
