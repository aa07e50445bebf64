#!/usr/bin/env python3
"""Writes the collage board, its 72 layouts and 37 backgrounds, and the frames screen, all from
the compact descriptions below:

  assets/scenes/collage.json             framePretop, framesPrincipal (73 states),
                                         framebackground (37 states), the slot classes, and
                                         the table collageLayouts (each layout's template
                                         button and run of slots) that the code reads
  assets/art/collage/masks/aN.svg        the shape of slot N when it is not a plain rounded
                                         rectangle (those are rect nodes of the scene)
  assets/art/collage/decor/layoutK.svg   what layout K draws under its cells (prints, film)
  assets/art/collage/templates/marcoK.svg  the template strip's thumbnail of layout K
  assets/art/collage/backgrounds/bgN.png   background N when a pattern or texture (made here
                                         from SVG, fixed seeds); colours and gradients are rects
  assets/art/collage/swatches/fraN.svg   the chooser's round swatch of background N

Run: python3 tools/gen_collage.py  (Python 3 standard library and rsvg-convert). The output is
deterministic, so an unchanged generator leaves git clean.

Geometry. The board is a 1024 x 1024 square in its own units (what the save captures); the
background chooser and the delete button sit under the square, outside the saved image. A slot
is placed at its cell's centre. In its own units the fitted photo is 1024 wide, and the photo's
top-left corner lies so that a 3:2 photo (or any photo for the square-box class) is centred on
the slot's origin; the slot's scale makes the cell at most as large as that centred window, so a
usual phone photo covers its cell at first. The search button is counter-scaled to keep one
size on the board.
"""
import math
import shutil
import subprocess

import gen_svg as g
from gen_svg import n
from scene_kit import out, out_root, write_json

ART = "art/collage"

BOARD = 1024
M = 36       # outer margin
GAP = 24     # between cells
RAD = 22     # corner radius of rounded cells

# The photo window of each slot class, in slot units: the photo holder's offset and the size
# of the centred window that a usual photo covers.
WINDOW = {"frames1": (512, 341), "frames1copy10": (512, 341), "frames1copy2": (384, 384)}
FIT_BOX = {"frames1": (1024, 2000), "frames1copy10": (1024, 2000), "frames1copy2": (1024, 1024)}

SEARCH = 136      # the empty slot's search button, in board units (about 88 on screen)
BOARD_SCALE = 672 / BOARD   # the board's holder on the frames screen


# ---------------------------------------------------------------------------------------------
# Cells. A cell is a shape in its own box (0..w, 0..h), centred at (cx, cy) on the board and
# turned by rot degrees about its centre.

class Cell:
    def __init__(self, shape, x, y, w, h, rot=0.0, radius=RAD, pts=None, path=None, variant=None):
        self.shape, self.w, self.h, self.rot = shape, w, h, rot
        self.cx, self.cy = x + w / 2, y + h / 2
        self.radius, self.pts, self.path = radius, pts, path
        self.holes = []   # cells lying on this one: cut out with a gap round them
        if variant is None:
            variant = "frames1copy2" if shape in ("circle", "heart", "hex", "diamond") else "frames1"
            if rot:
                variant = "frames1copy10"
        self.variant = variant

    def d(self):
        """Path data of the shape in the cell's own box, holes included (even-odd)."""
        d = self.outline()
        for hole in self.holes:
            kx, ky = (hole.w + 2 * GAP) / hole.w, (hole.h + 2 * GAP) / hole.h
            ox = hole.cx - self.cx + self.w / 2 - (hole.w / 2) * kx
            oy = hole.cy - self.cy + self.h / 2 - (hole.h / 2) * ky
            d += " " + scaled_path(hole.outline(), kx, ky, ox, oy)
        return d

    def outline(self):
        w, h = self.w, self.h
        if self.shape == "rect":
            r = min(self.radius, w / 2, h / 2)
            return (f"M{n(r)} 0 H{n(w - r)} A{n(r)} {n(r)} 0 0 1 {n(w)} {n(r)} V{n(h - r)} "
                    f"A{n(r)} {n(r)} 0 0 1 {n(w - r)} {n(h)} H{n(r)} A{n(r)} {n(r)} 0 0 1 0 {n(h - r)} "
                    f"V{n(r)} A{n(r)} {n(r)} 0 0 1 {n(r)} 0 Z")
        if self.shape == "circle":
            return (f"M0 {n(h / 2)} A{n(w / 2)} {n(h / 2)} 0 1 1 {n(w)} {n(h / 2)} "
                    f"A{n(w / 2)} {n(h / 2)} 0 1 1 0 {n(h / 2)} Z")
        if self.shape == "heart":
            return heart_d(w, h)
        if self.shape == "arch":
            r = w / 2
            return f"M0 {n(h)} V{n(r)} A{n(r)} {n(r)} 0 0 1 {n(w)} {n(r)} V{n(h)} Z"
        if self.shape in ("poly", "hex", "diamond"):
            return "M" + " L".join(f"{n(px)} {n(py)}" for px, py in self.pts) + " Z"
        if self.shape == "path":
            return self.path
        raise ValueError(self.shape)

    def button_offset(self):
        """Where the search button sits, from the cell's centre: the centre, unless a cell lying
        on this one covers it; then the first place of a few around it that is clear."""
        r = SEARCH / 2 + GAP
        def clear(dx, dy):
            x, y = self.cx + dx, self.cy + dy
            return all(abs(x - h.cx) > h.w / 2 + r or abs(y - h.cy) > h.h / 2 + r for h in self.holes)
        for fx, fy in [(0, 0), (0, -0.34), (-0.34, -0.34), (0.34, -0.34), (0, 0.34), (-0.34, 0), (0.34, 0), (-0.41, -0.41)]:
            if clear(fx * self.w, fy * self.h):
                return fx * self.w, fy * self.h
        raise ValueError("no room for the search button")

    def plain_rect(self):
        return self.shape == "rect" and not self.holes

    def transform(self):
        t = f"translate({n(self.cx - self.w / 2)} {n(self.cy - self.h / 2)})"
        if self.rot:
            t = f"rotate({n(self.rot)} {n(self.cx)} {n(self.cy)}) " + t
        return t

    def slot_scale(self):
        wx, wy = WINDOW[self.variant]
        return max(self.w / (2 * wx), self.h / (2 * wy))

    def mask_origin(self):
        """Where the mask art's top-left corner lies so that its centre is the cell's centre
        after the turn about that corner."""
        a = math.radians(self.rot)
        hx, hy = self.w / 2, self.h / 2
        return (self.cx - (hx * math.cos(a) - hy * math.sin(a)),
                self.cy - (hx * math.sin(a) + hy * math.cos(a)))


