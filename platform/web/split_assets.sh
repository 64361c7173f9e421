#!/bin/sh
# Splits the browser build's assets in two: what the title screen needs comes with the page (the
# first download), everything else moves to <later dir> and becomes a second package that the
# page fetches once the title shows (platform/web/engine/scene/frame_loop_web.cpp). The title needs
# the sheets' property lists (every sheet is registered at start), its own sheet, the privacy
# picture, the window icon and the sound that wakes the audio device; fonts' and particles'
# descriptions are small and stay too. Until the rest has arrived the game holds back the player's input, so
# no other screen is opened before its pictures are there. (What the title reads was found by
# tracing the files the desktop opens on the title; the browser test taps through the screens.)
#
#   split_assets.sh <assets dir> <later dir>
set -eu

assets=${1:?usage: split_assets.sh <assets dir> <later dir>}
later=${2:?usage: split_assets.sh <assets dir> <later dir>}
rm -rf "$later"
mkdir -p "$later/assets"
assets=$(cd "$assets" && pwd)
later=$(cd "$later/assets" && pwd)

cd "$assets"
find . -type f | sed 's|^\./||' | while read -r file; do
  case $file in
    *.plist | *.fnt | image/Block_main.* | image/privacy_policy.* | icon/* | nothing2play.*) continue ;;
  esac
  mkdir -p "$later/$(dirname "$file")"
  mv "$file" "$later/$file"
done
find . -type d -empty -delete
# The first package says that a second one is coming; the second says that it has arrived.
printf 'the rest of the game comes in a second package\n' >"$assets/later.expected"
printf 'the rest of the game is here\n' >"$later/later.arrived"
