# SPDX-License-Identifier: GPL-3.0-or-later
"""Drawing kit of the special effects: shapes, materials, windows, overlays.

Every effect is drawn on the 1024 x 768 canvas of the saved image, over the photo: a window
lets the photo through (a hole in the art), or a soft overlay lies across it. The functions
here return SVG text; `Canvas` gathers the definitions (gradients, masks) and the body.
Randomness comes from a generator seeded with the effect's id, so the output never changes.
"""
import math
import random

W, H = 1024, 768


def n(v):
    """A number as short SVG text, to a tenth of a unit: the art is drawn at most at 1024 x 768,
    so finer digits only make the files slower to parse."""
    s = f"{v:.1f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


FULL = f"M0 0H{W}V{H}H0Z"


class Canvas:
    def __init__(self, seed):
        self.defs = []
        self.body = []
        self.rng = random.Random(seed)
        self._ids = 0

    def uid(self, stem):
        self._ids += 1
        return f"{stem}{self._ids}"

    def add(self, *parts):
        self.body.extend(parts)

    def linear(self, stops, x1, y1, x2, y2):
        """A gradient in canvas units; stops are (offset, colour[, opacity])."""
        i = self.uid("g")
        s = "".join(_stop(st) for st in stops)
        self.defs.append(f'<linearGradient id="{i}" gradientUnits="userSpaceOnUse" x1="{n(x1)}" y1="{n(y1)}" '
                         f'x2="{n(x2)}" y2="{n(y2)}">{s}</linearGradient>')
        return f"url(#{i})"

    def radial(self, stops, cx, cy, r, fx=None, fy=None, sy=1.0):
        i = self.uid("r")
        s = "".join(_stop(st) for st in stops)
        f = f' fx="{n(fx)}" fy="{n(fy)}"' if fx is not None else ""
        t = f' gradientTransform="translate({n(cx)} {n(cy)}) scale(1 {n(sy)}) translate({n(-cx)} {n(-cy)})"' if sy != 1 else ""
        self.defs.append(f'<radialGradient id="{i}" gradientUnits="userSpaceOnUse" cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}"{f}{t}>'
                         f'{s}</radialGradient>')
        return f"url(#{i})"

    def mask(self, keep, cut):
        """A mask that shows `keep` (white shapes) except `cut` (black shapes): art masked by it
        leaves windows of any outline, overlapping ones included."""
        i = self.uid("m")
        self.defs.append(f'<mask id="{i}" maskUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}">'
                         f'<g fill="#fff">{keep}</g><g fill="#000">{cut}</g></mask>')
        return f"url(#{i})"

    def svg(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n')
        d = "<defs>\n" + "\n".join(self.defs) + "\n</defs>\n" if self.defs else ""
        return head + d + "\n".join(self.body) + "\n</svg>\n"


def _stop(st):
    off, col = st[0], st[1]
    op = f' stop-opacity="{n(st[2])}"' if len(st) > 2 else ""
    return f'<stop offset="{n(off)}" stop-color="{col}"{op}/>'


# ---------------------------------------------------------------------------------------------
# Outlines, as path data. Closed paths; holes are cut with fill-rule evenodd or a mask.


def rect_d(x, y, w, h, r=0):
    if r <= 0:
        return f"M{n(x)} {n(y)}H{n(x + w)}V{n(y + h)}H{n(x)}Z"
    r = min(r, w / 2, h / 2)
    return (f"M{n(x + r)} {n(y)}H{n(x + w - r)}A{n(r)} {n(r)} 0 0 1 {n(x + w)} {n(y + r)}V{n(y + h - r)}"
            f"A{n(r)} {n(r)} 0 0 1 {n(x + w - r)} {n(y + h)}H{n(x + r)}A{n(r)} {n(r)} 0 0 1 {n(x)} {n(y + h - r)}"
            f"V{n(y + r)}A{n(r)} {n(r)} 0 0 1 {n(x + r)} {n(y)}Z")


def ellipse_d(cx, cy, rx, ry=None):
    ry = rx if ry is None else ry
    return (f"M{n(cx - rx)} {n(cy)}A{n(rx)} {n(ry)} 0 1 1 {n(cx + rx)} {n(cy)}"
            f"A{n(rx)} {n(ry)} 0 1 1 {n(cx - rx)} {n(cy)}Z")


def poly_d(points):
    return "M" + "L".join(f"{n(x)} {n(y)}" for x, y in points) + "Z"


def circle_d(cx, cy, r):
    return ellipse_d(cx, cy, r, r)


def oval_d(cx, cy, rx, ry, deg):
    """An ellipse turned by `deg`, as two arcs."""
    a = math.radians(deg)
    dx, dy = rx * math.cos(a), rx * math.sin(a)
    return (f"M{n(cx - dx)} {n(cy - dy)}A{n(rx)} {n(ry)} {n(deg)} 1 1 {n(cx + dx)} {n(cy + dy)}"
            f"A{n(rx)} {n(ry)} {n(deg)} 1 1 {n(cx - dx)} {n(cy - dy)}Z")


class Batch:
    """Many small shapes of a few styles drawn as one path per style: librsvg pays for every
    element, so a thousand flecks cost as much as one when they share a path."""

    def __init__(self):
        self.parts = {}

    def add(self, d, fill="none", **style):
        key = (fill, tuple(sorted(style.items())))
        self.parts.setdefault(key, []).append(d)

    def svg(self):
        return "".join(path("".join(ds), fill, **dict(st)) for (fill, st), ds in self.parts.items())


def q(v, step=0.1):
    """An opacity or width rounded to a few values, so that shapes share styles."""
    return round(round(v / step) * step, 3)


def turned(points, cx, cy, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def box(cx, cy, w, h, deg=0):
    p = [(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2), (cx + w / 2, cy + h / 2), (cx - w / 2, cy + h / 2)]
    return turned(p, cx, cy, deg)


def heart_d(cx, cy, s, deg=0):
    """A heart s units wide, its middle at (cx, cy)."""
    k = s / 2
    raw = [(0, -0.45), (0.28, -1.05, 1.1, -0.85, 1.0, -0.2), (0.92, 0.28, 0.35, 0.62, 0, 1.0),
           (-0.35, 0.62, -0.92, 0.28, -1.0, -0.2), (-1.1, -0.85, -0.28, -1.05, 0, -0.45)]
    a = math.radians(deg)
    c, si = math.cos(a), math.sin(a)

    def p(x, y):
        x, y = x * k, (y + 0.05) * k
        return f"{n(cx + x * c - y * si)} {n(cy + x * si + y * c)}"

    d = "M" + p(*raw[0])
    for seg in raw[1:]:
        d += "C" + " ".join(p(seg[i], seg[i + 1]) for i in (0, 2, 4))
    return d + "Z"


def star_points(cx, cy, outer, inner, count=5, deg=-90):
    out = []
    for i in range(count * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(deg + i * 180 / count)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rounded_poly_d(points, r):
    """A polygon with its corners rounded by radius r (quadratic corners)."""
    m = len(points)
    d = ""
    for i in range(m):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % m]
        a = _toward(p1, p0, r)
        b = _toward(p1, p2, r)
        d += ("M" if i == 0 else "L") + f"{n(a[0])} {n(a[1])}Q{n(p1[0])} {n(p1[1])} {n(b[0])} {n(b[1])}"
    return d + "Z"


def _toward(p, q, r):
    dx, dy = q[0] - p[0], q[1] - p[1]
    L = math.hypot(dx, dy) or 1
    r = min(r, L / 2.2)
    return (p[0] + dx / L * r, p[1] + dy / L * r)


def cloud_shapes(cx, cy, s):
    """Circles whose union is a cloud s units wide (for masks)."""
    parts = [(-0.30, 0.08, 0.22), (-0.08, -0.10, 0.30), (0.22, -0.02, 0.25), (0.36, 0.14, 0.16),
             (-0.44, 0.18, 0.13), (0.0, 0.16, 0.24)]
    return [(cx + dx * s, cy + dy * s, r * s) for dx, dy, r in parts] + [("flat", cx - 0.44 * s, cy + 0.1 * s, 0.80 * s, 0.2 * s)]


def keyhole_d(cx, cy, s):
    """A keyhole: a round head over a flaring foot, s units tall."""
    r = s * 0.22
    top = cy - s / 2 + r
    foot = cy + s / 2
    w1, w2 = r * 0.45, r * 0.95
    return (f"M{n(cx - w1)} {n(top + r * 0.72)}A{n(r)} {n(r)} 0 1 1 {n(cx + w1)} {n(top + r * 0.72)}"
            f"L{n(cx + w2)} {n(foot)}H{n(cx - w2)}Z")


def jagged(points, amp, step, rng):
    """A closed outline with its edges broken into small random teeth (torn or burnt edges)."""
    out = []
    m = len(points)
    for i in range(m):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % m]
        L = math.hypot(x1 - x0, y1 - y0)
        k = max(2, int(L / step))
        nx, ny = (y1 - y0) / L, -(x1 - x0) / L
        for j in range(k):
            t = j / k
            o = rng.uniform(-amp, amp)
            out.append((x0 + (x1 - x0) * t + nx * o, y0 + (y1 - y0) * t + ny * o))
    return out


def wavy(points, amp, waves_per_100):
    """A closed outline whose edges wave evenly (deckle and scalloped edges)."""
    out = []
    m = len(points)
    for i in range(m):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % m]
        L = math.hypot(x1 - x0, y1 - y0)
        k = max(8, int(L / 7))
        nx, ny = (y1 - y0) / L, -(x1 - x0) / L
        for j in range(k):
            t = j / k
            o = amp * abs(math.sin(math.pi * t * L * waves_per_100 / 100))
            out.append((x0 + (x1 - x0) * t + nx * o, y0 + (y1 - y0) * t + ny * o))
    return out


