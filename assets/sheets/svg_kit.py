"""Drawing kit for the Rainfold sheet sources.

Everything is drawn in the screen space of the reference phone: the design canvas
is 768 x 1280, x grows to the right and Y grows upwards (Y = 0 is the bottom of
the screen). The SVG itself has y down, so every helper converts with sy().
"""

import math

W, H = 768, 1280
FONT = "Comfortaa"

# Piece colours (light, base, dark) as players know them.
KIND = {
    "I": ("#8ff4ff", "#22c8e8", "#0b7a9c"),
    "T": ("#e4a6ff", "#a54be8", "#5f1f9c"),
    "S": ("#a8f59a", "#3fcf4e", "#17802a"),
    "Z": ("#ff9c9c", "#ef3f4f", "#9c1426"),
    "J": ("#9cb6ff", "#3c63f0", "#1a2f9e"),
    "L": ("#ffd09a", "#ff8a1f", "#b24f05"),
    "O": ("#fff39a", "#ffd21f", "#b48a00"),
    "N": ("#d6dbe6", "#8e97ab", "#4f576b"),
}
KIND_ORDER = "ITSZJLO"

# Cells of each kind in the reference orientation of its ghost, (column, row)
# with row 0 at the bottom.
GHOST_CELLS = {
    "I": [(0, 0), (1, 0), (2, 0), (3, 0)],
    "T": [(0, 0), (1, 0), (2, 0), (1, 1)],
    "S": [(0, 0), (1, 0), (1, 1), (2, 1)],
    "Z": [(0, 1), (1, 1), (1, 0), (2, 0)],
    "J": [(0, 0), (0, 1), (0, 2), (1, 2)],
    "L": [(1, 0), (1, 1), (1, 2), (0, 2)],
    "O": [(0, 0), (1, 0), (0, 1), (1, 1)],
}


def sy(y):
    return H - y


def f(v):
    """Compact number text."""
    if abs(v - round(v)) < 1e-6:
        return str(int(round(v)))
    return ("%.2f" % v).rstrip("0").rstrip(".")


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Doc:
    def __init__(self):
        self.defs = []
        self.ids = set()
        self.groups = []
        self.counter = 0
        self.cursor = (10, 10, 0)  # next free spot for exact frames: x, y, row height

    def slot(self, w, h):
        """A free box of the canvas for an exact frame (each frame renders alone, but
        keeping them apart makes the source readable in an SVG editor)."""
        x, y, row_h = self.cursor
        if x + w + 10 > W:
            x, y, row_h = 10, y + row_h + 10, 0
        self.cursor = (x + w + 10, y, max(row_h, h))
        return x, y

    def uid(self, prefix):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    def define(self, key, markup):
        if key not in self.ids:
            self.ids.add(key)
            self.defs.append(markup)
        return key

    # -- gradients and filters ------------------------------------------
    def vgrad(self, top, bottom, mid=None, key=None):
        key = key or "g_%s_%s_%s" % (top[1:], bottom[1:], (mid or "x")[1:] if mid else "x")
        stops = '<stop offset="0" stop-color="%s"/>' % top
        if mid:
            stops += '<stop offset="0.5" stop-color="%s"/>' % mid
        stops += '<stop offset="1" stop-color="%s"/>' % bottom
        return self.define(key, '<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">%s</linearGradient>' % (key, stops))

    def radial(self, inner, outer, key=None, inner_op=1.0, outer_op=0.0):
        key = key or "r_%s_%s_%s_%s" % (inner[1:], outer[1:], f(inner_op * 100), f(outer_op * 100))
        return self.define(key, '<radialGradient id="%s" cx="0.5" cy="0.5" r="0.5">'
                           '<stop offset="0" stop-color="%s" stop-opacity="%s"/>'
                           '<stop offset="1" stop-color="%s" stop-opacity="%s"/></radialGradient>'
                           % (key, inner, f(inner_op), outer, f(outer_op)))

    def shadow(self, blur=6, dy=6, opacity=0.45, key=None):
        key = key or "sh_%s_%s_%s" % (f(blur), f(dy), f(opacity * 100))
        return self.define(key, '<filter id="%s" x="-30%%" y="-30%%" width="160%%" height="160%%">'
                           '<feGaussianBlur in="SourceAlpha" stdDeviation="%s"/>'
                           '<feOffset dx="0" dy="%s" result="b"/>'
                           '<feComponentTransfer><feFuncA type="linear" slope="%s"/></feComponentTransfer>'
                           '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
                           % (key, f(blur), f(dy), f(opacity)))

    def glow(self, blur=8, key=None):
        key = key or "gl_%s" % f(blur)
        return self.define(key, '<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                           '<feGaussianBlur stdDeviation="%s" result="b"/>'
                           '<feMerge><feMergeNode in="b"/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
                           % (key, f(blur)))

    def blur(self, amount, key=None):
        key = key or "bl_%s" % f(amount)
        return self.define(key, '<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                           '<feGaussianBlur stdDeviation="%s"/></filter>' % (key, f(amount)))

    # -- frames -----------------------------------------------------------
    def frame(self, name, body, place=None, rect=None):
        attrs = 'id="%s"' % name
        if place:
            attrs += ' data-place="%s"' % place
        if rect:
            attrs += ' data-rect="%d %d %d %d"' % rect
        self.groups.append("<g %s>\n%s\n</g>" % (attrs, body))

    def exact(self, name, w, h, body_fn):
        """An exact frame: body_fn(x0, y0) draws into the SVG box at (x0, y0) (top-left, y down)."""
        x, y = self.slot(w, h)
        self.frame(name, body_fn(x, y), place="exact", rect=(x, y, w, h))

    def write(self, path, width=W, height=H, script="assets/sheets/draw_sheets.py"):
        with open(path, "w") as out:
            out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
            out.write('<!-- Generated by %s; edit that script, then run it. -->\n' % script)
            out.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                      % (width, height, width, height))
            out.write("<defs>\n%s\n</defs>\n" % "\n".join(self.defs))
            out.write("\n".join(self.groups))
            out.write("\n</svg>\n")


