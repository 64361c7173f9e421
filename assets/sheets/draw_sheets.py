#!/usr/bin/env python3
"""Writes the SVG source of every Rainfold sprite sheet into this folder.

Run it after changing the art: `python3 assets/sheets/draw_sheets.py`. The SVG
files it writes are the committed sources the asset compiler builds from; the
build itself never runs this script. Layout is drawn in screen space of the
reference phone (visible x 24..744, Y 0..1280 upwards); see svg_kit.py.
"""

import os

from svg_kit import (BLUE, GOLD, GREEN, GREY, KIND, KIND_ORDER, ORANGE, PINK, PURPLE, RED, TEAL,
                     Doc, H, W, button_body, circle, coin, f, gem, heart, icon, outlined_text,
                     panel, piece_size, piece_svg, rain, rrect, sky, star, star_path, sy, text)

HERE = os.path.dirname(os.path.abspath(__file__))

# Shared positions (screen space, Y up) that several sheets agree on.
TOP_BAR_Y = 1215
BACK = (90, TOP_BAR_Y)
LIVES = (330, TOP_BAR_Y)
STORE = (598, TOP_BAR_Y)

TYPE_NAMES = ["CLASSIC", "KIDS", "SPEED", "UNBLOCK"]
TYPE_COLORS = [TEAL, ORANGE, PINK, GREY]


def round_button(doc, name, cx, cy, glyph, colors=BLUE, d=96, place=None, glyph_scale=0.46):
    body = button_body(doc, cx, cy, d, d, colors, shape="circle")
    body += icon(glyph, cx, cy, d * glyph_scale)
    doc.frame(name, body, place=place)


def title_text(doc, cx, cy, s, size, colors=("#ffffff", "#ffe7a8")):
    g = doc.vgrad(colors[0], colors[1], key="tt_%s_%s" % (colors[0][1:], colors[1][1:]))
    return outlined_text(doc, cx, cy, s, size, "url(#%s)" % g, stroke="#241a5e", sw=size * 0.16)


# ---------------------------------------------------------------------------------
# Title screen

def sheet_block_main():
    d = Doc()
    body = sky(d, "sky_title")
    # a soft stack of translucent blocks along the bottom, the game's skyline
    heights = [3, 5, 2, 6, 4, 7, 3, 5, 2, 4, 6, 3, 5, 4, 2, 5]
    for i, hgt in enumerate(heights):
        for j in range(hgt):
            kind = KIND_ORDER[(i * 3 + j) % 7]
            body += '<g opacity="%s">%s</g>' % (f(0.10 + 0.03 * (j % 3)), gem(d, kind, i * 48, H - (j + 1) * 48, 48))
    d.frame("p1-01.png", body, place="canvas")
    # title A: the wordmark
    d.frame("p1-02.png", title_text(d, 384, 1104, "Rainfold", 118))
    # title B: the ribbon under it
    rib = d.vgrad("#ff8fc8", "#c0307a", key="ribbon")
    ry = 948
    b = ""
    for side in (-1, 1):
        # folded ribbon ends tucked behind the band
        x_in, x_out = 384 + side * 170, 384 + side * 236
        b += '<path d="M%s,%s L%s,%s L%s,%s L%s,%s L%s,%s Z" fill="#9c2360"/>' % (
            f(x_in), f(sy(ry) - 12), f(x_out), f(sy(ry) - 12), f(x_out - side * 16), f(sy(ry) + 8),
            f(x_out), f(sy(ry) + 28), f(x_in), f(sy(ry) + 28))
        b += '<path d="M%s,%s L%s,%s L%s,%s Z" fill="#5e0f36"/>' % (
            f(384 + side * 170), f(sy(ry) + 28), f(384 + side * 196), f(sy(ry) + 28), f(384 + side * 196), f(sy(ry) + 18))
    b += '<g filter="url(#%s)">' % d.shadow(3, 3, 0.35)
    b += rrect(384, ry + 6, 392, 50, 12, "url(#%s)" % rib, 'stroke="#ffffff" stroke-width="3"')
    b += "</g>" + text(384, ry + 6, "BLOCK  PUZZLE", 28, fill="#ffffff", extra='letter-spacing="3"')
    d.frame("p1-03.png", b)
    # the four game types
    ys = [840, 700, 560, 420]
    kinds = ["T", "O", "Z", "N"]
    subtitles = ["endless falling blocks", "easy pieces, gentle pace", "quick choices, fast rows", "clear every stone"]
    for t in range(4):
        cx, cy = 384, ys[t]
        body = button_body(d, cx, cy, 480, 92, TYPE_COLORS[t], r=38)
        # a small piece as the type's emblem
        pw, ph = piece_size(kinds[t] if kinds[t] != "N" else "O", 22)
        body += piece_svg(d, kinds[t] if kinds[t] != "N" else "O", cx - 196 - pw / 2, sy(cy) - ph / 2, 22,
                          gem_kind=kinds[t])
        body += outlined_text(d, cx + 40, cy + 11, TYPE_NAMES[t], 40, "#ffffff", stroke=TYPE_COLORS[t][2], sw=6, shadow=False)
        body += text(cx + 40, cy - 24, subtitles[t], 17, fill="#ffffff", extra='opacity="0.92"')
        d.frame("p1-%02d.png" % (t + 4), body)
    # small buttons along the bottom
    row = 250
    round_button(d, "p1-08.png", 174, row, "share", PURPLE, d=100)
    round_button(d, "p1-09.png", 314, row, "sound", BLUE, d=100)
    mark = '<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#ff3b4e" stroke-width="12" stroke-linecap="round"/>' % (
        f(314 - 34), f(sy(row) - 34), f(314 + 34), f(sy(row) + 34))
    mark = ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#ffffff" stroke-width="20" stroke-linecap="round"/>' % (
        f(314 - 34), f(sy(row) - 34), f(314 + 34), f(sy(row) + 34))) + mark
    d.frame("p1-10.png", mark)
    round_button(d, "p1-11.png", 454, row, "apps", GREEN, d=100)
    round_button(d, "p1-12.png", 594, row, "help", ORANGE, d=100, glyph_scale=0.62)
    # decorations: pieces drifting down like raindrops
    d.frame("p1-13.png", '<g transform="rotate(-14 %s %s)">%s</g>' % (
        f(104), f(sy(1000)), piece_svg(d, "L", 104 - 30, sy(1000) - 45, 30)))
    d.frame("p1-14.png", '<g transform="rotate(12 %s %s)">%s</g>' % (
        f(668), f(sy(1010)), piece_svg(d, "S", 668 - 45, sy(1010) - 30, 30)))
    d.frame("p1-15.png", '<g transform="rotate(-8 %s %s)">%s</g>' % (
        f(640), f(sy(130)), piece_svg(d, "I", 640 - 64, sy(130) - 16, 32)))
    d.write(os.path.join(HERE, "Block_main.svg"))