def scaled_path(d, kx, ky, ox, oy):
    """Path data whose numbers are absolute x y pairs (as outline() writes them) scaled and
    moved; arc commands keep their flags and scale their radii."""
    out, toks, i = [], d.replace(",", " ").split(), 0
    cmd = ""
    while i < len(toks):
        t = toks[i]
        if t[0].isalpha():
            cmd, t = t[0], t[1:]
            if not t:
                out.append(cmd)
                i += 1
                continue
            toks[i] = t
            out.append(cmd)
            continue
        if cmd == "A":
            rx, ry, rot, la, sw, x, y = (float(v) for v in toks[i:i + 7])
            out.append(f"{n(rx * kx)} {n(ry * ky)} {n(rot)} {int(la)} {int(sw)} {n(x * kx + ox)} {n(y * ky + oy)}")
            i += 7
        elif cmd == "H":
            out.append(n(float(t) * kx + ox))
            i += 1
        elif cmd == "V":
            out.append(n(float(t) * ky + oy))
            i += 1
        else:
            out.append(f"{n(float(toks[i]) * kx + ox)} {n(float(toks[i + 1]) * ky + oy)}")
            i += 2
    return " ".join(out)


def heart_d(w, h):
    # Two lobes and a point, drawn on a 100 x 90 grid and stretched to the box.
    sx, sy = w / 100, h / 90
    p = [(50, 88), (14, 56, 0, 38, 0, 24), (0, 10, 11, 0, 26, 0), (38, 0, 46, 8, 50, 16),
         (54, 8, 62, 0, 74, 0), (89, 0, 100, 10, 100, 24), (100, 38, 86, 56, 50, 88)]
    d = f"M{n(p[0][0] * sx)} {n(p[0][1] * sy)} "
    for c in p[1:]:
        d += "C" + " ".join(f"{n(c[i] * sx)} {n(c[i + 1] * sy)}" for i in (0, 2, 4)) + " "
    return d + "Z"


def R(x, y, w, h, rot=0.0, radius=RAD, variant=None):
    return Cell("rect", x, y, w, h, rot, radius, variant=variant)


def C(cx, cy, r):
    return Cell("circle", cx - r, cy - r, 2 * r, 2 * r)


def E(x, y, w, h):
    return Cell("circle", x, y, w, h, variant="frames1")


def Hrt(cx, cy, w):
    return Cell("heart", cx - w / 2, cy - w * 0.45, w, w * 0.9)


def poly(points, variant=None):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    x0, y0 = min(xs), min(ys)
    return Cell("poly", x0, y0, max(xs) - x0, max(ys) - y0,
                pts=[(px - x0, py - y0) for px, py in points], variant=variant)


def hexagon(cx, cy, r):
    pts = [(cx + r * math.cos(math.radians(60 * i - 90)), cy + r * math.sin(math.radians(60 * i - 90)))
           for i in range(6)]
    c = poly(pts)
    c.shape, c.variant = "hex", "frames1copy2"
    return c


def diamond(cx, cy, r):
    c = poly([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)])
    c.shape, c.variant = "diamond", "frames1copy2"
    return c


# ---------------------------------------------------------------------------------------------
# Layout families. Each returns (cells, decor), decor being SVG drawn under the cells.

INNER = BOARD - 2 * M


def spans(fracs, start=M, length=INNER, gap=GAP):
    total = sum(fracs)
    free = length - gap * (len(fracs) - 1)
    out, pos = [], start
    for f in fracs:
        size = free * f / total
        out.append((pos, size))
        pos += size + gap
    return out


def columns(*fracs, radius=RAD, m=M):
    return [R(x, m, w, BOARD - 2 * m, radius=radius) for x, w in spans(fracs, m, BOARD - 2 * m)], ""


def rows(*fracs, radius=RAD, m=M):
    return [R(m, y, BOARD - 2 * m, h, radius=radius) for y, h in spans(fracs, m, BOARD - 2 * m)], ""


def grid(nc, nr):
    return [R(x, y, w, h) for y, h in spans([1] * nr) for x, w in spans([1] * nc)], ""


def big_and_small(side, small, big_frac=2):
    """One large cell and a run of `small` cells along one side."""
    (a0, al), (b0, bl) = spans([big_frac, 1])
    if side in ("left", "top"):
        big, run = (a0, al), (b0, bl)
    else:
        (a0, al), (b0, bl) = spans([1, big_frac])
        big, run = (b0, bl), (a0, al)
    cells = []
    if side in ("left", "right"):
        cells.append(R(big[0], M, big[1], INNER))
        cells += [R(run[0], y, run[1], h) for y, h in spans([1] * small)]
    else:
        cells.append(R(M, big[0], INNER, big[1]))
        cells += [R(x, run[0], w, run[1]) for x, w in spans([1] * small)]
    return cells, ""


def diagonal_two(flip):
    g2 = GAP / 2 * math.sqrt(2)
    lo, hi = M, BOARD - M
    if not flip:   # a band from bottom-left to top-right
        a = [(lo, lo), (hi - 180 - g2, lo), (lo + 180 - g2, hi), (lo, hi)]
        b = [(hi - 180 + g2, lo), (hi, lo), (hi, hi), (lo + 180 + g2, hi)]
    else:
        a = [(lo, lo), (lo + 180 - g2, lo), (hi - 180 - g2, hi), (lo, hi)]
        b = [(lo + 180 + g2, lo), (hi, lo), (hi, hi), (hi - 180 + g2, hi)]
    return [poly(a), poly(b)], ""


def diagonal_bands(count, flip=False):
    """Parallel slanted bands across the square."""
    lo, hi = M, BOARD - M
    slant = 160
    width = (INNER - GAP * (count - 1)) / count
    cells = []
    for i in range(count):
        x0 = lo + i * (width + GAP)
        x1 = x0 + width
        top0 = x0 + (slant / 2 if i > 0 else 0)
        top1 = x1 + (slant / 2 if i < count - 1 else 0)
        bot0 = x0 - (slant / 2 if i > 0 else 0)
        bot1 = x1 - (slant / 2 if i < count - 1 else 0)
        pts = [(top0, lo), (top1, lo), (bot1, hi), (bot0, hi)]
        if flip:
            pts = [(px, lo + hi - py) for px, py in pts]
        cells.append(poly(pts))
    return cells, ""


def wave_split(count, vertical):
    """Cells divided by gentle waves; vertical=True puts the cells side by side."""
    lo, hi = M, BOARD - M
    bounds = [s for s, _ in spans([1] * count)] + [hi + GAP]
    edges = []
    for i in range(1, count):
        edges.append(bounds[i] - GAP / 2)

    def wave(pos, offset, steps=16):
        pts = []
        for k in range(steps + 1):
            t = lo + (hi - lo) * k / steps
            pts.append((pos + offset + 28 * math.sin((t - lo) / (hi - lo) * 2 * math.pi), t))
        return pts

    cells = []
    for i in range(count):
        left = [(lo, lo), (lo, hi)] if i == 0 else None
        right = [(hi, lo), (hi, hi)] if i == count - 1 else None
        a = left if left else wave(edges[i - 1], GAP / 2)
        b = right if right else wave(edges[i], -GAP / 2)
        pts = a + list(reversed(b))
        if not vertical:
            pts = [(py, px) for px, py in pts]
        cells.append(poly(pts, variant="frames1"))
    return cells, ""


