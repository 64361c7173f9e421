#!/usr/bin/env bash
# The Debian packages as a distribution builds them and a player gets them: the source
# package and the binary packages built from debian/ (packaging/build_deb.sh, keeping the
# compiled objects of an earlier run of this test), lintian --pedantic without an error or a
# warning, the hardening Debian asks for, the debug symbols in their own package, the
# AppStream data composed and validated on the installed tree, the manual page rendered,
# and the installed program started from <root>/usr/games: headless with a script, and bare,
# without options, in a window of its own X server, where it must draw the title.
#
# usage: deb_test.sh SOURCE_DIR BUILD_DIR APP_ID "ICON SIZES"
set -euo pipefail

src=$1 build=$2 app_id=$3 sizes=$4
# The scratch root lies outside the build tree, as a real installation does: a program
# of the build tree may use the build tree's assets, an installed one never.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rainfold-deb-test.XXXXXX")
fail() { echo "FAIL: $* (files kept in $scratch)" >&2; exit 1; }
step() { printf '%s  %s\n' "$(date +%T)" "$*"; }

out=$build/deb
step "building the packages in $out"
JOBS=${RAINFOLD_DEB_JOBS:-3} "$src/packaging/build_deb.sh" "$out" --reuse > "$scratch/build.txt" ||
  fail "the packages did not build: $(cat "$scratch/build.txt")"
arch=$(dpkg --print-architecture)
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
deb=$out/rainfold_${version}_$arch.deb
data_deb=$out/rainfold-data_${version}_all.deb
dbgsym=$(ls "$out"/rainfold-dbgsym_"${version}"_"$arch".*deb 2>/dev/null | head -1)
dsc=$out/rainfold_$version.dsc
changes=$out/rainfold_${version}_$arch.changes
for f in "$deb" "$data_deb" "$dsc" "$changes"; do [ -f "$f" ] || fail "no $(basename "$f")"; done
[ -n "$dbgsym" ] || fail "no debug-symbols package rainfold-dbgsym"

# One version everywhere: the changelog, the program, the build and the AppStream release.
[ "$("$build/app/rainfold" --version)" = "Rainfold $version" ] ||
  fail "rainfold --version is not $version: $("$build/app/rainfold" --version)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for pkg in libc6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libcurl4 fonts-dejavu-core rainfold-data; do
  grep -qx "$pkg" <<< "$depends" || fail "Depends lacks $pkg: $(dpkg-deb -f "$deb" Depends)"
done

step "lintian --pedantic"
lintian --pedantic --display-info --fail-on error,warning "$changes" "$dsc" > "$scratch/lintian.txt" 2>&1 ||
  { cat "$scratch/lintian.txt" >&2; fail "lintian finds errors or warnings"; }
if grep -q '^[EW]: ' "$scratch/lintian.txt"; then
  cat "$scratch/lintian.txt" >&2
  fail "lintian finds errors or warnings"
fi