# ---------------------------------------------------------------------------------
# Pack screens: the shared top bar and no-life panel, then one sheet per type

def top_bar_frames(d):
    # lives bar: a pill with a heart; the number stands at its centre
    body = '<g filter="url(#%s)">' % d.shadow(4, 4, 0.45)
    body += rrect(LIVES[0], LIVES[1], 190, 72, 36, "#1b1450", 'stroke="#ffffff" stroke-width="4" stroke-opacity="0.85"')
    body += "</g>" + heart(d, LIVES[0] - 62, LIVES[1], 24)
    d.frame("p2-02.png", body)
    # coin-store button: coin, room for the number, a green plus
    body = '<g filter="url(#%s)">' % d.shadow(4, 4, 0.45)
    body += rrect(STORE[0], STORE[1], 260, 76, 38, "#1b1450", 'stroke="#ffffff" stroke-width="4" stroke-opacity="0.85"')
    body += "</g>" + coin(d, STORE[0] - 99, STORE[1], 24)
    body += circle(STORE[0] + 100, STORE[1], 24, "#3fcf4e", 'stroke="#ffffff" stroke-width="3"')
    body += icon("plus", STORE[0] + 100, STORE[1], 30, stroke_w=7)
    d.frame("p2-03.png", body)
    round_button(d, "p2-04.png", BACK[0], BACK[1], "back", ORANGE, d=96)


def no_life_frames(d):
    cx, cy = 384, 680
    body = panel(d, cx, cy, 580, 470)
    body += heart(d, cx, cy + 120, 62)
    body += '<path d="M%s,%s L%s,%s L%s,%s L%s,%s" fill="none" stroke="#ffffff" stroke-width="8" stroke-linejoin="round"/>' % (
        f(cx - 4), f(sy(cy + 146)), f(cx + 12), f(sy(cy + 122)), f(cx - 8), f(sy(cy + 102)), f(cx + 4), f(sy(cy + 80)))
    body += text(cx, cy + 20, "Out of lives!", 40, fill="#3a2a86")
    body += text(cx, cy - 28, "Wait for a free life or buy one.", 21, fill="#6b5fb0")
    d.frame("p11-01.png", body)
    # close = wait: a capsule whose lower slot shows the countdown
    bx, by = cx - 140, cy - 150
    body = button_body(d, bx, by, 230, 120, BLUE, r=30)
    body += outlined_text(d, bx, by + 30, "WAIT", 30, "#ffffff", stroke=BLUE[2], sw=5, shadow=False)
    body += rrect(bx, by - 28, 170, 44, 22, "#ffffff", 'opacity="0.92"')
    d.frame("p11-02.png", body)
    bx = cx + 140
    body = button_body(d, bx, by, 230, 120, GREEN, r=30)
    body += heart(d, bx - 62, by + 28, 18)
    body += outlined_text(d, bx + 16, by + 28, "+1", 34, "#ffffff", stroke=GREEN[2], sw=5, shadow=False)
    body += coin(d, bx - 40, by - 28, 17)
    body += outlined_text(d, bx + 12, by - 28, "10", 30, "#ffffff", stroke=GREEN[2], sw=5, shadow=False)
    d.frame("p11-03.png", body)


def sheet_type_choice():
    d = Doc()
    top_bar_frames(d)
    no_life_frames(d)
    d.write(os.path.join(HERE, "type_choice_ly.svg"))


def backdrop(d, name, label, colors, kind):
    # The type's name on a ribbon under the top bar, with one of its blocks at each end.
    rib = d.vgrad(colors[0], colors[2], colors[1], key="rib_" + name.replace(".", "_"))
    body = '<g filter="url(#%s)">' % d.shadow(4, 4, 0.4)
    body += rrect(384, 1120, 300, 52, 26, "url(#%s)" % rib, 'stroke="#ffffff" stroke-width="3"')
    body += "</g>" + text(384, 1120, label, 30, fill="#ffffff", extra='letter-spacing="2"')
    for x in (384 - 178, 384 + 178 - 34):
        body += gem(d, kind, x, sy(1120) - 17, 34)
    d.frame(name, body)


PACK_POS = [(214, 800), (554, 800), (214, 440), (554, 440), (214, 800), (554, 800), (384, 440)]


def pack_button(d, name, pack, colors, kind):
    # Each pack wears one of the piece colours; the little well at the bottom
    # fills higher as the packs get harder, with stones in the Unblock type.
    cx, cy = PACK_POS[pack]
    tile = KIND[KIND_ORDER[pack]]
    body = button_body(d, cx, cy, 290, 260, tile, r=48)
    body += outlined_text(d, cx, cy + 78, "PACK", 28, "#ffffff", stroke=tile[2], sw=5, shadow=False)
    body += outlined_text(d, cx, cy + 6, str(pack + 1), 100, "#ffffff", stroke=tile[2], sw=11, shadow=False)
    cell = 20
    cols = 9
    x0 = cx - cols * cell / 2
    well_y = sy(cy - 108)
    body += '<rect x="%s" y="%s" width="%s" height="%s" rx="8" fill="#000000" opacity="0.28"/>' % (
        f(x0 - 6), f(well_y - 3 * cell - 6), f(cols * cell + 12), f(3 * cell + 10))
    rows = 1 + (pack + 1) // 3
    for r in range(rows):
        for c in range(cols):
            if (c * 5 + r * 3 + pack) % 7 == 0:
                continue  # a gap to fill
            k = kind if kind != "*" else KIND_ORDER[(c + r * 3 + pack) % 7]
            body += gem(d, k, x0 + c * cell, well_y - (r + 1) * cell, cell)
    d.frame(name, body)