def rect_pts(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


# ---------------------------------------------------------------------------------------------
# Pieces of SVG.


def path(d, fill="none", **a):
    return f'<path d="{d}" fill="{fill}"{_attrs(a)}/>'


def _attrs(a):
    out = ""
    for k, v in a.items():
        k = k.rstrip("_").replace("_", "-")
        out += f' {k}="{n(v) if isinstance(v, (int, float)) else v}"'
    return out


def circle(cx, cy, r, fill, **a):
    return f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" fill="{fill}"{_attrs(a)}/>'


def ell(cx, cy, rx, ry, fill, **a):
    return f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="{n(rx)}" ry="{n(ry)}" fill="{fill}"{_attrs(a)}/>'


def rect(x, y, w, h, fill, r=0, **a):
    rr = f' rx="{n(r)}"' if r else ""
    return f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"{rr} fill="{fill}"{_attrs(a)}/>'


def line(x1, y1, x2, y2, stroke, width, **a):
    return (f'<line x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}" stroke="{stroke}" '
            f'stroke-width="{n(width)}"{_attrs(a)}/>')


def text(x, y, s, size, fill, family="DejaVu Sans", weight="normal", anchor="start", **a):
    weight = a.pop("font_weight", weight)
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{n(x)}" y="{n(y)}" font-family="{family}" font-size="{n(size)}" font-weight="{weight}" '
            f'text-anchor="{anchor}" fill="{fill}"{_attrs(a)}>{s}</text>')