# -- shapes (screen space: centre cx, CY with Y up) -----------------------------

def rrect(cx, cy, w, h, r, fill, extra=""):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" %s/>' % (
        f(cx - w / 2), f(sy(cy) - h / 2), f(w), f(h), f(r), fill, extra)


def circle(cx, cy, r, fill, extra=""):
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" %s/>' % (f(cx), f(sy(cy)), f(r), fill, extra)


def text(cx, cy, s, size, fill="#ffffff", weight="bold", anchor="middle", extra="", family=FONT):
    # cy is the visual middle of capital letters.
    base = sy(cy) + size * 0.36
    return ('<text x="%s" y="%s" font-family="%s" font-weight="%s" font-size="%s" text-anchor="%s" '
            'fill="%s" %s>%s</text>' % (f(cx), f(base), family, weight, f(size), anchor, fill, extra, esc(s)))


def outlined_text(doc, cx, cy, s, size, fill, stroke="#1c1540", sw=None, anchor="middle", shadow=True):
    sw = sw if sw is not None else max(2, size * 0.12)
    out = ""
    if shadow:
        out += text(cx, cy - size * 0.06, s, size, fill="#0d0a26", anchor=anchor,
                    extra='stroke="#0d0a26" stroke-width="%s" stroke-linejoin="round" opacity="0.45"' % f(sw * 1.6))
    out += text(cx, cy, s, size, fill=stroke, anchor=anchor,
                extra='stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, f(sw)))
    out += text(cx, cy, s, size, fill=fill, anchor=anchor)
    return out


def star_path(cx, cy, r_out, r_in=None, points=5, rot=-90):
    r_in = r_in or r_out * 0.48
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append("%s,%s" % (f(cx + r * math.cos(a)), f(sy(cy) + r * math.sin(a))))
    return "M" + " L".join(pts) + " Z"


def heart_path(cx, cy, s):
    # A heart of width about 2s, centred on (cx, cy).
    x, y = cx, sy(cy) + s * 0.1
    return ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
        f(x), f(y + s * 0.85),
        f(x - s * 1.3), f(y + s * 0.05), f(x - s * 0.9), f(y - s * 1.05), f(x), f(y - s * 0.45),
        f(x + s * 0.9), f(y - s * 1.05), f(x + s * 1.3), f(y + s * 0.05), f(x), f(y + s * 0.85),
        f(x), f(y + s * 0.85), f(x), f(y + s * 0.85), f(x), f(y + s * 0.85)))