def sheet_types():
    sheet_styles = [
        ("kid", "p2", ORANGE, "KIDS", "*", ["p2-%02d.png" % (p + 5) for p in range(7)]),
        ("speed", "p3", PINK, "SPEED", "*", ["p3-%02d.png" % (p + 2) for p in range(7)]),
        ("unblock", "p4", GREY, "UNBLOCK", "N", ["p4-%02d.png" % (p + 2) for p in range(7)]),
    ]
    for sheet, prefix, colors, label, kind, names in sheet_styles:
        d = Doc()
        backdrop(d, prefix + "-01.png", label, colors, {"kid": "O", "speed": "Z", "unblock": "N"}[sheet])
        for pack, name in enumerate(names):
            pack_button(d, name, pack, colors, kind)
        d.write(os.path.join(HERE, sheet + ".svg"))


# ---------------------------------------------------------------------------------
# Level screen: buttons of exactly 183 x 171 and the star rows under them

def sheet_block_level():
    d = Doc()

    def level_button(locked):
        def draw(x, y):
            cx, cy = x + 91.5, y + 85.5
            colors = GREY if locked else PURPLE
            light, base, dark = colors
            g = d.vgrad(light, dark, base)
            out = '<rect x="%s" y="%s" width="175" height="163" rx="36" fill="%s"/>' % (f(x + 4), f(y + 8), dark)
            out += '<rect x="%s" y="%s" width="175" height="160" rx="36" fill="url(#%s)" stroke="#ffffff" stroke-width="4"/>' % (
                f(x + 4), f(y + 2), g)
            out += '<rect x="%s" y="%s" width="151" height="40" rx="20" fill="#ffffff" opacity="0.16"/>' % (f(x + 16), f(y + 9))
            if locked:
                out += icon("lock", cx, H - cy + 6, 66)
            else:
                # the number's plate; the star row sits below it
                # the number is written 9 points above the centre, the stars 47 below
                out += '<rect x="%s" y="%s" width="70" height="46" rx="18" fill="#2a1470" opacity="0.45"/>' % (
                    f(cx - 5 - 35), f(cy - 9.4 - 23))
            return out
        return draw

    d.exact("p5-01.png", 183, 171, level_button(False))
    d.exact("p5-02.png", 183, 171, level_button(True))
    for n in range(6):
        def stars(x, y, n=n):
            out = ""
            for i in range(5):
                cx = x + 17 + i * 29
                out += star(d, cx, H - (y + 17), 14, lit=i < n)
            return out
        d.exact("p5-%02d.png" % (n + 3), 150, 34, stars)
    d.write(os.path.join(HERE, "block_level.svg"))


# ---------------------------------------------------------------------------------
# Play screen

BOARD_X = 30           # left edge of the board on the reference phone
BOARD_W = 500
SIDE_L, SIDE_R = 584, 690   # the two sub-columns of the control column
SIDE_C = 637
# Centres of the control rows. Positions shrink towards the middle on wider
# screens (y' = 128 + 0.8 y at 3:4) while sizes stay, so the rows are spaced for
# that shape: each row with the label the code writes under it keeps at least
# 16 points to the next one there.
ROW = {
    "top": 1216, "caption": 1117.5, "boxes": 940, "clock": 805, "rotate": 618.75,
    "tools": 442.5, "best": 282.5, "bottom": 132.5,
}


def drill_icon(x, y):
    """The drill tool's glyph, centred on (x, y), screen space."""
    yy = sy(y)
    return ('<path d="M%s,%s L%s,%s L%s,%s Z" fill="#ffffff"/>' % (f(x - 16), f(yy - 18), f(x + 16), f(yy - 18), f(x), f(yy + 24)) +
            '<path d="M%s,%s L%s,%s M%s,%s L%s,%s" stroke="#4c27a8" stroke-width="4" stroke-linecap="round"/>' % (
                f(x - 11), f(yy - 8), f(x + 9), f(yy - 2), f(x - 7), f(yy + 4), f(x + 6), f(yy + 9)) +
            rrect(x, y + 26, 26, 12, 4, "#ffffff"))

def melt_icon(x, y):
    """The melt tool's glyph: a drop, centred on (x, y), screen space."""
    yy = sy(y)
    return ('<path d="M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" fill="#ffffff"/>' % (
        f(x), f(yy - 26), f(x + 8), f(yy - 10), f(x + 20), f(yy), f(x + 20), f(yy + 10),
        f(x + 20), f(yy + 32), f(x - 20), f(yy + 32), f(x - 20), f(yy + 10)) +
        '<path d="M%s,%s C%s,%s %s,%s %s,%s" fill="#ffffff"/>' % (f(x - 20), f(yy + 10), f(x - 20), f(yy), f(x - 8), f(yy - 10), f(x), f(yy - 26)) +
        '<circle cx="%s" cy="%s" r="5" fill="%s"/>' % (f(x - 7), f(yy + 12), RED[2]))


