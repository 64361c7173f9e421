#!/bin/sh
# Turns a copy of the game's built assets into the browser build's: every PNG becomes a
# lossless WebP (the same pixels, -exact keeps the colour under transparent pixels that the
# sheets' bleeding put there) and every WAV an Ogg Vorbis file, under the same name but for the
# extension (the engine looks for these names first: platform/web/engine/io/image_formats_web.cpp).
# A sheet prepared for RGBA4444 keeps saying so, in the WebP's XMP chunk. Conversions are kept
# in <cache> by the content of their source, so a rebuild converts only what changed.
#
#   web_assets.sh <assets dir> <cache dir> [jobs]
set -eu

usage="usage: web_assets.sh <assets dir> <cache dir> [jobs]"

# convert <file>: one file, in place, through the cache.
convert() {
  file=$1
  sum=$(sha256sum "$file" | cut -c1-32)
  case $file in
    *.png)
      out=${file%.png}.webp
      kept=$cache/$sum.webp
      if [ ! -f "$kept" ]; then
        # The asset compiler's mark of a prepared sheet: a chunk "rfPr" right after the header.
        mark=$(dd if="$file" bs=1 skip=37 count=4 2>/dev/null)
        cwebp -quiet -lossless -exact -z 9 -metadata none "$file" -o "$kept.$$"
        if [ "$mark" = rfPr ]; then
          printf 'bled, rgba4444' >"$kept.$$.xmp"
          webpmux -set xmp "$kept.$$.xmp" "$kept.$$" -o "$kept.$$.marked" 2>/dev/null
          mv "$kept.$$.marked" "$kept.$$"
          rm -f "$kept.$$.xmp"
        fi
        mv "$kept.$$" "$kept"
      fi ;;
    *.wav)
      out=${file%.wav}.ogg
      kept=$cache/$sum.ogg
      if [ ! -f "$kept" ]; then
        # Short effects: quality 3 (about 110 kbit/s for mono) keeps their attacks clean.
        oggenc -Q -q 3 --serial 1 "$file" -o "$kept.$$"
        mv "$kept.$$" "$kept"
      fi ;;
    *) return 0 ;;
  esac
  cp "$kept" "$out"
  rm "$file"
}

# The workers: web_assets.sh --one <cache dir> <file>...
if [ "${1:-}" = --one ]; then
  cache=$2
  shift 2
  for f in "$@"; do convert "$f"; done
  exit 0
fi

assets=${1:?$usage}
cache=${2:?$usage}
jobs=${3:-2}
for tool in cwebp webpmux oggenc sha256sum; do
  command -v "$tool" >/dev/null || {
    echo "web_assets: $tool is missing (Debian's webp and vorbis-tools; 'make web' installs them)" >&2
    exit 1
  }
done
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
find "$assets" -type f \( -name '*.png' -o -name '*.wav' \) -print0 |
  xargs -0 -r -P "$jobs" -n 1 "$0" --one "$cache"