# -- game pieces ------------------------------------------------------------------

def gem(doc, kind, x, y, size, r=None):
    """A glossy block whose top-left corner is (x, y) in SVG space."""
    light, base, dark = KIND[kind]
    r = r if r is not None else size * 0.16
    g = doc.vgrad(light, dark, base, key="gem_" + kind)
    hi = doc.vgrad("#ffffff", "#ffffff", key="gem_hi")
    inset = size * 0.06
    s = size - 2 * inset
    out = '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (
        f(x + inset), f(y + inset), f(s), f(s), f(r), dark)
    out += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#%s)"/>' % (
        f(x + inset), f(y + inset), f(s), f(s - size * 0.05), f(r), g)
    # bevel: a lighter inner square and a glossy highlight on the upper half
    b = size * 0.16
    out += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" opacity="0.55"/>' % (
        f(x + b), f(y + b), f(size - 2 * b), f(size - 2 * b), f(r * 0.7), base)
    out += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#%s)" opacity="0.5"/>' % (
        f(x + b * 0.9), f(y + inset * 1.3), f(size - 1.8 * b), f(size * 0.3), f(r * 0.8), hi)
    out += '<circle cx="%s" cy="%s" r="%s" fill="#ffffff" opacity="0.85"/>' % (
        f(x + size * 0.27), f(y + size * 0.25), f(size * 0.06))
    if kind == "N":
        # stones carry a few cracks so they read as obstacles, not as a grey piece
        u = size / 50.0
        out += ('<path d="M%s,%s l%s,%s l%s,%s l%s,%s M%s,%s l%s,%s" fill="none" stroke="%s" '
                'stroke-width="%s" stroke-linecap="round" stroke-linejoin="round" opacity="0.7"/>' % (
                    f(x + 14 * u), f(y + 34 * u), f(8 * u), f(-6 * u), f(6 * u), f(3 * u), f(9 * u), f(-9 * u),
                    f(x + 28 * u), f(y + 31 * u), f(3 * u), f(8 * u), dark, f(max(1.2, 2 * u))))
    return out


def piece_svg(doc, kind, x, y, cell, cells=None, gem_kind=None):
    """The piece's cells with (x, y) the SVG top-left of its bounding box."""
    cells = cells or GHOST_CELLS[kind]
    rows = max(r for _, r in cells) + 1
    out = ""
    for c, r in cells:
        out += gem(doc, gem_kind or kind, x + c * cell, y + (rows - 1 - r) * cell, cell)
    return out


def piece_size(kind, cell):
    cells = GHOST_CELLS[kind]
    return (max(c for c, _ in cells) + 1) * cell, (max(r for _, r in cells) + 1) * cell


# -- panels and buttons ----------------------------------------------------------------

def panel(doc, cx, cy, w, h, r=36, tone="light"):
    sh = doc.shadow(14, 12, 0.5)
    if tone == "light":
        g = doc.vgrad("#ffffff", "#e4defa", key="panel_light")
        edge = "#b9aef0"
    else:
        g = doc.vgrad("#3a2f86", "#221a5a", key="panel_dark")
        edge = "#7d6fe0"
    out = '<g filter="url(#%s)">' % sh
    out += rrect(cx, cy, w, h, r, "url(#%s)" % g, 'stroke="%s" stroke-width="4"' % edge)
    out += "</g>"
    return out