def sheet_play():
    d = Doc()
    d.frame("p6-01.png", sky(d, "sky_play", top="#0f0a30", mid="#221a60", bottom="#34246e", rain_seed=11, bokeh=False),
            place="canvas")
    # the board's well, full height so it works on every screen shape
    g = d.vgrad("#0b0826", "#171044", key="well")
    well = '<rect x="%d" y="-10" width="%d" height="%d" fill="url(#%s)" opacity="0.88"/>' % (BOARD_X, BOARD_W, H + 20, g)
    for c in range(1, 10):
        well += '<line x1="%d" y1="0" x2="%d" y2="%d" stroke="#8f86ff" stroke-opacity="0.10" stroke-width="2"/>' % (
            BOARD_X + c * 50, BOARD_X + c * 50, H)
    d.frame("p6-03.png", well, place="canvas")
    # the control column's glass
    side = '<rect x="%d" y="-10" width="%d" height="%d" fill="#ffffff" opacity="0.06"/>' % (
        BOARD_X + BOARD_W + 8, W - BOARD_X - BOARD_W - 8, H + 20)
    side += rain(d, 23, 30, BOARD_X + BOARD_W + 8, 0, W, H, opacity=0.12)
    d.frame("p6-04.png", side, place="canvas")
    # next box: title on top, the preview 35 below its centre
    def box(cx, cy, w, h, title, colors):
        out = '<g filter="url(#%s)">' % d.shadow(4, 4, 0.45)
        out += rrect(cx, cy, w, h, 22, "#1b1450", 'stroke="#ffffff" stroke-opacity="0.85" stroke-width="4"')
        out += "</g>"
        out += rrect(cx, cy + h / 2 - 20, w - 12, 30, 14, colors[1])
        out += text(cx, cy + h / 2 - 20, title, 19, fill="#ffffff")
        out += rrect(cx, cy - 35, w - 16, 62, 14, "#0b0826", 'opacity="0.7"')
        return out
    d.frame("p6-05.png", box(SIDE_L, ROW["boxes"], 100, 124, "NEXT", BLUE))
    # hold button: same look, pressable
    body = button_body(d, SIDE_R, ROW["boxes"], 100, 124, PURPLE, r=22)
    body += rrect(SIDE_R, ROW["boxes"] + 42, 88, 30, 14, PURPLE[2])
    body += text(SIDE_R, ROW["boxes"] + 42, "HOLD", 19, fill="#ffffff")
    body += rrect(SIDE_R, ROW["boxes"] - 35, 84, 62, 14, "#0b0826", 'opacity="0.55"')
    d.frame("p6-11.png", body)
    # clock box: a small header; the code writes the time one box height below it
    cx, cy = SIDE_C, ROW["clock"]
    body = '<g filter="url(#%s)">' % d.shadow(3, 3, 0.4)
    body += rrect(cx, cy, 190, 40, 20, TEAL[1], 'stroke="#ffffff" stroke-width="3"')
    body += "</g>" + icon("clock", cx - 56, cy, 26, stroke_w=4)
    body += text(cx + 12, cy, "TIME", 20, fill="#ffffff")
    d.frame("p6-06.png", body)
    # top-right: coin store (level types) or top scores (classic); the counter goes under it
    def counter_button(name, glyph_fn, colors):
        cx, cy = SIDE_R, ROW["top"]
        body = button_body(d, cx, cy, 92, 92, colors, shape="circle")
        body += glyph_fn(cx, cy)
        d.frame(name, body)
    counter_button("p6-07.png", lambda x, y: coin(d, x, y, 26) + circle(x + 26, y - 24, 14, "#3fcf4e", 'stroke="#ffffff" stroke-width="3"')
                   + icon("plus", x + 26, y - 24, 16, stroke_w=4), GOLD)
    counter_button("p6-17.png", lambda x, y: icon("trophy", x, y, 50), GOLD)
    round_button(d, "p6-08.png", SIDE_L, ROW["top"], "pause", BLUE, d=92)
    round_button(d, "p6-09.png", SIDE_L, ROW["bottom"], "share", PURPLE, d=88)
    round_button(d, "p6-10.png", SIDE_R, ROW["bottom"], "apps", GREEN, d=88)
    # rotate: arrows on top, a window below where the timer fill runs
    cx, cy = SIDE_C, ROW["rotate"]
    body = button_body(d, cx, cy, 184, 130, BLUE, r=36)
    body += icon("rotate", cx, cy + 30, 50, stroke_w=8)
    body += rrect(cx - 2.2, cy - 33, 166, 48, 16, "#0b0826", 'opacity="0.35"')
    d.frame("p6-12.png", body)
    # tools shelf behind the three tool buttons
    body = rrect(SIDE_C, (ROW["tools"] + ROW["best"]) / 2, 206, ROW["tools"] - ROW["best"] + 124, 30, "#ffffff",
                 'opacity="0.08" stroke="#ffffff" stroke-opacity="0.25" stroke-width="3"')
    d.frame("p6-13.png", body)

    def tool(name, cx, cy, colors, draw_icon):
        body = button_body(d, cx, cy, 96, 104, colors, r=26)
        body += draw_icon(cx, cy + 14)
        # price tag: the price label is written at (12, -h/3) from the centre
        body += rrect(cx + 6, cy - 37, 80, 28, 14, "#1b1450", 'opacity="0.75"')
        body += coin(d, cx - 22, cy - 37, 10)
        d.frame(name, body)

    tool("p6-14.png", SIDE_L, ROW["tools"], PURPLE, drill_icon)
    tool("p6-15.png", SIDE_R, ROW["tools"], RED, melt_icon)
    # best: its face is left free for the I-piece mark drawn 13 points above the centre
    tool("p6-16.png", SIDE_C, ROW["best"], GOLD, lambda x, y: "")
    # captions: the game type, with the level number written under it
    for t in range(4):
        cx, cy = SIDE_L + 6, ROW["caption"]
        colors = TYPE_COLORS[t]
        body = '<g filter="url(#%s)">' % d.shadow(3, 3, 0.4)
        body += rrect(cx, cy, 96, 38, 19, colors[1], 'stroke="#ffffff" stroke-width="3"')
        body += "</g>" + text(cx, cy, TYPE_NAMES[t], 15 if t != 3 else 13.5, fill="#ffffff")
        d.frame("p6-%02d.png" % (18 + t), body)
    # ready and go: big centred words popped by scaling
    def word(s, w, h, colors, size):
        def draw(x, y):
            g = d.vgrad(colors[0], colors[2], colors[1], key="word_" + s[:2])
            return outlined_text(d, x + w / 2, H - (y + h / 2), s, h * size, "url(#%s)" % g, stroke="#1c1540", sw=h * 0.1)
        return draw
    d.exact("00.png", 370, 120, word("READY", 370, 120, GOLD, 0.62))
    d.exact("01.png", 300, 170, word("GO!", 300, 170, GREEN, 0.7))
    d.write(os.path.join(HERE, "play.svg"))