def inset(kind, size=420, big_radius=RAD):
    big = R(M, M, INNER, INNER, radius=big_radius)
    c = BOARD / 2
    small = {"circle": lambda: C(c, c, size / 2), "heart": lambda: Hrt(c, c + 20, size * 1.1),
             "oval": lambda: E(c - size * 0.4, c - size * 0.55, size * 0.8, size * 1.1),
             "diamond": lambda: diamond(c, c, size * 0.6)}[kind]()
    big.holes.append(small)
    return [big, small], ""


def prints(specs, bottom=0.16):
    """Instant prints: a white card with a wider bottom edge around each cell, turned a little.
    specs: (cx, cy, w, h, rot) of the picture area."""
    cells, decor = [], ""
    for cx, cy, w, h, rot in specs:
        border = w * 0.06
        cell = R(cx - w / 2, cy - h / 2, w, h, rot=rot, radius=4, variant="frames1copy10" if rot else "frames1")
        cells.append(cell)
        card_x, card_y = cx - w / 2 - border, cy - h / 2 - border
        card_w, card_h = w + 2 * border, h + border + h * bottom
        t = f'rotate({n(rot)} {n(cx)} {n(cy)})' if rot else ""
        # A soft shadow from three widening translucent cards: a blur filter would cost its
        # drawing time at every scale the board is drawn at.
        shadow = "".join(f'<rect x="{n(card_x - e)}" y="{n(card_y + 6 - e)}" width="{n(card_w + 2 * e)}" '
                         f'height="{n(card_h + 2 * e)}" rx="{n(6 + e)}" fill="#000000" fill-opacity="0.07"/>'
                         for e in (0, 4, 8))
        decor += (f'<g transform="{t}">{shadow}'
                  f'<rect x="{n(card_x)}" y="{n(card_y)}" width="{n(card_w)}" height="{n(card_h)}" rx="6" '
                  f'fill="#fbfaf6"/></g>\n')
    return cells, decor


def film(count, vertical):
    """A film strip with sprocket holes, its frames the cells."""
    lo, hi = M, BOARD - M
    band = 150 if count <= 3 else 118
    rim = 62
    cells = []
    if vertical:
        strip_w = BOARD * 0.62
        x0 = (BOARD - strip_w) / 2
        for y, h in spans([1] * count, lo + 20, hi - lo - 40, 28):
            cells.append(R(x0 + rim, y, strip_w - 2 * rim, h, radius=6))
        decor = f'<rect x="{n(x0)}" y="{n(lo)}" width="{n(strip_w)}" height="{n(hi - lo)}" rx="10" fill="#1b1b1f"/>\n'
        holes = int((hi - lo - 40) / 44)
        for k in range(holes):
            y = lo + 30 + k * 44
            for x in (x0 + 20, x0 + strip_w - 42):
                decor += f'<rect x="{n(x)}" y="{n(y)}" width="22" height="26" rx="5" fill="#f2efe6" fill-opacity="0.9"/>\n'
    else:
        strip_h = BOARD * (0.46 if count <= 2 else 0.40)
        y0 = (BOARD - strip_h) / 2
        for x, w in spans([1] * count, lo + 20, hi - lo - 40, 28):
            cells.append(R(x, y0 + rim, w, strip_h - 2 * rim, radius=6))
        decor = f'<rect x="{n(lo)}" y="{n(y0)}" width="{n(hi - lo)}" height="{n(strip_h)}" rx="10" fill="#1b1b1f"/>\n'
        holes = int((hi - lo - 40) / 44)
        for k in range(holes):
            x = lo + 30 + k * 44
            for y in (y0 + 20, y0 + strip_h - 42):
                decor += f'<rect x="{n(x)}" y="{n(y)}" width="26" height="22" rx="5" fill="#f2efe6" fill-opacity="0.9"/>\n'
    del band
    return cells, decor


def two_films():
    a, da = [], ""
    decor = ""
    cells = []
    for y0 in (150, 574):
        strip_h = 300
        for x, w in spans([1] * 3, M + 20, INNER - 40, 24):
            cells.append(R(x, y0 + 50, w, strip_h - 100, radius=6))
        decor += f'<rect x="{n(M)}" y="{n(y0)}" width="{n(INNER)}" height="{n(strip_h)}" rx="10" fill="#1b1b1f"/>\n'
        for k in range(int((INNER - 40) / 44)):
            x = M + 30 + k * 44
            for y in (y0 + 14, y0 + strip_h - 34):
                decor += f'<rect x="{n(x)}" y="{n(y)}" width="24" height="20" rx="5" fill="#f2efe6" fill-opacity="0.9"/>\n'
    del a, da
    return cells, decor


def honeycomb(count):
    r = {3: 250, 5: 180, 6: 160}[count]
    dx = r * math.sqrt(3)
    c = BOARD / 2
    centres = {
        3: [(c - dx / 2, c - r * 0.75), (c + dx / 2, c - r * 0.75), (c, c + r * 0.75)],
        5: [(c, c), (c - dx, c), (c + dx, c), (c - dx / 2, c - 1.5 * r), (c + dx / 2, c + 1.5 * r)],
        6: [(c - dx, c - 0.75 * r), (c, c - 0.75 * r), (c + dx, c - 0.75 * r),
            (c - dx / 2, c + 0.75 * r), (c + dx / 2, c + 0.75 * r), (c + 1.5 * dx, c + 0.75 * r)],
    }[count]
    if count == 6:
        centres = [(x - dx / 4, y) for x, y in centres]
    gap = GAP / 2
    return [hexagon(x, y, r - gap) for x, y in centres], ""


def circles(centres, r):
    return [C(x, y, r) for x, y in centres], ""


def hearts(centres, w):
    return [Hrt(x, y, w) for x, y in centres], ""


def arches(count):
    cells = []
    for x, w in spans([1] * count, M + 20, INNER - 40, 36):
        c = Cell("arch", x, M + 80, w, INNER - 160)
        cells.append(c)
    return cells, ""


def cross():
    s = 300
    c = BOARD / 2
    return [R(c - s / 2, c - s * 1.5 - GAP, s, s, radius=40), R(c - s * 1.5 - GAP, c - s / 2, s, s, radius=40),
            R(c + s / 2 + GAP, c - s / 2, s, s, radius=40), R(c - s / 2, c + s / 2 + GAP, s, s, radius=40)], ""