def button_body(doc, cx, cy, w, h, colors, r=None, shape="rect"):
    """A glossy button face: colors = (light, base, dark)."""
    light, base, dark = colors
    r = r if r is not None else min(w, h) * 0.3
    sh = doc.shadow(5, 6, 0.5)
    grad = doc.vgrad(light, dark, base)
    gloss = doc.vgrad("#ffffff", "#ffffff", key="gloss_w")
    gloss_fade = doc.define("gloss_fade", '<linearGradient id="gloss_fade" x1="0" y1="0" x2="0" y2="1">'
                            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.75"/>'
                            '<stop offset="1" stop-color="#ffffff" stop-opacity="0.05"/></linearGradient>')
    del gloss
    out = '<g filter="url(#%s)">' % sh
    if shape == "circle":
        rr = w / 2
        out += circle(cx, cy - 3, rr, dark)
        out += circle(cx, cy, rr - 1, "url(#%s)" % grad, 'stroke="#ffffff" stroke-opacity="0.9" stroke-width="4"')
        out += "</g>"
        out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#%s)"/>' % (
            f(cx), f(sy(cy + rr * 0.45)), f(rr * 0.68), f(rr * 0.38), gloss_fade)
    else:
        out += rrect(cx, cy - 4, w, h, r, dark)
        out += rrect(cx, cy, w, h, r, "url(#%s)" % grad, 'stroke="#ffffff" stroke-opacity="0.9" stroke-width="4"')
        out += "</g>"
        out += rrect(cx, cy + h * 0.24, w - 16, h * 0.42, min(r, h * 0.21), "url(#%s)" % gloss_fade)
    return out


BLUE = ("#8fd3ff", "#3b8cf0", "#1c4fb0")
GREEN = ("#b4f58a", "#4ccb3f", "#1d7f24")
ORANGE = ("#ffd38a", "#ff9a2a", "#c25a00")
PINK = ("#ffb0e0", "#f0509c", "#a3195e")
PURPLE = ("#d2b0ff", "#8a5cf0", "#4c27a8")
TEAL = ("#9ff5e8", "#22c0b0", "#0b7468")
RED = ("#ffa0a0", "#f0444c", "#a0141e")
GREY = ("#c9d4ee", "#7f8fb8", "#465276")
GOLD = ("#fff2a0", "#ffc928", "#c78300")


def coin(doc, cx, cy, r):
    g = doc.vgrad("#fff4a8", "#e09a00", "#ffd02a", key="coin_g")
    out = circle(cx, cy - r * 0.12, r, "#a86a00")
    out += circle(cx, cy, r, "url(#%s)" % g, 'stroke="#fff8d0" stroke-width="%s"' % f(max(1.5, r * 0.1)))
    out += circle(cx, cy, r * 0.66, "none", 'stroke="#c98a00" stroke-width="%s"' % f(max(1, r * 0.1)))
    out += '<path d="%s" fill="#fff8d0"/>' % star_path(cx, cy, r * 0.42)
    return out


def heart(doc, cx, cy, s, fill=None):
    g = doc.vgrad("#ff9aa8", "#d01634", "#ff3d5a", key="heart_g")
    out = '<path d="%s" fill="#8a0a20" transform="translate(0,%s)"/>' % (heart_path(cx, cy, s), f(s * 0.12))
    out += '<path d="%s" fill="%s" stroke="#ffffff" stroke-width="%s"/>' % (
        heart_path(cx, cy, s), fill or "url(#%s)" % g, f(max(1.5, s * 0.1)))
    out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" opacity="0.6"/>' % (
        f(cx - s * 0.45), f(sy(cy) - s * 0.25), f(s * 0.22), f(s * 0.14))
    return out