def sheet_block_frame():
    d = Doc()
    g = d.vgrad("#b8b0ff", "#6a5fe0", key="frame_edge")
    x0, x1 = BOARD_X - 5, BOARD_X + BOARD_W + 5
    body = '<g filter="url(#%s)">' % d.glow(5)
    body += '<rect x="%d" y="-20" width="%d" height="%d" rx="10" fill="none" stroke="url(#%s)" stroke-width="6"/>' % (
        x0, x1 - x0, H + 10, g)
    body += "</g>"
    d.frame("p6-02.png", body, place="board")
    d.write(os.path.join(HERE, "block_frame.svg"))


def sheet_block_process():
    d = Doc()
    def fill(x, y):
        g = d.vgrad("#ffd84a", "#ff3a2a", "#ff8a1f", key="timer_fill")
        return '<rect x="%s" y="%s" width="160" height="42" rx="14" fill="url(#%s)" opacity="0.85"/>' % (f(x), f(y), g)
    d.exact("p6-12-01.png", 160, 42, fill)
    d.write(os.path.join(HERE, "block_process.svg"))


# ---------------------------------------------------------------------------------
# Board cells, their shadow, the best-block animation

def sheet_game_block():
    d = Doc()
    kinds = "NITSZJLO"  # p14-08 is the stone, then the seven kinds in kind-number order
    for i, k in enumerate(kinds):
        d.exact("p14-%02d.png" % (8 + i), 50, 50, lambda x, y, k=k: gem(d, k, x, y, 50))
    blur = d.blur(2.2)
    d.exact("p14-08-00.png", 62, 62, lambda x, y: '<rect x="%s" y="%s" width="48" height="48" rx="10" fill="#05031a" opacity="0.55" filter="url(#%s)"/>' % (
        f(x + 10), f(y + 10), blur))
    # best block: each kind shown in turn, then the straight I that replaces the piece
    x = 10
    for i, k in enumerate(KIND_ORDER):
        w, h = piece_size(k, 40)
        d.exact("p16-%02d-01.png" % (i + 1), w, h, lambda x0, y0, k=k: piece_svg(d, k, x0, y0, 40))
        x += w + 10
    d.write(os.path.join(HERE, "game_block.svg"))


def sheet_finger():
    """Suggestion ghosts, their timer fills and the picked ghost's highlight, cells of 50 in the
    reference orientation."""
    d = Doc()
    x = 10
    for i, k in enumerate(KIND_ORDER):
        w, h = piece_size(k, 50)
        light, base, dark = KIND[k]

        def ghost(x0, y0, k=k, h=h, fill_op=0.22, stroke_op=0.95, fill=None):
            out = ""
            from svg_kit import GHOST_CELLS
            rows = h // 50
            for c, r in GHOST_CELLS[k]:
                cx0, cy0 = x0 + c * 50, y0 + (rows - 1 - r) * 50
                out += '<rect x="%s" y="%s" width="44" height="44" rx="9" fill="%s" fill-opacity="%s" stroke="#ffffff" stroke-opacity="%s" stroke-width="3" stroke-dasharray="7 5"/>' % (
                    f(cx0 + 3), f(cy0 + 3), fill or light, f(fill_op), f(stroke_op))
            return out

        def highlight(x0, y0, k=k, h=h):
            # Laid over the ghost the keyboard or controller has picked: a solid golden rim
            # with a soft inner glow on every cell, so it stands out while the ghost below it
            # (and every other ghost) stays as it is.
            from svg_kit import GHOST_CELLS
            glow = d.blur(2.5)
            rows = h // 50
            out = ""
            for c, r in GHOST_CELLS[k]:
                cx0, cy0 = x0 + c * 50, y0 + (rows - 1 - r) * 50
                out += '<rect x="%s" y="%s" width="40" height="40" rx="8" fill="#fff6c8" fill-opacity="0.35" stroke="#ffffff" stroke-opacity="0.9" stroke-width="4" filter="url(#%s)"/>' % (
                    f(cx0 + 5), f(cy0 + 5), glow)
                out += '<rect x="%s" y="%s" width="46" height="46" rx="10" fill="none" stroke="#ffc93a" stroke-width="4"/>' % (
                    f(cx0 + 2), f(cy0 + 2))
            return out

        d.exact("p14-%02d-01.png" % (i + 1), w, h, ghost)
        d.exact("p14-%02d-01a.png" % (i + 1), w, h,
                lambda x0, y0, k=k, h=h, base=base: ghost(x0, y0, k, h, fill_op=0.55, stroke_op=0.0, fill=base))
        d.exact("p14-%02d-01h.png" % (i + 1), w, h, highlight)
        x += w + 10
    d.write(os.path.join(HERE, "finger.svg"))


def sheet_small_block_logo():
    d = Doc()
    x = 10
    for i, k in enumerate(KIND_ORDER):
        w, h = piece_size(k, 20)
        d.exact("p15-%02d.png" % (i + 1), w, h, lambda x0, y0, k=k: piece_svg(d, k, x0, y0, 20))
        x += w + 8
    # the best-block mark: a glowing straight piece
    glow = d.glow(3)
    d.exact("p16-01.png", 80, 32, lambda x0, y0: '<g filter="url(#%s)">%s</g>' % (
        glow, piece_svg(d, "I", x0 + 4, y0 + 7, 18)))
    d.write(os.path.join(HERE, "small_block_logo.svg"))