def quarters_x():
    """Four triangles meeting at the centre, split by an X."""
    lo, hi, c = M, BOARD - M, BOARD / 2
    g2 = GAP / 2 * math.sqrt(2)
    return [poly([(lo + g2, lo), (hi - g2, lo), (c, c - g2)]), poly([(hi, lo + g2), (hi, hi - g2), (c + g2, c)]),
            poly([(hi - g2, hi), (lo + g2, hi), (c, c + g2)]), poly([(lo, hi - g2), (lo, lo + g2), (c - g2, c)])], ""


def mosaic_corner():
    """A 3 x 3 grid whose top-left four cells are one large cell."""
    s = spans([1, 1, 1])
    big = R(s[0][0], s[0][0], s[1][0] + s[1][1] - s[0][0], s[1][0] + s[1][1] - s[0][0])
    rest = [R(s[2][0], s[0][0], s[2][1], s[0][1]), R(s[2][0], s[1][0], s[2][1], s[1][1])]
    rest += [R(x, s[2][0], w, s[2][1]) for x, w in s]
    return [big] + rest, ""


def mosaic_left_grid():
    (a0, al), (b0, bl) = spans([1, 1])
    cells = [R(a0, M, al, INNER)]
    (c0, cl), (d0, dl) = spans([1, 1], b0, bl)
    for y, h in spans([1, 1]):
        cells += [R(c0, y, cl, h), R(d0, y, dl, h)]
    return cells, ""


def grid_with_centre():
    cells, _ = grid(2, 2)
    centre = C(BOARD / 2, BOARD / 2, 170)
    for c in cells:
        c.holes.append(centre)
    return cells + [centre], ""


def big_with_corner(kind):
    big = R(M, M, INNER, INNER)
    if kind == "rect":
        small = R(BOARD - M - 380, BOARD - M - 300, 340, 260, radius=16)
    else:
        small = C(BOARD - M - 200, BOARD - M - 200, 160)
    big.holes.append(small)
    return [big, small], ""


def stairs():
    s = 400
    return [R(M, M, s, s), R((BOARD - s) / 2, (BOARD - s) / 2, s, s), R(BOARD - M - s, BOARD - M - s, s, s)], ""


def big_circle_two_small():
    return [C(420, 430, 330), C(800, 780, 150), C(810, 250, 130)], ""


def big_with_two_circles():
    big = R(M, M, INNER, INNER)
    a, b = C(230, BOARD - 230, 140), C(BOARD - 230, BOARD - 230, 140)
    big.holes += [a, b]
    return [big, a, b], ""


def triptych():
    side = 270
    tall = INNER - 120
    c = BOARD / 2
    mid_w = INNER - 2 * side - 2 * GAP
    return [R(M, c - side / 2 - 60, side, side + 120), R(M + side + GAP, M + 60, mid_w, tall),
            R(BOARD - M - side, c - side / 2 - 60, side, side + 120)], ""


def pills(count):
    return [R(M + 40, y, INNER - 80, h, radius=h / 2) for y, h in spans([1] * count, M + 20, INNER - 40, 40)], ""


def circles_diag():
    return circles([(250, 250), (512, 512), (774, 774)], 200)


def squares_offset():
    return [R(M, M, 560, 560), R(BOARD - M - 560, BOARD - M - 560, 560, 560, radius=RAD)], ""


# The 72 layouts in the board's order. The slot count of each is checked against COUNTS.
LAYOUTS = [
    lambda: grid(2, 2),                                   # 1
    lambda: columns(1, 1, 1),                             # 2
    lambda: columns(1, 1),                                # 3
    lambda: rows(1, 1),                                   # 4
    lambda: rows(1, 1, 1),                                # 5
    lambda: big_and_small("left", 2),                     # 6
    lambda: big_and_small("top", 2),                      # 7
    lambda: grid(3, 2),                                   # 8
    lambda: big_and_small("left", 3),                     # 9
    lambda: circles([(282, 282), (742, 282), (282, 742), (742, 742)], 214),  # 10
    lambda: film(4, True),                                # 11
    lambda: cross(),                                      # 12
    lambda: big_and_small("right", 2),                    # 13
    lambda: big_and_small("bottom", 2),                   # 14
    lambda: circles([(300, 320), (724, 320), (512, 720)], 230),  # 15
    lambda: diagonal_bands(3),                            # 16
    lambda: grid(3, 3),                                   # 17
    lambda: prints([(300, 330, 330, 330, -8), (720, 300, 330, 330, 6), (500, 700, 360, 360, -3)]),  # 18
    lambda: columns(1, 2, 1),                             # 19
    lambda: mosaic_left_grid(),                           # 20
    lambda: columns(1, 2),                                # 21
    lambda: rows(2, 1),                                   # 22
    lambda: rows(1, 2, 1),                                # 23
    lambda: circles_diag(),                               # 24
    lambda: honeycomb(5),                                 # 25
    lambda: prints([(260, 270, 300, 300, -10), (760, 260, 300, 300, 8), (512, 500, 300, 300, 2),
                    (270, 760, 300, 300, 7), (760, 770, 300, 300, -6)], bottom=0.14),  # 26
    lambda: film(5, False),                               # 27
    lambda: rows(1, 2),                                   # 28
    lambda: columns(2, 1),                                # 29
    lambda: diagonal_two(False),                          # 30
    lambda: diagonal_two(True),                           # 31
    lambda: arches(3),                                    # 32
    lambda: film(3, True),                                # 33
    lambda: hearts([(250, 330), (774, 330), (512, 740)], 380),  # 34
    lambda: big_circle_two_small(),                       # 35
    lambda: grid_with_centre(),                           # 36
    lambda: inset("circle"),                              # 37
    lambda: inset("heart"),                               # 38
    lambda: circles([(320, 330), (704, 694)], 270),       # 39
    lambda: prints([(330, 420, 420, 420, -7), (700, 560, 420, 420, 6)]),  # 40
    lambda: hearts([(280, 290), (744, 290), (280, 740), (744, 740)], 400),  # 41
    lambda: big_and_small("top", 3),                      # 42
    lambda: wave_split(2, True),                          # 43
    lambda: wave_split(2, False),                         # 44
    lambda: film(2, False),                               # 45
    lambda: hearts([(290, 512), (734, 512)], 420),        # 46
    lambda: big_with_corner("rect"),                      # 47
    lambda: squares_offset(),                             # 48
    lambda: inset("oval", 460),                           # 49
    lambda: prints([(420, 290, 380, 300, 5), (600, 690, 380, 300, -5)], bottom=0.2),  # 50
    lambda: arches(2),                                    # 51
    lambda: big_with_corner("circle"),                    # 52
    lambda: diagonal_bands(2, flip=True),                 # 53
    lambda: prints([(280, 480, 380, 380, 0), (744, 480, 380, 380, 0)]),  # 54
    lambda: stairs(),                                     # 55
    lambda: big_with_two_circles(),                       # 56
    lambda: wave_split(3, False),                         # 57
    lambda: prints([(190, 470, 260, 300, 0), (512, 470, 260, 300, 0), (834, 470, 260, 300, 0)]),  # 58
    lambda: rows(1, 1, radius=120, m=72),                 # 59
    lambda: inset("diamond", 480),                        # 60
    lambda: grid(2, 3),                                   # 61
    lambda: mosaic_corner(),                              # 62
    lambda: honeycomb(6),                                 # 63
    lambda: two_films(),                                  # 64
    lambda: honeycomb(3),                                 # 65
    lambda: diagonal_bands(3, flip=True),                 # 66
    lambda: pills(3),                                     # 67
    lambda: triptych(),                                   # 68
    lambda: rows(1, 1, 1, 1),                             # 69
    lambda: prints([(280, 290, 320, 320, -6), (750, 280, 320, 320, 5), (280, 730, 320, 320, 4),
                    (750, 740, 320, 320, -7)], bottom=0.14),  # 70
    lambda: columns(1, 1, 1, 1),                          # 71
    lambda: quarters_x(),                                 # 72
]