def star(doc, cx, cy, r, lit=True):
    if lit:
        g = doc.vgrad("#fff7b0", "#ff9d00", "#ffd21f", key="star_g")
        out = '<path d="%s" fill="#b86200" transform="translate(0,%s)"/>' % (star_path(cx, cy, r), f(r * 0.1))
        out += '<path d="%s" fill="url(#%s)" stroke="#ffffff" stroke-width="%s" stroke-linejoin="round"/>' % (
            star_path(cx, cy, r), g, f(max(1.5, r * 0.09)))
        out += '<path d="%s" fill="#ffffff" opacity="0.55"/>' % star_path(cx - r * 0.12, cy + r * 0.14, r * 0.38)
    else:
        out = '<path d="%s" fill="#2a2160" opacity="0.55" stroke="#8d82d8" stroke-width="%s" stroke-linejoin="round"/>' % (
            star_path(cx, cy, r), f(max(1.5, r * 0.08)))
    return out


# -- icons: white glyphs centred on (cx, cy) of size s ----------------------------------

def icon(name, cx, cy, s, color="#ffffff", stroke_w=None):
    x, y = cx, sy(cy)
    sw = stroke_w or s * 0.14
    line = 'fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (color, f(sw))
    solid = 'fill="%s"' % color
    if name == "play":
        return '<path d="M%s,%s L%s,%s L%s,%s Z" %s stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' % (
            f(x - s * 0.3), f(y - s * 0.42), f(x + s * 0.45), f(y), f(x - s * 0.3), f(y + s * 0.42), solid, color, f(sw * 0.6))
    if name == "pause":
        return (rrect(cx - s * 0.2, cy, s * 0.22, s * 0.8, s * 0.06, color) +
                rrect(cx + s * 0.2, cy, s * 0.22, s * 0.8, s * 0.06, color))
    if name == "back":
        return '<path d="M%s,%s L%s,%s L%s,%s M%s,%s L%s,%s" %s/>' % (
            f(x + s * 0.05), f(y - s * 0.38), f(x - s * 0.35), f(y), f(x + s * 0.05), f(y + s * 0.38),
            f(x - s * 0.33), f(y), f(x + s * 0.4), f(y), line)
    if name == "home":
        return ('<path d="M%s,%s L%s,%s L%s,%s Z" %s/>' % (
            f(x - s * 0.48), f(y - s * 0.02), f(x), f(y - s * 0.46), f(x + s * 0.48), f(y - s * 0.02), solid) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
                f(x - s * 0.32), f(y - s * 0.06), f(s * 0.64), f(s * 0.5), f(s * 0.06), solid) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#000" opacity="0.25"/>' % (
                f(x - s * 0.09), f(y + s * 0.14), f(s * 0.18), f(s * 0.3), f(s * 0.04)))
    if name == "retry":
        r = s * 0.34
        a0, a1 = math.radians(-60), math.radians(230)
        p0 = (x + r * math.cos(a0), y + r * math.sin(a0))
        p1 = (x + r * math.cos(a1), y + r * math.sin(a1))
        return ('<path d="M%s,%s A%s,%s 0 1 1 %s,%s" %s/>' % (f(p0[0]), f(p0[1]), f(r), f(r), f(p1[0]), f(p1[1]), line) +
                '<path d="M%s,%s L%s,%s L%s,%s Z" %s/>' % (
                    f(p0[0] + s * 0.2), f(p0[1] - s * 0.02), f(p0[0] - s * 0.1), f(p0[1] - s * 0.2),
                    f(p0[0] - s * 0.08), f(p0[1] + s * 0.14), solid))
    if name == "rotate":
        r = s * 0.36
        out = ""
        for a_start, a_end in ((200, 340), (20, 160)):
            a0, a1 = math.radians(a_start), math.radians(a_end)
            p0 = (x + r * math.cos(a0), y + r * math.sin(a0))
            p1 = (x + r * math.cos(a1), y + r * math.sin(a1))
            out += '<path d="M%s,%s A%s,%s 0 0 1 %s,%s" %s/>' % (f(p0[0]), f(p0[1]), f(r), f(r), f(p1[0]), f(p1[1]), line)
            tx, ty = -math.sin(a1), math.cos(a1)
            nx, ny = math.cos(a1), math.sin(a1)
            h = s * 0.16
            out += '<path d="M%s,%s L%s,%s L%s,%s Z" %s/>' % (
                f(p1[0] + tx * h * 1.4), f(p1[1] + ty * h * 1.4), f(p1[0] + nx * h), f(p1[1] + ny * h),
                f(p1[0] - nx * h), f(p1[1] - ny * h), solid)
        return out
    if name == "next":
        return ('<path d="M%s,%s L%s,%s L%s,%s" %s/>' % (
            f(x - s * 0.28), f(y - s * 0.38), f(x + s * 0.12), f(y), f(x - s * 0.28), f(y + s * 0.38), line) +
            '<path d="M%s,%s L%s,%s" %s/>' % (f(x + s * 0.34), f(y - s * 0.38), f(x + s * 0.34), f(y + s * 0.38), line))
    if name == "list":
        out = ""
        for i in range(3):
            for j in range(3):
                out += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
                    f(x - s * 0.42 + j * s * 0.3), f(y - s * 0.42 + i * s * 0.3), f(s * 0.24), f(s * 0.24), f(s * 0.05), solid)
        return out
    if name == "share":
        pts = [(x + s * 0.28, y - s * 0.32), (x - s * 0.3, y), (x + s * 0.28, y + s * 0.32)]
        out = '<path d="M%s,%s L%s,%s L%s,%s" %s/>' % (
            f(pts[0][0]), f(pts[0][1]), f(pts[1][0]), f(pts[1][1]), f(pts[2][0]), f(pts[2][1]), line)
        for px, py in pts:
            out += '<circle cx="%s" cy="%s" r="%s" %s/>' % (f(px), f(py), f(s * 0.15), solid)
        return out
    if name == "apps":
        out = ""
        for i in range(2):
            for j in range(2):
                out += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (
                    f(x - s * 0.4 + j * s * 0.44), f(y - s * 0.4 + i * s * 0.44), f(s * 0.36), f(s * 0.36), f(s * 0.1), solid)
        return out
    if name == "help":
        return text(cx, cy, "?", s * 1.05, fill=color)
    if name == "sound":
        out = '<path d="M%s,%s L%s,%s L%s,%s L%s,%s L%s,%s L%s,%s Z" %s/>' % (
            f(x - s * 0.45), f(y - s * 0.16), f(x - s * 0.22), f(y - s * 0.16), f(x + s * 0.08), f(y - s * 0.42),
            f(x + s * 0.08), f(y + s * 0.42), f(x - s * 0.22), f(y + s * 0.16), f(x - s * 0.45), f(y + s * 0.16), solid)
        for k in (0.22, 0.38):
            r = s * k + s * 0.05
            out += '<path d="M%s,%s A%s,%s 0 0 1 %s,%s" %s/>' % (
                f(x + s * 0.12 + r * math.cos(math.radians(-45))), f(y + r * math.sin(math.radians(-45))), f(r), f(r),
                f(x + s * 0.12 + r * math.cos(math.radians(45))), f(y + r * math.sin(math.radians(45))), line)
        return out
    if name == "trophy":
        return ('<path d="M%s,%s L%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" %s/>' % (
            f(x - s * 0.3), f(y - s * 0.42), f(x + s * 0.3), f(y - s * 0.42),
            f(x + s * 0.3), f(y + s * 0.05), f(x + s * 0.12), f(y + s * 0.12), f(x), f(y + s * 0.12),
            f(x - s * 0.12), f(y + s * 0.12), f(x - s * 0.3), f(y + s * 0.05), f(x - s * 0.3), f(y - s * 0.42), solid) +
            '<path d="M%s,%s C%s,%s %s,%s %s,%s M%s,%s C%s,%s %s,%s %s,%s" %s/>' % (
                f(x - s * 0.3), f(y - s * 0.34), f(x - s * 0.55), f(y - s * 0.34), f(x - s * 0.5), f(y - s * 0.02), f(x - s * 0.24), f(y - s * 0.04),
                f(x + s * 0.3), f(y - s * 0.34), f(x + s * 0.55), f(y - s * 0.34), f(x + s * 0.5), f(y - s * 0.02), f(x + s * 0.24), f(y - s * 0.04),
                'fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"' % (color, f(sw * 0.7))) +
            '<rect x="%s" y="%s" width="%s" height="%s" %s/>' % (f(x - s * 0.07), f(y + s * 0.1), f(s * 0.14), f(s * 0.18), solid) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (f(x - s * 0.25), f(y + s * 0.28), f(s * 0.5), f(s * 0.14), f(s * 0.04), solid))
    if name == "plus":
        return '<path d="M%s,%s L%s,%s M%s,%s L%s,%s" %s/>' % (
            f(x - s * 0.35), f(y), f(x + s * 0.35), f(y), f(x), f(y - s * 0.35), f(x), f(y + s * 0.35), line)
    if name == "cross":
        return '<path d="M%s,%s L%s,%s M%s,%s L%s,%s" %s/>' % (
            f(x - s * 0.3), f(y - s * 0.3), f(x + s * 0.3), f(y + s * 0.3), f(x + s * 0.3), f(y - s * 0.3), f(x - s * 0.3), f(y + s * 0.3), line)
    if name == "lock":
        return ('<path d="M%s,%s L%s,%s A%s,%s 0 0 1 %s,%s L%s,%s" %s/>' % (
            f(x - s * 0.22), f(y - s * 0.02), f(x - s * 0.22), f(y - s * 0.18), f(s * 0.22), f(s * 0.22), f(x + s * 0.22), f(y - s * 0.18),
            f(x + s * 0.22), f(y - s * 0.02), line) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (f(x - s * 0.36), f(y - s * 0.04), f(s * 0.72), f(s * 0.5), f(s * 0.1), solid) +
            '<circle cx="%s" cy="%s" r="%s" fill="#000" opacity="0.3"/>' % (f(x), f(y + s * 0.18), f(s * 0.08)))
    if name == "clock":
        return ('<circle cx="%s" cy="%s" r="%s" %s/>' % (f(x), f(y), f(s * 0.4), line) +
                '<path d="M%s,%s L%s,%s L%s,%s" %s/>' % (f(x), f(y - s * 0.24), f(x), f(y), f(x + s * 0.18), f(y + s * 0.1), line))
    raise ValueError(name)