# ---------------------------------------------------------------------------------
# Pause

def sheet_pause():
    d = Doc()
    cx, cy = 384, 660
    d.frame("p7-01.png", panel(d, cx, cy, 520, 560, tone="dark"))
    d.frame("p7-02.png", title_text(d, cx, cy + 196, "Paused", 72), place="panel:p7-01.png")
    body = button_body(d, cx, cy + 46, 330, 116, GREEN, r=44)
    body += icon("play", cx - 108, cy + 46, 50)
    body += outlined_text(d, cx + 24, cy + 46, "RESUME", 36, "#ffffff", stroke=GREEN[2], sw=5, shadow=False)
    row = cy - 150
    def small(name, x, glyph, colors):
        b = button_body(d, x, row, 110, 110, colors, shape="circle") + icon(glyph, x, row, 52)
        d.frame(name, b, place="panel:p7-01.png")
    small("p7-03.png", cx - 150, "list", ORANGE)
    small("p7-04.png", cx + 150, "sound", BLUE)
    mark = '<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#ffffff" stroke-width="20" stroke-linecap="round"/>' % (
        f(cx + 150 - 36), f(sy(row) - 36), f(cx + 150 + 36), f(sy(row) + 36))
    mark += '<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#ff3b4e" stroke-width="12" stroke-linecap="round"/>' % (
        f(cx + 150 - 36), f(sy(row) - 36), f(cx + 150 + 36), f(sy(row) + 36))
    d.frame("p7-05.png", mark, place="panel:p7-01.png")
    small("p7-06.png", cx, "retry", PURPLE)
    d.frame("p7-07.png", body, place="panel:p7-01.png")
    dialog_frames(d)
    d.write(os.path.join(HERE, "pause.svg"))


def dialog_frames(d):
    """The game's own dialogs and notices: panels in three slices (a top and a bottom cap, a
    middle the code stretches to the text's height) and the two button faces."""
    def slices(prefix, w, cap, r, fill, edge, edge_w):
        def part(kind):
            def draw(x, y):
                # the whole rounded panel, placed so the box shows the wanted slice of it
                full_h = 2 * cap + 40
                top = {"top": y, "middle": y - cap - 10, "bottom": y + cap - full_h}[kind]
                return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
                        % (f(x + edge_w / 2), f(top + edge_w / 2), f(w - edge_w), f(full_h - edge_w), f(r), fill, edge, f(edge_w)))
            return draw
        d.exact("%s-top.png" % prefix, w, cap, part("top"))
        d.exact("%s-middle.png" % prefix, w, 8, part("middle"))
        d.exact("%s-bottom.png" % prefix, w, cap, part("bottom"))
    slices("dialog", 600, 44, 36, "#2b2270", "#9d8ff5", 5)
    slices("notice", 620, 26, 24, "#0d0a2a", "#ffd84a", 3)

    def face(name, colors):
        def draw(x, y):
            # button_body works in screen space (Y up); the box's centre in those terms
            cx, cy = x + 88, H - (y + 46)
            return button_body(d, cx, cy, 168, 78, colors, r=30)
        d.exact(name, 176, 92, draw)
    face("dialog-button.png", GREEN)
    face("dialog-button-2.png", BLUE)


# ---------------------------------------------------------------------------------
# Results: the won and lost overlays of the level types and the classic game over

def sheet_result():
    d = Doc()
    cx, cy = 384, 660
    P = "panel:p8-01.png"
    d.frame("p8-01.png", panel(d, cx, cy, 600, 740, tone="dark"))
    d.frame("p8-02.png", title_text(d, cx, cy + 290, "Level clear!", 64), place=P)
    d.frame("p8-12.png", title_text(d, cx, cy + 290, "Try again", 64, colors=("#ffffff", "#ffb0b8")), place=P)
    d.frame("p17-01.png", title_text(d, cx, cy + 290, "Game over", 64, colors=("#ffffff", "#b8e8ff")), place=P)
    # star sockets: five empty stars at the spacing the lit ones take (width + 16)
    body = ""
    for i in range(5):
        body += star(d, cx + (i - 2) * 96, cy + 170, 40, lit=False)
    d.frame("p8-04.png", body, place=P)
    d.exact("p8-05.png", 80, 80, lambda x, y: star(d, x + 40, H - (y + 41), 38))

    def plate(name, y, draw_icon, label, w=420):
        body = rrect(cx, y, w, 70, 35, "#0b0826", 'opacity="0.55" stroke="#ffffff" stroke-opacity="0.25" stroke-width="3"')
        body += draw_icon(cx - w / 2 + 36, y)
        if label:
            body += text(cx - w / 2 + 70, y, label, 24, fill="#d8d2ff", anchor="start")
        d.frame(name, body, place=P)

    # coins: the count is written from 58 points right of the plate's left edge
    plate("p8-03.png", cy + 60, lambda x, y: coin(d, x - 6, y, 20), "", w=300)
    # reward and time captions: their numbers stand 100 and 90 points right of the centre
    def caption(name, y, label, draw_icon):
        body = rrect(cx - 10, y, 260, 60, 30, "#0b0826", 'opacity="0.5"')
        body += draw_icon(cx - 116, y)
        body += text(cx - 86, y, label, 24, fill="#d8d2ff", anchor="start")
        d.frame(name, body, place=P)
    caption("p8-06.png", cy - 30, "REWARD", lambda x, y: coin(d, x, y, 16))
    caption("p8-07.png", cy - 110, "TIME", lambda x, y: icon("clock", x, y, 30, stroke_w=4))
    caption("p8-13.png", cy - 110, "LIFE", lambda x, y: heart(d, x, y, 14))
    # classic: score and best, numbers right of the caption
    def classic_caption(name, y, label):
        # the number is written 40 points right of the caption's right end
        body = rrect(cx - 100, y, 180, 64, 32, "#0b0826", 'opacity="0.5"')
        body += text(cx - 100, y, label, 28, fill="#ffe39a")
        d.frame(name, body, place=P)
    classic_caption("p17-02.png", cy + 130, "SCORE")
    classic_caption("p17-03.png", cy + 10, "BEST")

    row = cy - 270
    def rb(name, x, glyph, colors):
        b = button_body(d, x, row, 116, 116, colors, shape="circle") + icon(glyph, x, row, 54)
        d.frame(name, b, place=P)
    rb("p8-08.png", cx - 210, "home", ORANGE)
    rb("p8-09.png", cx - 70, "list", BLUE)
    rb("p8-10.png", cx + 70, "retry", PURPLE)
    rb("p8-11.png", cx + 210, "next", GREEN)
    rb("p17-05.png", cx - 160, "home", ORANGE)
    rb("p17-04.png", cx, "trophy", GOLD)
    rb("p17-06.png", cx + 160, "retry", PURPLE)
    d.write(os.path.join(HERE, "result.svg"))


