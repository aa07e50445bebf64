# SPDX-License-Identifier: GPL-3.0-or-later
"""The collage board's 72 layouts, described compactly: each a function returning its cells
(shapes placed on the 1024 x 1024 board) and the decor drawn under them, in the board's order,
with the slot count of each. tools/gen_collage.py writes them out."""
import math

from gen_svg import n

ART = "art/collage"

BOARD = 1024
M = 36       # outer margin
GAP = 24     # between cells
RAD = 22     # corner radius of rounded cells

# The photo window of each slot class, in slot units: half its width and height about the
# slot's centre, CENTRADO's origin (also the art's offset of the photo holder; a load centres
# the photo on that origin and scales it up, where the fit falls short, to cover its cell).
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
