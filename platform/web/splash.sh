#!/bin/sh
# The picture the page shows at once, while the game loads: the title screen's background (the
# frame p1-01.png of the title's sheet), which is all the title's first frame shows but its
# small buttons, so the game's first frame takes its place without a jump. A small lossy WebP at
# half the design's size: a few kilobytes the page asks for before anything else, stretched
# over the canvas's place as the game covers it (centred, cropped, never letterboxed).
#
#   splash.sh <title sheet .png> <its .plist> <out .webp>
set -eu

sheet=${1:?usage: splash.sh <sheet.png> <sheet.plist> <out.webp>}
plist=${2:?usage: splash.sh <sheet.png> <sheet.plist> <out.webp>}
out=${3:?usage: splash.sh <sheet.png> <sheet.plist> <out.webp>}
# The frame's rectangle in the sheet, "{{x,y},{w,h}}", from its entry's first <string>.
rect=$(sed -n '/<key>p1-01.png<\/key>/,/<\/dict>/{s/.*<key>frame<\/key>.*//;s/.*<string>{{\([0-9]*\),\([0-9]*\)},{\([0-9]*\),\([0-9]*\)}}<\/string>.*/\1 \2 \3 \4/p}' "$plist" | head -n 1)
set -- $rect
if [ $# -ne 4 ]; then
  echo "splash: no frame p1-01.png in $plist" >&2
  exit 1
fi
cwebp -quiet -q 70 -m 6 -metadata none -crop "$1" "$2" "$3" "$4" -resize $(($3 / 2)) $(($4 / 2)) \
  "$sheet" -o "$out"