# ---------------------------------------------------------------------------------
# Top scores

def sheet_top_score():
    d = Doc()
    d.frame("p18-01.png", sky(d, "sky_top", top="#150c3a", mid="#2e1c70", bottom="#52307e", rain_seed=19), place="canvas")
    cx, cy = 384, 1064
    body = '<g filter="url(#%s)">' % d.shadow(8, 8, 0.5)
    g = d.vgrad(GOLD[0], GOLD[2], GOLD[1], key="banner_gold")
    body += rrect(cx, cy, 440, 110, 40, "url(#%s)" % g, 'stroke="#ffffff" stroke-width="5"')
    body += "</g>" + icon("trophy", cx - 160, cy, 64, color="#ffffff")
    body += outlined_text(d, cx + 36, cy, "Top scores", 46, "#ffffff", stroke=GOLD[2], sw=6, shadow=False)
    # A little trail of stars on the left. It also moves the header's centre 40
    # points left of the screen's middle, and the dates are written 160 points
    # right of that centre: long dates ("23th December 2026") stay on screen.
    for sx_, dy_, r in ((96, -24, 15), (122, 14, 11), (142, -16, 8)):
        body += star(d, sx_, cy + dy_, r)
    d.frame("p18-02.png", body)
    round_button(d, "p18-03.png", BACK[0], BACK[1], "back", ORANGE, d=96)
    d.write(os.path.join(HERE, "top_score.svg"))


# ---------------------------------------------------------------------------------
# Help pages: real instructions, inside the area every screen shape shows

def help_page(d, name, title, blocks):
    body = sky(d, "sky_help", rain_seed=29)
    body += '<g filter="url(#%s)">' % d.shadow(10, 10, 0.5)
    body += '<rect x="44" y="%s" width="680" height="%s" rx="36" fill="#ffffff" opacity="0.96"/>' % (f(sy(1040)), f(1040 - 230))
    body += "</g>"
    body += text(384, 985, title, 44, fill="#3a2a86")
    y = 900
    for pic, lines in blocks:
        # each rule has a picture tile on the left and three lines beside it
        body += rrect(122, y - 34, 128, 128, 28, "#ece7ff", 'stroke="#d3c9ff" stroke-width="3"')
        body += pic(122, y - 34)
        for i, line in enumerate(lines):
            size = 28 if i == 0 else 22
            color = "#3a2a86" if i == 0 else "#5f5598"
            body += text(208, y - i * 34, line, size, fill=color, anchor="start")
        y -= 170
    d.frame(name, body, place="canvas")


def arrow(cx, cy, dx, dy, color="#5f5598", width=7):
    """A straight arrow from (cx, cy) along (dx, dy), screen space."""
    x0, y0, x1, y1 = cx, sy(cy), cx + dx, sy(cy + dy)
    import math as _m
    ln = _m.hypot(dx, dy)
    ux, uy = (x1 - x0) / ln, (y1 - y0) / ln
    h = width * 2.2
    return ('<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (
        f(x0), f(y0), f(x1 - ux * h * 0.6), f(y1 - uy * h * 0.6), color, f(width)) +
        '<path d="M%s,%s L%s,%s L%s,%s Z" fill="%s"/>' % (
            f(x1), f(y1), f(x1 - ux * h - uy * h * 0.8), f(y1 - uy * h + ux * h * 0.8),
            f(x1 - ux * h + uy * h * 0.8), f(y1 - uy * h - ux * h * 0.8), color))


def finger(cx, cy, s=1.0):
    """A fingertip touching at (cx, cy), screen space."""
    x, y = cx, sy(cy)
    return ('<circle cx="%s" cy="%s" r="%s" fill="#ffd21f" fill-opacity="0.35"/>' % (f(x), f(y), f(18 * s)) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffe2c4" stroke="#b07a55" stroke-width="3"/>' % (
                f(x - 10 * s), f(y - 8 * s), f(20 * s), f(44 * s), f(10 * s)))