def group(inner, **a):
    return f"<g{_attrs(a)}>{''.join(inner) if isinstance(inner, list) else inner}</g>"


def frame(fill, hole, **a):
    """Art over the whole canvas but for one window (hole path data)."""
    return path(FULL + hole, fill, fill_rule="evenodd", **a)


def ring(outer, inner, fill, **a):
    return path(outer + inner, fill, fill_rule="evenodd", **a)


def inner_shadow(hole, strength=0.35, width=14):
    """The window's edge darkened a little inwards, so the photo sits behind the art."""
    return "".join(path(hole, stroke="#000", stroke_opacity=strength / k, stroke_width=width * k / 2, stroke_linejoin="round")
                   for k in (1, 2, 3))


def drop_shadow(d, dx=6, dy=10, strength=0.16, spread=18, layers=3):
    """A soft shadow of an outline: a few widening, fading strokes under a filled copy (fewer
    for outlines of many points, whose wide strokes are slow to draw)."""
    parts = [path(d, "#000", fill_opacity=strength, transform=f"translate({n(dx)} {n(dy)})")]
    for k in range(1, layers + 1):
        parts.append(path(d, "none", stroke="#000", stroke_opacity=strength / (k + 1), stroke_width=spread * k / 3,
                          stroke_linejoin="round", transform=f"translate({n(dx)} {n(dy)})"))
    return "".join(parts)


def scatter(rng, count, x0, y0, x1, y1, avoid=None):
    """Random points in a rectangle, optionally outside one rectangle (x, y, w, h)."""
    out = []
    while len(out) < count:
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        if avoid and avoid[0] < x < avoid[0] + avoid[2] and avoid[1] < y < avoid[1] + avoid[3]:
            continue
        out.append((x, y))
    return out


# ---------------------------------------------------------------------------------------------
# Materials: a filled area (path data) with its texture drawn inside a clip of the same shape.


def clipped(cv, d, inner):
    i = cv.uid("c")
    cv.defs.append(f'<clipPath id="{i}"><path d="{d}" clip-rule="evenodd"/></clipPath>')
    return f'<g clip-path="url(#{i})">{"".join(inner)}</g>'


