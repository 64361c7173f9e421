#!/usr/bin/env python3
"""Writes the SVG sources of Rainfold's application icon into this folder.

Run it after changing the icon: `python3 assets/icon/draw_icon.py`. Like the sheet
generator, its output is committed and the build only renders it.

The icon is the title's night sky on a rounded tile with the game's glossy cells: a
purple T hangs one row above the gap it is about to fill, its suggested resting
place outlined the way the game outlines it. Everything stands on a 16 x 16 grid,
so cell edges land on whole pixels at every size the theme asks for (16 to 512).

- rainfold.svg     the full drawing, rendered for 48 px and up, and the scalable icon
- rainfold-16.svg  the same picture redrawn pixel by pixel for 16 and 32 px, where
- rainfold-32.svg  rain, gloss and outlines would only blur
- rainfold-maskable.svg  the full drawing on a full-bleed square, for phones' home screens
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "sheets"))

from svg_kit import KIND, Doc, Lcg, f, gem  # noqa: E402

SCRIPT = "assets/icon/draw_icon.py"
GRID = 16
SKY = ("#120c38", "#2a1f6e", "#4a2f86")  # the title's sky, top to bottom
EDGE = "#8d7ff0"

# Cells as (column, row) with row 0 at the bottom of the 4 x 4 well.
STACK = [((0, 0), "I"), ((1, 0), "L"), ((3, 0), "S"), ((0, 1), "Z")]
FALLING = [(2, 1), (1, 2), (2, 2), (3, 2)]  # the T, one row above its place
RESTING = [(2, 0), (1, 1), (3, 1)]  # where it lands, minus the cell it already covers
CELL = 3  # grid units per cell
WELL_X, WELL_BOTTOM = 2, 14  # grid units: left edge and bottom edge of the well


def cell_box(col, row, unit):
    """Top-left corner (SVG y down) and side of a cell, in pixels of a canvas of 16 units."""
    x = (WELL_X + col * CELL) * unit
    y = (WELL_BOTTOM - (row + 1) * CELL) * unit
    return x, y, CELL * unit


def tile_gradient(d):
    return d.vgrad(SKY[0], SKY[2], SKY[1], key="icon_sky")


def well_art(d, u):
    """What the tile holds: the glow, the rain, the falling T with its trails above the
    stack and the suggested resting place, for a canvas of 16 units of `u` pixels."""
    # a soft glow behind the falling piece, as the title's bokeh, inside the tile
    glow = d.radial("#b7a8ff", "#b7a8ff", key="icon_glow", inner_op=0.35, outer_op=0.0)
    body = '<circle cx="%s" cy="%s" r="%s" fill="url(#%s)"/>' % (f(8.5 * u), f(6.5 * u), f(5.5 * u), glow)
    body += rain_streaks(u)
    # motion streaks above the falling bar
    fade = d.define("icon_trail", '<linearGradient id="icon_trail" x1="0" y1="0" x2="0" y2="1">'
                    '<stop offset="0" stop-color="#e4a6ff" stop-opacity="0"/>'
                    '<stop offset="1" stop-color="#e4a6ff" stop-opacity="0.55"/></linearGradient>')
    for col in (1, 2, 3):
        x, y, s = cell_box(col, 2, u)
        body += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#%s)"/>' % (
            f(x + s * 0.36), f(y - 2.2 * u), f(s * 0.28), f(2.2 * u - 0.25 * u), f(s * 0.14), fade)
    # the suggested resting place, a pale outline as the game draws its suggestions
    for col, row in RESTING:
        x, y, s = cell_box(col, row, u)
        inset = s * 0.12
        body += ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffffff" fill-opacity="0.14" '
                 'stroke="#ffffff" stroke-opacity="0.75" stroke-width="%s"/>' % (
                     f(x + inset), f(y + inset), f(s - 2 * inset), f(s - 2 * inset), f(s * 0.14),
                     f(s * 0.09)))
    for (col, row), kind in STACK:
        x, y, s = cell_box(col, row, u)
        body += gem(d, kind, x, y, s)
    for col, row in FALLING:
        x, y, s = cell_box(col, row, u)
        body += gem(d, "T", x, y, s)
    return body


def full_icon():
    size = 512
    u = size // GRID
    d = Doc()
    tile = (u, u, 14 * u, 14 * u)
    r = 2.6 * u
    sky = tile_gradient(d)
    # Plain shapes only (no filters, no clipping), so that every icon loader draws the
    # scalable icon as it is meant: the soft shadow is a few widening translucent tiles.
    for k in range(8):
        g = 0.05 * u * k
        body_k = '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#0d0a26" opacity="0.07"/>' % (
            f(u - g), f(u - g + 0.3 * u), f(14 * u + 2 * g), f(14 * u + 2 * g), f(r + g))
        body = body_k if k == 0 else body + body_k
    body += '<rect x="%d" y="%d" width="%d" height="%d" rx="%s" fill="url(#%s)"/>' % (tile + (f(r), sky))
    body += well_art(d, u)
    # a fine light rim keeps the tile apart from dark panels and docks
    body += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="none" stroke="%s" stroke-opacity="0.7" ' \
            'stroke-width="%s"/>' % (f(u + 0.06 * u), f(u + 0.06 * u), f(14 * u - 0.12 * u), f(14 * u - 0.12 * u),
                                     f(r - 0.06 * u), EDGE, f(0.12 * u))
    d.frame("icon", body)
    d.write(os.path.join(HERE, "rainfold.svg"), size, size, SCRIPT)


def maskable_icon():
    """The phone's home-screen icon: the sky fills the whole square, since the launcher cuts
    its own shape out of it (a circle, a squircle, a rounded square), and the picture sits
    inside the middle circle of 80 % that every such shape keeps."""
    size = 512
    u = size // GRID
    d = Doc()
    sky = tile_gradient(d)
    body = '<rect x="0" y="0" width="%d" height="%d" fill="url(#%s)"/>' % (size, size, sky)
    # The well's cells span 12 x 11 units around (8, 8.5): shrunk to fit the circle whole.
    k = 0.78
    body += '<g transform="translate(%s %s) scale(%s)">%s</g>' % (
        f(size / 2 - 8 * u * k), f(size / 2 - 8.5 * u * k), f(k), well_art(d, u))
    d.frame("icon", body)
    d.write(os.path.join(HERE, "rainfold-maskable.svg"), size, size, SCRIPT)


def rain_streaks(u):
    """Faint slanted streaks, each wholly inside the tile's straight-edged middle."""
    rnd = Lcg(11)
    out = '<g stroke="#cfd8ff" stroke-linecap="round" fill="none">'
    lo, hi = 1.5 * u, 14.5 * u
    for _ in range(40):
        x = (1 + rnd.next() * 15) * u
        y = (0.5 + rnd.next() * 12) * u
        ln = (0.9 + rnd.next() * 1.3) * u
        op = 0.12 + 0.22 * rnd.next()
        width = 0.07 * u + rnd.next() * 0.05 * u
        x2, y2 = x - ln * 0.28, y + ln
        if not (lo <= x2 and x <= hi and lo <= y and y2 <= hi):
            continue
        out += '<line x1="%s" y1="%s" x2="%s" y2="%s" stroke-width="%s" opacity="%s"/>' % (
            f(x), f(y), f(x2), f(y2), f(width), f(round(op, 3)))
    return out + "</g>"