def rain(doc, seed, count, x0, y0, x1, y1, opacity=0.18, length=(30, 70)):
    """Faint diagonal rain streaks inside the SVG box (x0, y0)-(x1, y1)."""
    rnd = Lcg(seed)
    out = '<g stroke="#cfd8ff" stroke-linecap="round" fill="none">'
    for _ in range(count):
        x = x0 + rnd.next() * (x1 - x0)
        y = y0 + rnd.next() * (y1 - y0)
        ln = length[0] + rnd.next() * (length[1] - length[0])
        op = opacity * (0.4 + 0.6 * rnd.next())
        out += '<line x1="%s" y1="%s" x2="%s" y2="%s" stroke-width="%s" opacity="%s"/>' % (
            f(x), f(y), f(x - ln * 0.28), f(y + ln), f(1 + rnd.next() * 1.5), f(round(op, 3)))
    return out + "</g>"


class Lcg:
    """A tiny fixed generator so the sources come out the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0


def sky(doc, key, top="#120c38", mid="#2a1f6e", bottom="#4a2f86", rain_seed=7, bokeh=True):
    """A full-canvas night sky with rain."""
    g = doc.vgrad(top, bottom, mid, key=key)
    out = '<rect x="0" y="0" width="%d" height="%d" fill="url(#%s)"/>' % (W, H, g)
    if bokeh:
        rnd = Lcg(rain_seed * 31 + 5)
        glow = doc.radial("#a9b8ff", "#a9b8ff", key="bokeh", inner_op=0.22, outer_op=0.0)
        for _ in range(14):
            r = 40 + rnd.next() * 110
            out += '<circle cx="%s" cy="%s" r="%s" fill="url(#%s)"/>' % (
                f(rnd.next() * W), f(rnd.next() * H), f(r), glow)
    out += rain(doc, rain_seed, 150, -40, -80, W + 40, H)
    return out