def wood(cv, d, base="#8a5a34", dark="#5e3a1f", light="#b07a4c", horizontal=True, bounds=(0, 0, W, H), lines=60):
    x0, y0, x1, y1 = bounds
    rng = cv.rng
    parts = [path(d, cv.linear([(0, light), (0.5, base), (1, dark)], x0, y0, x0 if horizontal else x1, y1 if horizontal else y0),
                  fill_rule="evenodd")]
    g = Batch()
    for _ in range(lines):
        if horizontal:
            y = rng.uniform(y0, y1)
            amp = rng.uniform(2, 9)
            seg = f"M{n(x0 - 10)} {n(y)}"
            x = x0 - 10
            while x < x1 + 10:
                step = rng.uniform(60, 160)
                seg += f"Q{n(x + step / 2)} {n(y + rng.uniform(-amp, amp))} {n(x + step)} {n(y)}"
                x += step
        else:
            x = rng.uniform(x0, x1)
            amp = rng.uniform(2, 9)
            seg = f"M{n(x)} {n(y0 - 10)}"
            y = y0 - 10
            while y < y1 + 10:
                step = rng.uniform(60, 160)
                seg += f"Q{n(x + rng.uniform(-amp, amp))} {n(y + step / 2)} {n(x)} {n(y + step)}"
                y += step
        g.add(seg, stroke=dark if rng.random() < 0.7 else light, stroke_width=q(rng.uniform(0.8, 3), 0.5),
              stroke_opacity=q(rng.uniform(0.15, 0.45)))
    parts.append(clipped(cv, d, [g.svg()]))
    return "".join(parts)


def speckle(cv, d, base, colours, count, size=(1, 3), bounds=(0, 0, W, H), opacity=(0.3, 0.8)):
    """A base colour with small random flecks (cork, paper fibres, sand, stone)."""
    rng = cv.rng
    x0, y0, x1, y1 = bounds
    g = [path(d, base, fill_rule="evenodd")]
    dots = Batch()
    for _ in range(count):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(*size)
        dots.add(oval_d(x, y, r, r * rng.uniform(0.5, 1), rng.uniform(0, 180)), rng.choice(colours),
                 fill_opacity=q(rng.uniform(*opacity), 0.15))
    if count:
        g.append(clipped(cv, d, [dots.svg()]))
    return "".join(g)


def vignette(cv, colour, strength=0.55, inner=0.45, cx=W / 2, cy=H / 2, sy=0.75):
    f = cv.radial([(0, colour, 0), (inner, colour, 0), (1, colour, strength)], cx, cy, W * 0.62, sy=sy)
    return rect(0, 0, W, H, f)


def tape(cx, cy, w, h, deg, colour="#f3e7c4", opacity=0.78):
    p = turned(jagged(rect_pts(cx - w / 2, cy - h / 2, w, h), 0.0, 999, random.Random(0)), cx, cy, deg)
    teeth = []
    for i, (x, y) in enumerate(p):
        teeth.append((x, y))
    return path(poly_d(teeth), colour, fill_opacity=opacity) + path(poly_d(teeth), "none", stroke="#000", stroke_opacity=0.06, stroke_width=1)


def pin(cx, cy, colour="#e0483e", r=16):
    return (ell(cx + 6, cy + 14, r * 0.9, r * 0.5, "#000", fill_opacity=0.25) +
            circle(cx, cy, r, colour) + circle(cx - r * 0.35, cy - r * 0.35, r * 0.35, "#fff", fill_opacity=0.55))


def bunting(cv, y, colours, sag=40, count=12, x0=-10, x1=W + 10):
    parts = [path(f"M{n(x0)} {n(y)}Q{n((x0 + x1) / 2)} {n(y + sag * 2)} {n(x1)} {n(y)}", stroke="#6b5a4a", stroke_width=3)]
    for i in range(count):
        t0, t1 = (i + 0.1) / count, (i + 0.9) / count

        def at(t):
            return (x0 + (x1 - x0) * t, y + sag * 2 * 2 * t * (1 - t))
        a, b = at(t0), at(t1)
        m = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 + 58)
        parts.append(path(poly_d([a, b, m]), colours[i % len(colours)]))
        parts.append(path(poly_d([a, b, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 + 10)]), "#fff", fill_opacity=0.18))
    return "".join(parts)


def confetti(cv, count, colours, bounds=(0, 0, W, H), avoid=None, size=(6, 16)):
    rng = cv.rng
    out = Batch()
    for x, y in scatter(rng, count, *bounds, avoid=avoid):
        c = rng.choice(colours)
        s = rng.uniform(*size)
        if rng.random() < 0.6:
            out.add(poly_d(box(x, y, s, s * 0.45, rng.uniform(0, 180))), c)
        else:
            out.add(circle_d(x, y, s * 0.35), c)
    return out.svg()