def sheet_help():
    d = Doc()

    def pic_drag(cx, cy):
        w, h = piece_size("T", 24)
        return (piece_svg(d, "T", cx - w / 2, sy(cy + 14) - h / 2, 24) +
                arrow(cx - 14, cy - 30, -34, 0) + arrow(cx + 14, cy - 30, 34, 0))

    def pic_tap(cx, cy):
        w, h = piece_size("L", 22)
        return (piece_svg(d, "L", cx - 30 - w / 2, sy(cy + 10) - h / 2, 22) +
                icon("rotate", cx + 26, cy + 28, 36, color="#3b8cf0", stroke_w=6) + finger(cx + 10, cy - 12))

    def pic_drop(cx, cy):
        out = ""
        for r in range(4):
            out += gem(d, "I", cx - 40, sy(cy + 44) + r * 22 - 11, 22)
        out += arrow(cx + 16, cy + 40, 0, -74)
        out += rrect(cx, cy - 52, 100, 8, 4, "#8e97ab")
        return out

    def pic_rows(cx, cy):
        out = ""
        for r in range(3):
            for c in range(5):
                if r == 2 and c in (1, 3):
                    continue
                out += gem(d, KIND_ORDER[(c + r * 2) % 7], cx - 50 + c * 20, sy(cy - 20) - 10 - r * 20 - 10, 20)
        out += rrect(cx, cy - 10, 108, 22, 8, "#ffffff", 'opacity="0.75"')
        out += '<path d="%s" fill="#ffd21f"/>' % star_path(cx + 40, cy + 34, 14)
        return out

    def pic_ghost(cx, cy):
        out = ""
        for c in range(3):
            out += '<rect x="%s" y="%s" width="26" height="26" rx="6" fill="#a54be8" fill-opacity="0.25" stroke="#a54be8" stroke-width="3" stroke-dasharray="6 4"/>' % (
                f(cx - 40 + c * 28), f(sy(cy)))
        out += '<rect x="%s" y="%s" width="26" height="26" rx="6" fill="#a54be8" fill-opacity="0.25" stroke="#a54be8" stroke-width="3" stroke-dasharray="6 4"/>' % (
            f(cx - 12), f(sy(cy) - 28))
        out += finger(cx + 4, cy - 26)
        return out

    def pic_clock(cx, cy):
        return button_body(d, cx, cy + 4, 84, 84, ORANGE, shape="circle") + icon("clock", cx, cy + 4, 44)

    def pic_stars(cx, cy):
        return "".join(star(d, cx - 36 + i * 36, cy + (8 if i == 1 else 0), 18) for i in range(3))

    def pic_tools(cx, cy):
        out = button_body(d, cx - 27, cy + 24, 50, 50, PURPLE, r=14)
        out += '<g transform="translate(%s,%s) scale(0.62) translate(%s,%s)">%s</g>' % (
            f(cx - 27), f(sy(cy + 24)), f(-(cx - 27)), f(-sy(cy + 24)), drill_icon(cx - 27, cy + 24))
        out += button_body(d, cx + 27, cy + 24, 50, 50, RED, r=14)
        out += '<g transform="translate(%s,%s) scale(0.62) translate(%s,%s)">%s</g>' % (
            f(cx + 27), f(sy(cy + 24)), f(-(cx + 27)), f(-sy(cy + 24)), melt_icon(cx + 27, cy + 24))
        out += button_body(d, cx, cy - 28, 50, 50, GOLD, r=14)
        out += piece_svg(d, "I", cx - 20, sy(cy - 28) - 5, 10)
        return out

    help_page(d, "p13-01.png", "Classic", [
        (pic_drag, ["Drag to move", "Slide a finger left or right; the", "falling piece follows column by column."]),
        (pic_tap, ["Tap to turn", "Tap the board or the turn button.", "Hold keeps a piece for later."]),
        (pic_drop, ["Swipe down to drop", "A quick stroke down lands the piece", "straight away."]),
        (pic_rows, ["Fill rows to clear them", "Full rows vanish and score points;", "it ends when blocks reach the top."]),
    ])
    help_page(d, "p13-02.png", "Kids, Speed, Unblock", [
        (pic_ghost, ["Tap a glowing place", "The piece travels there by itself.", "Tap elsewhere for more places."]),
        (pic_clock, ["Win at 3:00", "Last the full 3:00 with 15 rows", "cleared. Unblock: and no stone left."]),
        (pic_stars, ["More rows, more stars", "More rows earn more stars and coins.", "Each piece has a timer; rows rise."]),
        (pic_tools, ["Use tools", "Drill through rows, melt a piece into", "single blocks, or swap in a straight one."]),
    ])
    d.write(os.path.join(HERE, "help.svg"))


# ---------------------------------------------------------------------------------
# Coin store

def sheet_store():
    d = Doc()
    cx, cy = 384, 600
    P = "panel:p12-01.png"
    body = panel(d, cx, cy + 20, 600, 620)
    rows = [cy + 170, cy + 50, cy - 70, cy - 190]
    for i, y in enumerate(rows):
        body += rrect(cx, y, 560, 104, 30, "#efeaff", 'stroke="#d3c9ff" stroke-width="3"')
        # coin piles that grow with the pack
        for j in range(i + 1):
            body += coin(d, cx - 232 + j * 12, y - 8 + j * 10, 24)
    d.frame("p12-01.png", body)
    g = d.vgrad(GOLD[0], GOLD[2], GOLD[1], key="store_rib")
    rib = '<g filter="url(#%s)">' % d.shadow(5, 5, 0.45)
    rib += rrect(cx, cy + 300, 420, 84, 42, "url(#%s)" % g, 'stroke="#ffffff" stroke-width="5"')
    rib += "</g>" + outlined_text(d, cx, cy + 300, "Coin store", 44, "#ffffff", stroke=GOLD[2], sw=6, shadow=False)
    d.frame("p12-03.png", rib, place=P)
    # coin bar: the coin count starts 83 points right of its left edge
    bx, by = 470, TOP_BAR_Y
    bar = '<g filter="url(#%s)">' % d.shadow(4, 4, 0.45)
    bar += rrect(bx, by, 300, 80, 40, "#1b1450", 'stroke="#ffffff" stroke-width="4" stroke-opacity="0.85"')
    bar += "</g>" + coin(d, bx - 150 + 38, by, 26)
    d.frame("p12-02.png", bar)
    for i, y in enumerate(rows):
        b = button_body(d, cx + 150, y, 220, 84, GREEN, r=34)
        d.frame("p12-%02d.png" % (i + 4), b, place=P)
    d.write(os.path.join(HERE, "store.svg"))


def main():
    sheet_block_main()
    sheet_type_choice()
    sheet_types()
    sheet_block_level()
    sheet_play()
    sheet_block_frame()
    sheet_block_process()
    sheet_game_block()
    sheet_finger()
    sheet_small_block_logo()
    sheet_pause()
    sheet_result()
    sheet_top_score()
    sheet_help()
    sheet_store()


if __name__ == "__main__":
    main()