# Slots per layout, in the board's order: 26 layouts of 2, 24 of 3, 11 of 4, 5 of 5, 5 of 6,
# 1 of 9, 232 in all. The slots are numbered a1.. in this order.
COUNTS = [4, 3, 2, 2, 3, 3, 3, 6, 4, 4, 4, 4, 3, 3, 3, 3, 9, 3, 3, 5, 2, 2, 3, 3, 5, 5, 5, 2, 2, 2, 2,
          3, 3, 3, 3, 5, 2, 2, 2, 2, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 6, 6,
          6, 6, 3, 3, 3, 3, 4, 4, 4, 4]


def template_button(k):
    """The name of the button of template k; template 26 is the one with the letter."""
    return "marco26B" if k == 26 else f"marco{k}"


# ---------------------------------------------------------------------------------------------
# Backgrounds: 37, each a function of (w, h) returning (defs, body) for an SVG of that size.

SOLIDS = [("white", "#ffffff"), ("cream", "#f6efe0"), ("charcoal", "#2e2f36"), ("black", "#0d0d0f"),
          ("coral", "#ff8a76"), ("mint", "#a9e5cf"), ("sky", "#a7d3f5"), ("lavender", "#c9b8ec")]
GRADIENTS = [("sunset", "#ff9a6b", "#7b3f8c", 90), ("sea", "#4fc1d6", "#1d4f8a", 90),
             ("dawn", "#fde1c8", "#f3a6b8", 90), ("forest", "#7fb77e", "#1f4a3a", 90),
             ("peach", "#ffd3b0", "#ff9e8a", 90), ("night", "#283a6e", "#0d0f1f", 90),
             ("candy", "#ffb6d9", "#9ad7ff", 90), ("steel", "#d7dde6", "#6f7b8c", 90)]


def solid(colour):
    return lambda w, h: ("", f'<rect width="{n(w)}" height="{n(h)}" fill="{colour}"/>\n')


def gradient(a, b, angle):
    def draw(w, h):
        if angle == 90:
            d = g.linear("gr", [(0, a), (1, b)], user=(0, 0, 0, h))
        else:
            d = g.linear("gr", [(0, a), (1, b)], user=(0, 0, w, h))
        return d, f'<rect width="{n(w)}" height="{n(h)}" fill="url(#gr)"/>\n'
    return draw


def pattern(ground, tile, body):
    """A repeating tile of size `tile` (board units), drawn at the picture's scale."""
    def draw(w, h):
        k = w / BOARD
        t = tile * k
        d = (f'<pattern id="pt" width="{n(t)}" height="{n(t)}" patternUnits="userSpaceOnUse">'
             f'<g transform="scale({n(k)})">{body}</g></pattern>\n')
        return d, f'<rect width="{n(w)}" height="{n(h)}" fill="{ground}"/><rect width="{n(w)}" height="{n(h)}" fill="url(#pt)"/>\n'
    return draw


def heart_small(x, y, s, colour):
    return f'<path d="{heart_d(s, s * 0.9)}" transform="translate({n(x)} {n(y)})" fill="{colour}"/>'


def star_d(cx, cy, r):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = math.radians(i * 36 - 90)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return "M" + " L".join(f"{n(px)} {n(py)}" for px, py in pts) + " Z"


def confetti_body():
    # A fixed scatter on one 256 tile: a small linear-congruential sequence, seed 7.
    seed = 7
    out = ""
    colours = ["#ff6b57", "#f5c451", "#3ecf8e", "#5fa8e8", "#c77dff"]
    for i in range(26):
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        x = seed % 256
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        y = seed % 256
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        rot = seed % 180
        out += (f'<rect x="{x}" y="{y}" width="16" height="7" rx="2" fill="{colours[i % 5]}" '
                f'transform="rotate({rot} {x + 8} {y + 3})"/>')
    return out


def waves_body():
    d = "M0 32 C32 8 96 8 128 32 S224 56 256 32"
    return (f'<path d="{d}" fill="none" stroke="#5fa8e8" stroke-width="8" stroke-opacity="0.55"/>'
            f'<path d="{d}" transform="translate(0 64)" fill="none" stroke="#5fa8e8" stroke-width="8" stroke-opacity="0.55"/>'
            f'<path d="{d}" transform="translate(0 128)" fill="none" stroke="#5fa8e8" stroke-width="8" stroke-opacity="0.55"/>'
            f'<path d="{d}" transform="translate(0 192)" fill="none" stroke="#5fa8e8" stroke-width="8" stroke-opacity="0.55"/>')