def sparkle(cx, cy, r, colour="#fff", opacity=0.9):
    d = (f"M{n(cx)} {n(cy - r)}Q{n(cx + r * 0.12)} {n(cy - r * 0.12)} {n(cx + r)} {n(cy)}"
         f"Q{n(cx + r * 0.12)} {n(cy + r * 0.12)} {n(cx)} {n(cy + r)}Q{n(cx - r * 0.12)} {n(cy + r * 0.12)} {n(cx - r)} {n(cy)}"
         f"Q{n(cx - r * 0.12)} {n(cy - r * 0.12)} {n(cx)} {n(cy - r)}Z")
    return path(d, colour, fill_opacity=opacity)


def leaf_d(cx, cy, size, deg):
    """A leaf's outline, its tip `size` from the middle, turned by `deg`."""
    pts = [(0, -size), (size * 0.6, -size * 0.6), (size * 0.55, size * 0.5), (0, size), (-size * 0.55, size * 0.5),
           (-size * 0.6, -size * 0.6)]
    p = turned([(cx + x, cy + y) for x, y in pts], cx, cy, deg)
    return (f"M{n(p[0][0])} {n(p[0][1])}C{n(p[1][0])} {n(p[1][1])} {n(p[2][0])} {n(p[2][1])} {n(p[3][0])} {n(p[3][1])}"
            f"C{n(p[4][0])} {n(p[4][1])} {n(p[5][0])} {n(p[5][1])} {n(p[0][0])} {n(p[0][1])}Z")


def maple_d(cx, cy, size, deg):
    p = []
    for i in range(10):
        a = math.radians(-90 + i * 36 + deg)
        r = size if i % 2 == 0 else size * 0.45
        if i in (4, 6):
            r *= 0.8
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly_d(p)


def leaf(cx, cy, size, deg, colour, vein="#000"):
    d = (f"M0 {n(-size)}C{n(size * 0.6)} {n(-size * 0.6)} {n(size * 0.55)} {n(size * 0.5)} 0 {n(size)}"
         f"C{n(-size * 0.55)} {n(size * 0.5)} {n(-size * 0.6)} {n(-size * 0.6)} 0 {n(-size)}Z")
    return group([path(d, colour), path(f"M0 {n(-size * 0.85)}V{n(size * 0.9)}", stroke=vein, stroke_opacity=0.25, stroke_width=1.5)],
                 transform=f"translate({n(cx)} {n(cy)}) rotate({n(deg)})")


def maple(cx, cy, size, deg, colour):
    p = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        r = size if i % 2 == 0 else size * 0.45
        if i in (4, 6):
            r *= 0.8
        p.append((r * math.cos(a), r * math.sin(a)))
    return group([path(poly_d(p), colour), path(f"M0 0V{n(size * 1.2)}", stroke=colour, stroke_width=3)],
                 transform=f"translate({n(cx)} {n(cy)}) rotate({n(deg)})")


def flower(cx, cy, r, petal, centre="#f6c944", petals=6, deg=0):
    parts = []
    for i in range(petals):
        a = deg + i * 360 / petals
        parts.append(ell(0, -r * 0.62, r * 0.36, r * 0.62, petal, transform=f"rotate({n(a)})"))
    parts.append(circle(0, 0, r * 0.32, centre))
    return group(parts, transform=f"translate({n(cx)} {n(cy)})")


def barcode(x, y, w, h, rng):
    out = [rect(x - 8, y - 8, w + 16, h + 30, "#fff")]
    cx = x
    while cx < x + w:
        bw = rng.choice([1.5, 2, 3, 4])
        out.append(rect(cx, y, bw, h, "#111"))
        cx += bw + rng.choice([1.5, 2, 3])
    out.append(text(x + w / 2, y + h + 16, "4 006381 333931", 13, "#111", family="DejaVu Sans Mono", anchor="middle"))
    return "".join(out)


def glow_stroke(d, colour, width, layers=4, core="#fff"):
    parts = []
    for k in range(layers, 0, -1):
        parts.append(path(d, stroke=colour, stroke_width=width * (1 + k * 1.6), stroke_opacity=0.10 + 0.04 * (layers - k),
                          stroke_linecap="round", stroke_linejoin="round"))
    parts.append(path(d, stroke=colour, stroke_width=width, stroke_linecap="round", stroke_linejoin="round"))
    parts.append(path(d, stroke=core, stroke_width=width * 0.35, stroke_opacity=0.8, stroke_linecap="round", stroke_linejoin="round"))
    return "".join(parts)
