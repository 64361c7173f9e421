#!/usr/bin/env bash
# The Debian packages, built as a distribution builds them, from debian/: a copy of the
# source tree (the files git knows, as they stand in the working tree) in
# OUT/rainfold-<version>/, its source package (dpkg-source -b), then
# `dpkg-buildpackage -us -uc -b` there. The packages, the .changes and the source package
# land in OUT; the working tree itself stays clean.
#
# usage: build_deb.sh OUT [--reuse]
#   --reuse   keep the compiled objects of an earlier run in OUT (the packaging test), so
#             that only what changed is compiled again; without it every run starts clean.
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
out=$1
reuse=${2:-}
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
tree=$out/rainfold-$version
objects=$out/objects-kept
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out/rainfold-$version
objects=$out/objects-kept

# The tree is copied afresh each time; only the build folder of an earlier run is kept
# aside when asked. tar keeps the files' times, so make compiles only what changed.
rm -rf "$objects"
if [ "$reuse" = --reuse ] && [ -d "$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" ]; then
  mv "$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" "$objects"
fi
rm -rf "$tree"
mkdir -p "$tree"
if git -C "$src" rev-parse --git-dir > /dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree"
else
  (cd "$src" && tar --exclude=./build --exclude=./.git -cf - .) | tar -xf - -C "$tree"
fi

rm -f "$out"/rainfold_"$version"* "$out"/rainfold-dbgsym_"$version"* "$out"/rainfold-data_"$version"*
(cd "$out" && dpkg-source -b "rainfold-$version" > source.log 2>&1) ||
  { cat "$out/source.log" >&2; echo "dpkg-source could not build the source package" >&2; exit 1; }

flags=(-us -uc -b)
# Objects of a tree that was moved are of no use: CMake refuses a cache made elsewhere.
if [ -d "$objects" ] &&
  ! grep -qx "CMAKE_CACHEFILE_DIR:INTERNAL=$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" \
    "$objects/CMakeCache.txt" 2> /dev/null; then
  rm -rf "$objects"
fi
if [ -d "$objects" ]; then
  mv "$objects" "$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"
  flags+=(-nc)  # no clean first: the kept objects are the point
fi
jobs=${JOBS:-$(nproc)}
cd "$tree"
DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage "${flags[@]}" \
  > "$out/build.log" 2>&1 ||
  { tail -60 "$out/build.log" >&2; echo "dpkg-buildpackage failed (log: $out/build.log)" >&2; exit 1; }
ls "$out"/*.deb