PATTERNS = [
    ("polka dots", pattern("#ffe3dc", 128, '<circle cx="32" cy="32" r="20" fill="#ff6b57"/><circle cx="96" cy="96" r="20" fill="#ff6b57"/>')),
    ("fine dots", pattern("#f4f4f7", 32, '<circle cx="16" cy="16" r="4" fill="#9a9cab"/>')),
    ("stripes", pattern("#fdf6e3", 96, '<rect width="48" height="96" fill="#a7d3f5"/>')),
    ("pinstripes", pattern("#23252d", 40, '<rect width="3" height="40" fill="#9a9cab" fill-opacity="0.6"/>')),
    ("gingham", pattern("#ffffff", 96, '<rect width="48" height="96" fill="#ff8a76" fill-opacity="0.45"/>'
                                       '<rect width="96" height="48" fill="#ff8a76" fill-opacity="0.45"/>')),
    ("checks", pattern("#f2f2f5", 128, '<rect width="64" height="64" fill="#2e2f36"/><rect x="64" y="64" width="64" height="64" fill="#2e2f36"/>')),
    ("hearts", pattern("#ffe6ee", 128, heart_small(14, 16, 40, "#ff7aa2") + heart_small(78, 80, 40, "#ff7aa2"))),
    ("stars", pattern("#1d2446", 128, f'<path d="{star_d(32, 34, 18)}" fill="#f5c451"/><path d="{star_d(96, 98, 12)}" fill="#ffffff" fill-opacity="0.8"/>')),
    ("chevrons", pattern("#e9f6f1", 96, '<path d="M0 40 L48 8 L96 40 L96 64 L48 32 L0 64 Z" fill="#3ecf8e" fill-opacity="0.7"/>')),
    ("grid paper", pattern("#fbfbf8", 64, '<path d="M0 0.5 H64 M0.5 0 V64" stroke="#7aa7d8" stroke-opacity="0.55" stroke-width="2"/>')),
    ("confetti", pattern("#fffaf0", 256, confetti_body())),
    ("waves", pattern("#eef6fc", 256, waves_body())),
]


def texture(base, freq, octaves, seed, colour_matrix, extra=""):
    """A noise texture: fractal noise coloured by a matrix over a base colour."""
    def draw(w, h):
        d = (f'<filter id="tx" x="0" y="0" width="100%" height="100%" filterUnits="userSpaceOnUse">'
             f'<feTurbulence type="fractalNoise" baseFrequency="{freq}" numOctaves="{octaves}" seed="{seed}" stitchTiles="stitch"/>'
             f'<feColorMatrix type="matrix" values="{colour_matrix}"/></filter>\n')
        return d, (f'<rect width="{n(w)}" height="{n(h)}" fill="{base}"/>{extra}'
                   f'<rect width="{n(w)}" height="{n(h)}" filter="url(#tx)"/>\n')
    return draw


def grain(alpha, r=0, gg=0, b=0):
    # Noise in the alpha channel only, over a flat colour.
    return f"0 0 0 0 {r} 0 0 0 0 {gg} 0 0 0 0 {b} 0 0 0 {alpha} {-alpha * 0.45}"


TEXTURES = [
    ("paper", texture("#f3efe6", "0.9", 4, 3, grain(0.55, 0.45, 0.4, 0.33))),
    ("linen", texture("#e8e1d3", "0.015 0.8", 2, 5, grain(0.9, 0.45, 0.4, 0.33))),
    ("wood", texture("#a8743f", "0.006 0.06", 4, 11, grain(1.6, 0.25, 0.12, 0.04))),
    ("marble", texture("#f1f0ee", "0.006", 5, 2, grain(0.9, 0.42, 0.42, 0.48))),
    ("kraft", texture("#c49a6c", "0.7", 3, 8, grain(0.8, 0.33, 0.2, 0.09))),
    ("cork", texture("#b9895a", "0.12", 4, 4, grain(1.7, 0.28, 0.16, 0.06))),
    ("denim", texture("#3b5a86", "0.9 0.05", 2, 9, grain(1.0, 0.78, 0.84, 0.96))),
    ("concrete", texture("#9c9ea3", "0.25", 5, 6, grain(1.2, 0.22, 0.22, 0.24))),
    ("watercolour", texture("#fbf5ff", "0.008", 4, 12, "0 0 0 0 0.55 0 0 0 0 0.62 0 0 0 0 0.95 0 0 0 1.2 -0.45")),
]

BACKGROUNDS = ([(name, solid(c)) for name, c in SOLIDS] +
               [(name, gradient(a, b, ang)) for name, a, b, ang in GRADIENTS] +
               PATTERNS + TEXTURES)

BG_SIZE = 512   # backgrounds are stored at half the board's size and shown at scale 2


def background_svg(draw, size):
    defs, body = draw(size, size)
    return g.svg(size, size, body, defs)


def swatch_svg(draw, size=120):
    defs, body = draw(BOARD * 0.25, BOARD * 0.25)   # a quarter of the board, so patterns read
    k = size / (BOARD * 0.25)
    r = size / 2
    defs += f'<clipPath id="round"><circle cx="{n(r)}" cy="{n(r)}" r="{n(r - 5)}"/></clipPath>\n'
    out = (f'<circle cx="{n(r)}" cy="{n(r)}" r="{n(r - 1)}" fill="{g.FRAME}"/>\n'
           f'<g clip-path="url(#round)"><g transform="scale({n(k)})">{body}</g></g>\n'
           f'<circle cx="{n(r)}" cy="{n(r)}" r="{n(r - 4)}" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="2"/>\n')
    return g.svg(size, size, out, defs)


# ---------------------------------------------------------------------------------------------
# Art of the board and the screen.

DECOR_DEFS = '<filter id="soft" x="-10%" y="-10%" width="120%" height="130%"><feGaussianBlur stdDeviation="10"/></filter>\n'


MASK_SCALE = 4   # mask art is drawn this much smaller and shown this much larger: the same
                 # shape on screen, and a sixteenth of the raster its hit test keeps


def mask_svg(cell):
    k = 1 / MASK_SCALE
    return g.svg(cell.w * k, cell.h * k, f'<path d="{cell.d()}" transform="scale({k})" fill="#000000" fill-rule="evenodd"/>\n')


def decor_svg(decor):
    return g.svg(BOARD, BOARD, decor)


def template_svg(cells, decor, size=208):
    """The strip's thumbnail: the layout drawn small with its cells as soft photo placeholders."""
    k = (size - 16) / BOARD
    defs = DECOR_DEFS + g.linear("cellfill", [(0, "#ffd1c2"), (1, "#ff8a76")])
    body = g.rrect(1, 1, size - 2, size - 2, 12, f'fill="{g.PANEL}" stroke="{g.FRAME}" stroke-width="2"')
    inner = f'<rect width="{BOARD}" height="{BOARD}" rx="18" fill="#f4f1ea"/>\n' + decor
    for c in cells:
        inner += f'<path d="{c.d()}" transform="{c.transform()}" fill="url(#cellfill)" fill-rule="evenodd"/>\n'
        # A small mountain-and-sun glyph, so a cell reads as a photo.
        s = min(c.w, c.h) * 0.34
        gx, gy = c.cx - s / 2, c.cy - s * 0.35
        rot = f' transform="rotate({n(c.rot)} {n(c.cx)} {n(c.cy)})"' if c.rot else ""
        inner += (f'<g{rot} fill="#ffffff" fill-opacity="0.85"><circle cx="{n(gx + s * 0.75)}" cy="{n(gy + s * 0.12)}" r="{n(s * 0.12)}"/>'
                  f'<path d="M{n(gx)} {n(gy + s * 0.7)} L{n(gx + s * 0.35)} {n(gy + s * 0.25)} L{n(gx + s * 0.6)} {n(gy + s * 0.55)} '
                  f'L{n(gx + s * 0.75)} {n(gy + s * 0.4)} L{n(gx + s)} {n(gy + s * 0.7)} Z"/></g>\n')
    body += f'<g transform="translate(8 8) scale({n(k)})">{inner}</g>\n'
    return g.svg(size, size, body, defs)