root=$scratch/root
dpkg -x "$deb" "$root"
dpkg -x "$data_deb" "$root"
usr=$root/usr
game=$usr/games/rainfold
[ -x "$game" ] || fail "no program at /usr/games/rainfold"
[ ! -e "$usr/bin/rainfold" ] || fail "a program in /usr/bin as well"
[ -f "$usr/share/doc/rainfold/copyright" ] || fail "no copyright file"
[ -f "$usr/share/doc/rainfold-data/copyright" ] || fail "no copyright file for rainfold-data"
[ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "rainfold-data is not Architecture: all"
grep -q '^License: OFL-1.1' "$usr/share/doc/rainfold/copyright" || fail "the fonts' licence is not in the copyright file"
grep -q 'SIL OPEN FONT LICENSE' "$usr/share/rainfold/assets/MFont/ABOUT-FONTS.txt" ||
  fail "the bitmap fonts travel without their licence"
grep -q 'face="Rainfold Lettering"' "$usr/share/rainfold/assets/MFont/cg-32.fnt" ||
  fail "the bitmap fonts carry the name of the font they are rendered from"

step "hardening"
elf_dynamic=$(readelf -d "$game")
grep -q 'BIND_NOW\|FLAGS_1.*NOW' <<< "$elf_dynamic" || fail "not linked with immediate binding"
grep -q GNU_RELRO <<< "$(readelf -lW "$game")" || fail "no read-only relocations"
grep -q 'DYN (Position-Independent Executable file)\|DYN (Shared object file)' <<< "$(readelf -hW "$game")" ||
  fail "not position-independent"
symbols=$(readelf --dyn-syms -W "$game")
grep -q '__stack_chk_fail' <<< "$symbols" || fail "no stack protector"
grep -qE '__[a-z]+_chk(@|$| )' <<< "$symbols" || fail "no fortified functions"
# Stack-clash protection leaves no mark in the program, and Debian 12's C library links
# start files without the control-flow marks, which drops them from any program: the
# compiler's flags say it for every file of ours.
commands=$out/rainfold-$version/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/compile_commands.json
grep -q 'block_play.cpp' "$commands" || fail "no compile commands in $commands"
protection=(-fstack-clash-protection -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
[ "$arch" = amd64 ] && protection+=(-fcf-protection)
for flag in "${protection[@]}"; do
  without=$(grep '"command"' "$commands" | grep -v -e "$flag" || true)
  if [ -n "$without" ]; then
    fail "a file compiled without $flag"
  fi
done
build_id=$(readelf -nW "$game" | sed -n 's/.*Build ID: *//p')
dbgsym_files=$(dpkg-deb -c "$dbgsym")
grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" <<< "$dbgsym_files" ||
  fail "the debug-symbols package has no symbols for the program (build id $build_id)"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "rainfold (= $version)" ] || fail "dbgsym Depends"

step "menu entry, icons and AppStream"
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no menu entry at ${desktop#$root}"
[ -f "$metainfo" ] || fail "no AppStream data at ${metainfo#$root}"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
appstreamcli validate --no-net --pedantic "$metainfo" > "$scratch/validate.txt" 2>&1 ||
  { cat "$scratch/validate.txt" >&2; fail "appstreamcli refuses the AppStream data"; }
appstream-util validate-strict --nonet "$metainfo" > "$scratch/validate-strict.txt" 2>&1 ||
  { cat "$scratch/validate-strict.txt" >&2; fail "appstream-util validate-strict refuses the AppStream data"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "AppStream release is not $version"
grep -qx "Exec=rainfold" "$desktop" || fail "the menu entry must start rainfold with no file arguments"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in $sizes; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  grep -q "PNG image data, $size x $size, 8-bit/color RGBA" <<< "$(file "$png")" ||
    fail "${size}x${size} icon is $(file -b "$png")"
done
grep -q "<svg" "$usr/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon"
# A software centre's catalogue is composed from the installed tree.
appstreamcli compose --no-net --no-color --origin rainfold --result-root "$scratch/compose" \
  "$root" > "$scratch/compose.txt" 2>&1 ||
  { cat "$scratch/compose.txt" >&2; fail "appstreamcli compose fails"; }
catalog=$scratch/compose/usr/share/swcatalog/xml/rainfold.xml.gz
[ -f "$catalog" ] || { cat "$scratch/compose.txt" >&2; fail "compose wrote no catalogue"; }
zcat "$catalog" > "$scratch/catalog.xml"
grep -q "<id>$app_id</id>" "$scratch/catalog.xml" || { cat "$scratch/compose.txt" >&2; fail "the catalogue lacks $app_id"; }
for size in 64 128; do
  grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">$app_id.png</icon>" "$scratch/catalog.xml" &&
    [ -f "$scratch/compose/usr/share/swcatalog/icons/rainfold/${size}x$size/$app_id.png" ] ||
    { cat "$scratch/compose.txt" >&2; fail "the catalogue has no ${size}-pixel icon for the game"; }
done
if grep -qiE '^[ -]*(E|W|error|warning)[: ]' "$scratch/compose.txt"; then
  cat "$scratch/compose.txt" >&2
  fail "compose reports a problem"
fi

step "manual page"
page=$usr/share/man/man6/rainfold.6.gz
[ -f "$page" ] || fail "no manual page"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" > "$scratch/man.txt" 2> "$scratch/man-warnings.txt" ||
  fail "man cannot render the page"
[ ! -s "$scratch/man-warnings.txt" ] || { cat "$scratch/man-warnings.txt" >&2; fail "man warns"; }
for part in "INPUT SCRIPTS" "FILES" "ENVIRONMENT" "settings.ini" "RAINFOLD_LOG" "keydown"; do
  grep -q "$part" "$scratch/man.txt" || fail "the manual page lacks $part"
done
help=$("$game" --help)
grep -q "man 6 rainfold" <<< "$help" || fail "--help does not point to the manual page"
if grep -q README <<< "$help"; then fail "--help points to a README that is not installed"; fi

# Started the way the menu starts it: a bare name found on PATH, from another folder, with
# a home of its own.
mkdir -p "$scratch/elsewhere" "$scratch/home"
cd "$scratch/elsewhere"
run_env=(env -u RAINFOLD_DATA_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u RAINFOLD_SETTINGS
  -u RAINFOLD_LOG HOME="$scratch/home" PATH="$usr/games:$PATH")

step "the installed program, headless"
# The title about as long after the start as the window's picture below is taken.
echo "270 quit" > "$scratch/title.txt"
"${run_env[@]}" rainfold --headless --window 450x800 --seed 3 --script "$scratch/title.txt" \
  --screenshot "$scratch/title-headless.png" > "$scratch/headless.txt" 2>&1 ||
  { cat "$scratch/headless.txt" >&2; fail "the installed program did not run headless"; }
[ ! -s "$scratch/headless.txt" ] || { cat "$scratch/headless.txt" >&2; fail "a headless start printed something"; }
data=$scratch/home/.local/share/rainfold
[ -f "$data/store.json" ] || fail "no saved data in $data"
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is $(stat -c %a "$data"), not 700"
[ "$(stat -c %a "$scratch/home/.local/share")" = 700 ] || fail "the folders made for it are not 700"

step "the installed program, bare, in a window"
# Its own X server; the title is compared with the headless one, allowing for the
# animations the two catch at different moments.
cat > "$scratch/window.sh" <<EOF
set -eu
"\$@" > "$scratch/window.txt" 2>&1 &
game=\$!
xdotool search --sync --onlyvisible --name '^Rainfold\$' > "$scratch/window-id" 2>/dev/null &
finder=\$!
for i in \$(seq 100); do [ -s "$scratch/window-id" ] && break; sleep 0.1; done
kill \$finder 2>/dev/null || true
[ -s "$scratch/window-id" ] || { kill \$game; exit 3; }
sleep 4
import -window "\$(head -1 "$scratch/window-id")" "$scratch/title-window.png"
kill -TERM \$game
status=0
wait \$game || status=\$?
echo \$status > "$scratch/window-status"
EOF
xvfb-run -a -s "-screen 0 1024x1024x24" bash "$scratch/window.sh" \
  "${run_env[@]}" SDL_VIDEODRIVER= SDL_AUDIODRIVER= ASAN_OPTIONS=detect_leaks=0 rainfold ||
  { cat "$scratch/window.txt" >&2 || true; fail "the installed program showed no window"; }
[ "$(cat "$scratch/window-status")" = 143 ] ||
  { cat "$scratch/window.txt" >&2; fail "the game did not end at SIGTERM as it should"; }
# Nothing but warnings (a machine without a sound card gets one) and the signal's line.
if grep -qv '^rainfold: warning: \|^rainfold: ended by signal 15$' "$scratch/window.txt"; then
  cat "$scratch/window.txt" >&2
  fail "a normal start printed more than warnings"
fi
[ "$(grep -c . "$scratch/window.txt")" -le 2 ] || { cat "$scratch/window.txt" >&2; fail "more than one warning"; }
[ "$(identify -format '%wx%h' "$scratch/title-window.png")" = 450x800 ] ||
  fail "the window is $(identify -format '%wx%h' "$scratch/title-window.png"), not 450x800"
differing=$(compare -metric AE -fuzz 12% "$scratch/title-window.png" "$scratch/title-headless.png" \
  null: 2>&1 || true)
differing=${differing%% *}
[ "${differing%.*}" -lt $((450 * 800 / 20)) ] ||
  fail "the window does not show the title: $differing of 360000 pixels differ ($scratch/title-window.png)"

# Without its installed assets it must say so, not borrow the build tree's.
mv "$usr/share/rainfold/assets" "$scratch/assets-away"
if "${run_env[@]}" rainfold --headless --frames 2 > "$scratch/missing.txt" 2>&1; then
  fail "the installed program ran without its assets"
fi
grep -q "cannot find the game assets" "$scratch/missing.txt" || { cat "$scratch/missing.txt" >&2; fail "no clear message"; }
grep -q "$usr/share/rainfold/assets" "$scratch/missing.txt" || fail "the message does not say where it looked"
step "ok: $(basename "$deb") $(basename "$data_deb") $(basename "$dbgsym") $(basename "$dsc")"
rm -rf "$scratch"
