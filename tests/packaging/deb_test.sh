#!/usr/bin/env bash
# The Debian package as a player gets it: built by CPack from this build tree, unpacked
# into a scratch root, its menu entry and AppStream data checked by the desktop's own
# validators, its icons at every size, and the installed program run headless from
# there, by its bare name as the menu starts it, without --assets.
#
# usage: deb_test.sh BUILD_DIR APP_ID "ICON SIZES" TITLE_SCRIPT TITLE_SCREENSHOT
set -euo pipefail

build=$1 app_id=$2 sizes=$3 title_script=$4 expected_title=$5
# The scratch root lies outside the build tree, as a real installation does: a program
# of the build tree may use the build tree's assets, an installed one never.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rainfold-deb-test.XXXXXX")
fail() { echo "FAIL: $* (files kept in $scratch)" >&2; exit 1; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$scratch"/package/rainfold_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one rainfold_*.deb, found: ${debs[*]}"
deb=${debs[0]}

# One version everywhere: the program, the package and the AppStream release.
version=$("$build/app/rainfold" --version | sed -n 's/^Rainfold //p')
[ -n "$version" ] || fail "rainfold --version printed no version"
[ "$(dpkg-deb -f "$deb" Package)" = rainfold ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
[ "$(basename "$deb")" = "rainfold_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package file name $(basename "$deb")"
# Libraries computed from the program's links, plus what it opens at run time.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for pkg in libc6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libcurl4 fonts-dejavu-core; do
  grep -qx "$pkg" <<< "$depends" || fail "Depends lacks $pkg: $(dpkg-deb -f "$deb" Depends)"
done

root=$scratch/root
dpkg -x "$deb" "$root"
usr=$root/usr
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no menu entry at ${desktop#$root}"
[ -f "$metainfo" ] || fail "no AppStream data at ${metainfo#$root}"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses the AppStream data"
grep -q "<release version=\"$version\"" "$metainfo" || fail "AppStream release is not $version"
grep -qx "Exec=rainfold" "$desktop" || fail "the menu entry must start rainfold with no file arguments"
[ -x "$usr/bin/rainfold" ] || fail "no program at /usr/bin/rainfold"

icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in $sizes; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  file "$png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "${size}x${size} icon is $(file -b "$png")"
done
grep -q "<svg" "$usr/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon"

# Started the way the menu starts it: a bare name found on PATH, from another folder.
mkdir -p "$scratch/elsewhere" "$scratch/data"
cd "$scratch/elsewhere"
PATH="$usr/bin:$PATH" rainfold --headless --window 720x1280 --seed 3 --script "$title_script" \
  --data "$scratch/data" --screenshot "$scratch/title.png" > "$scratch/run.log" 2>&1 ||
  { cat "$scratch/run.log" >&2; fail "the installed program did not run"; }
cmp -s "$scratch/title.png" "$expected_title" ||
  fail "the installed program's title differs from the build's ($scratch/title.png)"

# Without its installed assets it must say so, not borrow the build tree's.
mv "$usr/share/rainfold/assets" "$scratch/assets-away"
if PATH="$usr/bin:$PATH" rainfold --headless --frames 2 --data "$scratch/data" \
  > "$scratch/missing.log" 2>&1; then
  fail "the installed program ran without its assets"
fi
grep -q "cannot find the game assets" "$scratch/missing.log" || { cat "$scratch/missing.log" >&2; fail "no clear message"; }
grep -q "$usr/share/rainfold/assets" "$scratch/missing.log" || fail "the message does not say where it looked"
echo "ok: $(basename "$deb")"
rm -rf "$scratch"