def search_button_svg():
    s = SEARCH
    body = (f'<circle cx="{n(s / 2)}" cy="{n(s / 2 + 3)}" r="{n(s / 2 - 5)}" fill="#000000" fill-opacity="0.12"/>\n'
            f'<circle cx="{n(s / 2)}" cy="{n(s / 2 + 2)}" r="{n(s / 2 - 7)}" fill="#000000" fill-opacity="0.14"/>\n'
            f'<circle cx="{n(s / 2)}" cy="{n(s / 2)}" r="{n(s / 2 - 8)}" fill="{g.ACCENT}"/>\n'
            f'<g transform="translate({n(s / 2 - 36)} {n(s / 2 - 36)}) scale(1.5)" fill="none" stroke="#ffffff" '
            f'stroke-width="3.4" stroke-linecap="round" stroke-linejoin="round">'
            f'<path d="M6 34 V14 a4 4 0 0 1 4 -4 H38 a4 4 0 0 1 4 4 V34 a4 4 0 0 1 -4 4 H10 a4 4 0 0 1 -4 -4 Z"/>'
            f'<path d="M10 34 L20 22 L27 29 L31 25 L38 34"/><circle cx="31" cy="17" r="3"/></g>\n')
    return g.svg(s, s, body)


def trash_icon_svg():
    body = ('<g fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" stroke-linejoin="round">'
            '<path d="M8 13 H40"/><path d="M19 13 V8 H29 V13"/><path d="M12 13 L14 41 H34 L36 13"/>'
            '<path d="M20 20 V34 M28 20 V34"/></g>\n')
    return g.svg(48, 48, body)


def grid_icon_svg():
    body = ('<g fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" stroke-linejoin="round">'
            '<rect x="7" y="7" width="14" height="14" rx="3"/><rect x="27" y="7" width="14" height="14" rx="3"/>'
            '<rect x="7" y="27" width="14" height="14" rx="3"/><rect x="27" y="27" width="14" height="14" rx="3"/></g>\n')
    return g.svg(48, 48, body)


# ---------------------------------------------------------------------------------------------
# Scenes.

PANEL, TEXT, SECONDARY = g.PANEL, g.TEXT, g.TEXT_2


def txt(name, x, y, w, h, value="", size=28, color=TEXT, align="center", bold=False):
    return {"name": name, "kind": "text", "x": x, "y": y, "width": w, "height": h, "text": value,
            "font": {"size": size, "bold": bold}, "color": color, "align": align}


def pic(name, art, x=0, y=0, **extra):
    d = {"name": name, "kind": "picture", "art": art, "x": round(x, 3), "y": round(y, 3)}
    d.update(extra)
    return d


def slot_symbol(variant):
    ox, oy = WINDOW[variant]
    return {"kind": "container", "children": [
        {"name": "PRECONTENEDOR", "children": [
            # The empty cell's face, and what a press on the cell lands on; the cell's mask
            # cuts it to the cell's shape.
            {"name": "cellFace", "kind": "rect", "x": -ox, "y": -oy, "width": 2 * ox, "height": 2 * oy,
             "fill": "#e6e4ee"},
            {"name": "CENTRADO", "children": [{"name": "CONTENEDORL3", "x": -ox, "y": -oy}]},
        ]},
    ]}


CHOOSER_Y = 1056
SWATCH = 120
SWATCH_STEP = 140
DELETE_Y = 1224


def board(layouts):
    pool = {"framebackground": {"symbol": "framebackground"}}
    states = []
    slot = 1
    for k, (cells, decor) in enumerate(layouts, start=1):
        ids = []
        if decor:
            # Never hit-tested: a hit test would keep a full-size raster of the drawing.
            pool[f"decor{k}"] = pic(f"decor{k}", f"{ART}/decor/layout{k}.svg", mouseEnabled=False)
            ids.append(f"decor{k}")
        for cell in cells:
            s = cell.slot_scale()
            bx, by = cell.button_offset()
            mx, my = cell.mask_origin()
            if cell.plain_rect():   # a shape is cheaper to draw than a picture of one
                m = {"name": f"m{slot}", "kind": "rect", "width": round(cell.w, 3), "height": round(cell.h, 3),
                     "radius": round(min(cell.radius, cell.w / 2, cell.h / 2), 3), "fill": "#000000",
                     "x": round(mx, 3), "y": round(my, 3)}
            else:
                m = {"name": f"m{slot}", "kind": "picture", "art": f"{ART}/masks/a{slot}.svg",
                     "x": round(mx, 3), "y": round(my, 3), "scale": MASK_SCALE}
            if cell.rot:
                m["rotation"] = cell.rot
            a = {"name": f"a{slot}", "symbol": cell.variant, "x": round(cell.cx, 3), "y": round(cell.cy, 3),
                 "scale": round(s, 5), "mask": f"m{slot}",
                 "children": [{"name": "btnSearch3", "symbol": "collageSearch", "scale": round(1 / s, 5),
                               "x": round((bx - SEARCH / 2) / s, 3), "y": round((by - SEARCH / 2) / s, 3)}]}
            if cell.rot:
                a["rotation"] = cell.rot
            pool[f"m{slot}"] = m
            pool[f"a{slot}"] = a
            ids += [f"m{slot}", f"a{slot}"]
            slot += 1
        pool[f"delPhoto{k}"] = {"name": f"delPhoto{k}", "symbol": "collageDelete", "x": 312, "y": DELETE_Y}
        ids += [f"delPhoto{k}", "deleteLabel"]
        states.append({"children": ["framebackground"] + ids + ["faja2", "mascara"]})
    states.append({"children": ["framebackground", "faja2", "mascara"]})   # state 73: no layout
    # The background chooser: 37 round swatches in a horizontal strip under the square.
    swatches = [{"name": f"fra{i}", "x": 12 + (i - 1) * SWATCH_STEP, "y": 0, "mouseChildren": False,
                 "children": [pic("swatch", f"{ART}/swatches/fra{i}.svg")]} for i in range(1, len(BACKGROUNDS) + 1)]
    pool["faja2"] = {"name": "faja2", "y": CHOOSER_Y, "children": swatches}
    # The delete buttons' icon and label, one node over each layout's button face, kept while
    # the layouts change so its text is laid out once.
    pool["deleteLabel"] = {"name": "deleteLabel", "x": 312, "y": DELETE_Y, "mouseEnabled": False, "mouseChildren": False,
                           "children": [pic("icon", f"{ART}/trash.svg", 28, 36),
                                        txt("label", 88, 40, 292, 40, "Delete photo", size=34, align="left")]}
    pool["mascara"] = {"name": "mascara", "kind": "rect", "y": CHOOSER_Y - 8, "width": BOARD,
                       "height": SWATCH + 16, "fill": "#000000"}
    return {"kind": "clip", "pool": pool, "states": states}