def pixel_gem(kind, x, y, s):
    """A cell drawn on whole pixels: light top-left edge, dark bottom-right edge."""
    light, base, dark = KIND[kind]
    e = max(1, s // 6)
    out = '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, s, s, dark)
    out += '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, s - e, s - e, base)
    if s >= 6:
        out += '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, s - e, e, light)
        out += '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, e, s - e, light)
        out += '<rect x="%d" y="%d" width="%d" height="%d" fill="#ffffff"/>' % (x + e, y + e, e, e)
    else:
        out += '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, e, e, light)
    return out


def small_icon(size):
    u = size // GRID
    d = Doc()
    sky = tile_gradient(d)
    # small icons use the whole square: a margin would cost a quarter of the picture
    body = '<rect x="0" y="0" width="%d" height="%d" rx="%s" fill="url(#%s)"/>' % (size, size, f(2.5 * u), sky)
    if size >= 32:
        # the rim, and the resting place as faint cells (at 16 pixels both would be noise)
        body += '<rect x="0.5" y="0.5" width="%d" height="%d" rx="%s" fill="none" stroke="%s" stroke-opacity="0.6"/>' % (
            size - 1, size - 1, f(2.5 * u - 0.5), EDGE)
        for col, row in RESTING:
            x, y, s = cell_box(col, row, u)
            body += '<rect x="%d" y="%d" width="%d" height="%d" fill="#ffffff" opacity="0.2"/>' % (
                x + 1, y + 1, s - 2, s - 2)
    # short trails above the falling bar: two rows of pixels at 16, three at 32
    for col in (1, 2, 3):
        x, y, s = cell_box(col, 2, u)
        w = max(1, s // 3)
        for k, op in enumerate((0.45, 0.25, 0.12)[: max(2, u + 1)]):
            body += '<rect x="%d" y="%d" width="%d" height="%d" fill="#e4a6ff" opacity="%s"/>' % (
                x + (s - w) // 2, y - (k + 1) * u, w, u, f(op))
    for (col, row), kind in STACK:
        x, y, s = cell_box(col, row, u)
        body += pixel_gem(kind, x, y, s)
    for col, row in FALLING:
        x, y, s = cell_box(col, row, u)
        body += pixel_gem("T", x, y, s)
    d.frame("icon", body)
    d.write(os.path.join(HERE, "rainfold-%d.svg" % size), size, size, SCRIPT)


def main():
    full_icon()
    maskable_icon()
    small_icon(16)
    small_icon(32)


if __name__ == "__main__":
    main()