def framebackground():
    """Solid colours and gradients are rect nodes (drawn once per scale and blitted); patterns
    and textures are pictures."""
    pool, states = {}, []
    flat = {name: (c, None) for name, c in SOLIDS}
    flat.update({name: (a, b) for name, a, b, _ in GRADIENTS})
    for i, (name, _) in enumerate(BACKGROUNDS, start=1):
        if name in flat:
            top, bottom = flat[name]
            node = {"name": f"bg{i}", "kind": "rect", "width": BOARD, "height": BOARD, "fill": top}
            if bottom:
                node["fillBottom"] = bottom
            pool[f"bg{i}"] = node
        else:
            pool[f"bg{i}"] = pic(f"bg{i}", f"{ART}/backgrounds/bg{i}.png", scale=BOARD / BG_SIZE)
        states.append({"children": [f"bg{i}"]})
    return {"kind": "clip", "pool": pool, "states": states}


TEMPLATE = 208
TEMPLATE_STEP_X = 232
TEMPLATE_STEP_Y = 232
STRIP_X, STRIP_Y = 24, 168
STRIP_H = 1168 - STRIP_Y - 8


def frames_screen():
    c = [pic("background", "art/ui/screen-background.svg"),
         {"name": "topBar", "symbol": "topBar"},
         txt("title", 120, 32, 480, 48, "Frames", size=36, bold=True),
         {"name": "b_retorno3", "symbol": "buttonBack", "x": 16, "y": 12},
         {"name": "b_retorno4", "symbol": "buttonTemplates", "x": 16, "y": 12},
         {"name": "btnSave3", "symbol": "buttonSave", "x": 616, "y": 12},
         txt("infoBox3", 24, 118, 672, 40)]
    items = []
    for k in range(1, 73):
        name = template_button(k)
        col, row = (k - 1) % 3, (k - 1) // 3
        items.append({"name": name, "x": 4 + col * TEMPLATE_STEP_X, "y": 8 + row * TEMPLATE_STEP_Y,
                      "mouseChildren": False, "children": [pic("thumb", f"{ART}/templates/marco{k}.svg")]})
    c.append({"name": "templates", "x": STRIP_X, "y": STRIP_Y, "children": [
        {"name": "faja2", "children": items},
        {"name": "mascara", "kind": "rect", "width": 672, "height": STRIP_H, "fill": "#000000"},
    ]})
    c.append({"name": "frame480", "x": 24, "y": STRIP_Y, "scale": round(BOARD_SCALE, 6),
              "children": [{"name": "frame1024", "symbol": "framesPrincipal"}]})
    c.append({"name": "guardando", "symbol": "savingIndicator", "x": 328, "y": 460, "visible": False})
    c.append({"name": "salvo", "symbol": "savedBadge", "x": 588, "y": 176, "visible": False})
    return {"kind": "container", "children": c}


def button(width, height, icon, fill, label=None):
    ch = [{"name": "face", "kind": "rect", "width": width, "height": height, "fill": fill, "radius": 20}]
    if label is None:
        ch.append(pic("icon", icon, (width - 48) / 2, (height - 48) / 2))
    else:
        ch.append(pic("icon", icon, 28, (height - 48) / 2))
        ch.append(txt("label", 88, (height - 40) / 2, width - 108, 40, label, size=34, align="left"))
    return {"kind": "container", "mouseChildren": False, "children": ch}


def scenes(layouts):
    symbols = {
        "framePretop": frames_screen(),
        "framesPrincipal": board(layouts),
        "framebackground": framebackground(),
        "collageSearch": {"kind": "container", "mouseChildren": False,
                          "children": [pic("face", f"{ART}/search.svg")]},
        "collageDelete": {"kind": "container", "mouseChildren": False, "children": [
            {"name": "face", "kind": "rect", "width": 400, "height": 120, "fill": PANEL, "radius": 20}]},
        "buttonTemplates": button(88, 88, f"{ART}/templates.svg", PANEL),
    }
    for variant in WINDOW:
        symbols[variant] = slot_symbol(variant)
    return {"symbols": symbols, "tables": {"collageLayouts": layouts_table(layouts)}}


def layouts_table(layouts):
    """One row per layout, in the board's order: the template button that opens it (its path
    in the frames screen) and its run of slots, a{first} ... a{first + slots - 1}."""
    rows, first = [], 1
    for k, (cells, _) in enumerate(layouts, start=1):
        rows.append([k, f"templates/faja2/{template_button(k)}", first, len(cells)])
        first += len(cells)
    return {"columns": ["layout", "template", "firstSlot", "slots"], "rows": rows}


# ---------------------------------------------------------------------------------------------

def png_from_svg(svg_text, out_path):
    out_path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["rsvg-convert", "-o", str(out_path)], input=svg_text.encode(), check=True)


def main():
    # Start from empty folders, so a layout that changed leaves no stale drawing behind.
    shutil.rmtree(out_root() / "assets" / ART, ignore_errors=True)
    layouts = [f() for f in LAYOUTS]
    assert len(layouts) == 72 == len(COUNTS)
    for k, ((cells, _), want) in enumerate(zip(layouts, COUNTS), start=1):
        assert len(cells) == want, f"layout {k}: {len(cells)} cells, the board's table says {want}"
    assert sum(COUNTS) == 232 and len(BACKGROUNDS) == 37

    slot = 1
    for k, (cells, decor) in enumerate(layouts, start=1):
        for cell in cells:
            if not cell.plain_rect():
                g.write(f"{ART}/masks/a{slot}.svg", mask_svg(cell))
            slot += 1
        if decor:
            g.write(f"{ART}/decor/layout{k}.svg", decor_svg(decor))
        g.write(f"{ART}/templates/marco{k}.svg", template_svg(cells, decor))
    flat = {name for name, _ in SOLIDS} | {name for name, *_ in GRADIENTS}
    for i, (name, draw) in enumerate(BACKGROUNDS, start=1):
        if name not in flat:
            png_from_svg(background_svg(draw, BG_SIZE), out(f"assets/{ART}/backgrounds/bg{i}.png"))
        g.write(f"{ART}/swatches/fra{i}.svg", swatch_svg(draw))
    g.write(f"{ART}/search.svg", search_button_svg())
    g.write(f"{ART}/trash.svg", trash_icon_svg())
    g.write(f"{ART}/templates.svg", grid_icon_svg())

    write_json("assets/scenes/collage.json", scenes(layouts))


if __name__ == "__main__":
    main()
