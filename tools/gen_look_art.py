#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the art of the magazine and artistic screens:

  assets/art/looks/<name>.svg        the ten colour overlays for the 1024 x 1024 square
  assets/art/looks/<name>-mini.png   their copies at a thumbnail's size (rsvg-convert)
  assets/art/looks/pencil<n>.png     the four pencil overlays, 1024 x 1024 RGBA, fixed seeds
  assets/art/looks/stage-placeholder.svg  the stage's picture until a photo arrives
  assets/art/looks/thumb-frame.svg   the rim of a look thumbnail (142 x 142)
  assets/art/looks/thumb-placeholder.svg  a thumbnail's picture until a photo arrives

Everything is drawn for the 1024 x 1024 square that the screens save, in its own units.
Run: python3 tools/gen_look_art.py   (standard library only; the PNGs take a few seconds)
"""
import math
import random
import struct
import zlib
from pathlib import Path

from gen_svg import (FRAME, PANEL, linear, n, radial, svg, write)
from scene_kit import out

SIZE = 1024

# ---------------------------------------------------------------------------------------------
# Colour overlays. Each is one shape of light in one colour family; the strongest alpha stays
# near the edges so the middle of the photo (a face, as a rule) keeps its own colour. A radial
# wash that fades out fills only the box of its circle: radial gradients are the slow part of
# rasterising these, and the rest of the square would be drawn fully transparent.


def ov_verde6():
    defs = linear("g", [(0, "#2fd07a", 0.62), (0.38, "#7be3a6", 0.28), (0.75, "#b8f5cf", 0)],
                  user=(0, 0, SIZE, SIZE))
    defs += radial("h", [(0, "#d9ffe6", 0.35), (1, "#d9ffe6", 0)], cx=120, cy=110, r=360, user=True)
    body = (f'<rect width="{SIZE}" height="{SIZE}" fill="url(#g)"/>\n'
            f'<circle cx="120" cy="110" r="360" fill="url(#h)"/>\n')
    return svg(SIZE, SIZE, body, defs)


def ov_naranja7():
    defs = radial("g", [(0, "#ffb347", 0.7), (0.45, "#ff7a2f", 0.38), (1, "#ff5a1f", 0)],
                  cx=512, cy=1130, r=820, user=True)
    defs += linear("s", [(0, "#ffd08a", 0), (1, "#ffd08a", 0.22)], user=(0, 600, 0, SIZE))
    body = (f'<rect y="310" width="{SIZE}" height="714" fill="url(#g)"/>\n'
            f'<rect y="600" width="{SIZE}" height="424" fill="url(#s)"/>\n')
    return svg(SIZE, SIZE, body, defs)


def ov_purpura8():
    defs = linear("g", [(0, "#6a2cff", 0.7), (0.22, "#8f4dff", 0.5), (0.42, "#b07bff", 0)],
                  user=(0, 0, 0, SIZE))
    defs += linear("b", [(0, "#e2ccff", 0), (0.5, "#e2ccff", 0.3), (1, "#e2ccff", 0)],
                   user=(0, 150, 0, 250))
    body = (f'<rect width="{SIZE}" height="{SIZE}" fill="url(#g)"/>\n'
            f'<rect y="150" width="{SIZE}" height="100" fill="url(#b)"/>\n')
    return svg(SIZE, SIZE, body, defs)


def ov_azul11():
    defs = radial("g", [(0, "#9fe3ff", 0.3), (0.35, "#5fb6ff", 0.12), (0.7, "#2f6fe0", 0.34),
                        (1, "#163a9e", 0.62)], cx=512, cy=512, r=725, user=True)
    body = f'<rect width="{SIZE}" height="{SIZE}" fill="url(#g)"/>\n'
    return svg(SIZE, SIZE, body, defs)


def ov_rosa13():
    defs = radial("a", [(0, "#ff7ac0", 0.72), (0.5, "#ff9fd2", 0.3), (1, "#ffc4e4", 0)],
                  cx=1024, cy=0, r=640, user=True)
    defs += radial("b", [(0, "#ff5aa8", 0.62), (0.5, "#ff8cc4", 0.26), (1, "#ffc4e4", 0)],
                   cx=0, cy=1024, r=600, user=True)
    body = ('<rect x="384" width="640" height="640" fill="url(#a)"/>\n'
            '<rect y="424" width="600" height="600" fill="url(#b)"/>\n')
    return svg(SIZE, SIZE, body, defs)


def ov_rojo18():
    defs = radial("g", [(0, "#ff3b3b", 0), (0.55, "#e0242e", 0.06), (0.8, "#c0141f", 0.42),
                        (1, "#8c0a14", 0.78)], cx=512, cy=512, r=724, user=True)
    body = f'<rect width="{SIZE}" height="{SIZE}" fill="url(#g)"/>\n'
    return svg(SIZE, SIZE, body, defs)


def ov_morado19():
    # Two washes that meet: violet from the top left, a rosy violet from the bottom right, so the
    # photo reads as two-toned.
    defs = linear("g", [(0, "#5a1fa8", 0.55), (0.5, "#7b3cc8", 0.32), (1, "#d05ad8", 0.45)],
                  user=(0, 0, SIZE, SIZE))
    defs += radial("c", [(0, "#f0d8ff", 0.16), (1, "#f0d8ff", 0)], cx=512, cy=470, r=420, user=True)
    body = (f'<rect width="{SIZE}" height="{SIZE}" fill="url(#g)"/>\n'
            '<rect x="92" y="50" width="840" height="840" fill="url(#c)"/>\n')
    return svg(SIZE, SIZE, body, defs)


RAY = [(0, "#fff2c0", 0.22), (0.6, "#fff2c0", 0.06), (1, "#fff2c0", 0)]


def ov_mostaza20():
    defs = radial("g", [(0, "#ffe38a", 0.85), (0.18, "#f6c042", 0.6), (0.55, "#d9a21c", 0.22),
                        (1, "#c08a10", 0)], cx=512, cy=-40, r=860, user=True)
    rays = ""
    for i, a in enumerate(range(-60, 61, 20)):
        t = math.radians(a)
        w = math.radians(4 + (i % 3) * 2)
        far = 1500
        p1 = (512 + far * math.sin(t - w), -40 + far * math.cos(t - w))
        p2 = (512 + far * math.sin(t + w), -40 + far * math.cos(t + w))
        # Each ray fades along its own axis: across a ray that narrow the distance from the
        # apex is its length along the axis within 1%, and a linear gradient costs a fraction
        # of a radial one to rasterise.
        tip = (512 + 1100 * math.sin(t), -40 + 1100 * math.cos(t))
        defs += linear(f"r{i}", RAY, user=(512, -40, tip[0], tip[1]))
        rays += (f'<path d="M512 -40 L{n(p1[0])} {n(p1[1])} L{n(p2[0])} {n(p2[1])} Z" '
                 f'fill="url(#r{i})"/>\n')
    body = f'<rect width="{SIZE}" height="820" fill="url(#g)"/>\n' + rays
    return svg(SIZE, SIZE, body, defs)


def ov_purpura21():
    defs = linear("w", [(0, "#3a1470", 0.34), (1, "#3a1470", 0.1)], user=(0, 0, 0, SIZE))
    defs += linear("s", [(0, "#d9a8ff", 0), (0.5, "#d9a8ff", 0.42), (1, "#d9a8ff", 0)],
                   user=(-60, 0, 60, 0))
    stripes = ""
    for x, w in [(60, 150), (330, 260), (560, 110), (760, 300), (1000, 170)]:
        stripes += (f'<rect x="-60" y="-900" width="120" height="2800" fill="url(#s)" '
                    f'transform="translate({x} 512) rotate(28) scale({n(w / 120)} 1)"/>\n')
    body = f'<rect width="{SIZE}" height="{SIZE}" fill="url(#w)"/>\n' + stripes
    return svg(SIZE, SIZE, body, defs)


def ov_fusia22():
    defs = linear("g", [(0, "#ff1f8e", 0.7), (0.35, "#ff4fa8", 0.36), (0.7, "#ff8cc8", 0.08),
                        (1, "#ff8cc8", 0)], user=(0, 0, 0, SIZE))
    body = f'<rect width="{SIZE}" height="{SIZE}" fill="url(#g)"/>\n'
    return svg(SIZE, SIZE, body, defs)


OVERLAYS = {
    "verde6": ov_verde6, "naranja7": ov_naranja7, "purpura8": ov_purpura8, "azul11": ov_azul11,
    "rosa13": ov_rosa13, "rojo18": ov_rojo18, "morado19": ov_morado19, "mostaza20": ov_mostaza20,
    "purpura21": ov_purpura21, "fusia22": ov_fusia22,
}

# ---------------------------------------------------------------------------------------------
# Pencil overlays: raster textures drawn stroke by stroke into a straight-alpha RGBA canvas.


class Canvas:
    def __init__(self, size):
        self.size = size
        self.a = [0.0] * (size * size)          # coverage 0..1
        self.rgb = [[0.0, 0.0, 0.0] for _ in range(size * size)]

    def put(self, i, colour, alpha):
        """`alpha` of `colour` over what is there (straight alpha, 'over')."""
        if alpha <= 0:
            return
        a0 = self.a[i]
        out = alpha + a0 * (1 - alpha)
        c = self.rgb[i]
        for k in range(3):
            c[k] = (colour[k] * alpha + c[k] * a0 * (1 - alpha)) / out
        self.a[i] = out

    def stroke(self, x0, y0, x1, y1, width, colour, alpha, rng, taper=True, jitter=0.25):
        """A pencil line: coverage falls off across the width and at both ends; graphite skips a
        little along it."""
        s = self.size
        length = math.hypot(x1 - x0, y1 - y0)
        if length < 1:
            return
        cover = {}
        steps = int(length * 1.5) + 1
        r = width / 2 + 1
        for j in range(steps + 1):
            t = j / steps
            cx = x0 + (x1 - x0) * t
            cy = y0 + (y1 - y0) * t
            ends = math.sin(math.pi * t) ** 0.5 if taper else 1.0
            skip = 1.0 - jitter * rng.random()
            level = ends * skip
            for py in range(int(cy - r), int(cy + r) + 1):
                if py < 0 or py >= s:
                    continue
                for px in range(int(cx - r), int(cx + r) + 1):
                    if px < 0 or px >= s:
                        continue
                    d = math.hypot(px + 0.5 - cx, py + 0.5 - cy)
                    c = max(0.0, 1.0 - d / (width / 2 + 0.5)) * level
                    if c > 0:
                        k = py * s + px
                        if c > cover.get(k, 0.0):
                            cover[k] = c
        for k, c in cover.items():
            self.put(k, colour, alpha * c)

    def grain(self, rng, light, dark, cell=3, amount=0.09):
        """Paper tooth: a blotchy field of cells, light and dark, faint everywhere."""
        s = self.size
        g = s // cell + 2
        field = [rng.random() for _ in range(g * g)]
        for y in range(s):
            gy, fy = divmod(y / cell, 1)
            gy = int(gy)
            for x in range(s):
                gx, fx = divmod(x / cell, 1)
                gx = int(gx)
                v00 = field[gy * g + gx]
                v10 = field[gy * g + gx + 1]
                v01 = field[(gy + 1) * g + gx]
                v11 = field[(gy + 1) * g + gx + 1]
                v = (v00 * (1 - fx) + v10 * fx) * (1 - fy) + (v01 * (1 - fx) + v11 * fx) * fy
                v = 0.7 * v + 0.3 * rng.random()
                if v > 0.62:
                    self.put(y * s + x, light, amount * (v - 0.62) / 0.38 * 2.2)
                elif v < 0.3:
                    self.put(y * s + x, dark, amount * (0.3 - v) / 0.3)

    def png(self):
        s = self.size
        rows = bytearray()
        for y in range(s):
            rows.append(0)
            for x in range(s):
                i = y * s + x
                a = self.a[i]
                c = self.rgb[i]
                # Quantised a little so the file compresses; invisible at these alphas.
                rows += bytes((int(c[0]) & 0xFC, int(c[1]) & 0xFC, int(c[2]) & 0xFC,
                               min(255, int(a * 255 + 0.5))))
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        head = struct.pack(">IIBBBBB", s, s, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def edge_weight(x, y):
    """0 in the middle of the square, 1 at its rim: strokes gather towards the edges so the
    subject stays clear."""
    dx = (x - SIZE / 2) / (SIZE / 2)
    dy = (y - SIZE / 2) / (SIZE / 2)
    return min(1.0, math.hypot(dx, dy) / 1.2)


def paper(cv, tone, centre, rim):
    """A wash of paper over the sketch: light in the middle, stronger towards the rim, so the
    grey photo reads as drawn on a sheet."""
    s = cv.size
    for y in range(s):
        for x in range(s):
            w = edge_weight(x, y)
            cv.put(y * s + x, tone, centre + (rim - centre) * w * w)


def hatch(cv, rng, count, angle, length, width, colour, alpha, spread=0.35, edge=0.8):
    """Short parallel strokes in clusters, a hand's hatching."""
    for _ in range(count):
        cx, cy = rng.uniform(-40, SIZE + 40), rng.uniform(-40, SIZE + 40)
        w = edge_weight(cx, cy)
        if rng.random() > (1 - edge) + edge * w:
            continue
        a = math.radians(angle + rng.gauss(0, 4))
        lines = rng.randint(3, 8)
        gap = rng.uniform(5, 9)
        L = length * rng.uniform(0.6, 1.3)
        nx, ny = -math.sin(a), math.cos(a)
        for j in range(lines):
            ox = cx + nx * gap * j + rng.gauss(0, 1.2)
            oy = cy + ny * gap * j + rng.gauss(0, 1.2)
            dx, dy = math.cos(a) * L / 2, math.sin(a) * L / 2
            cv.stroke(ox - dx, oy - dy, ox + dx, oy + dy, width * rng.uniform(0.8, 1.2), colour,
                      alpha * rng.uniform(0.6, 1.0) * (spread + (1 - spread) * w), rng)


def pencil2():
    """Fine graphite hatching at 45 degrees on paper grain."""
    rng = random.Random(2002)
    cv = Canvas(SIZE)
    paper(cv, (246, 244, 238), 0.16, 0.5)
    cv.grain(rng, (250, 248, 242), (70, 70, 76), amount=0.08)
    hatch(cv, rng, 1400, -45, 70, 1.2, (48, 48, 56), 0.42)
    return cv


def pencil3():
    """Soft charcoal: broad strokes and smudges, dark at the rim."""
    rng = random.Random(3003)
    cv = Canvas(SIZE)
    paper(cv, (240, 234, 224), 0.12, 0.42)
    cv.grain(rng, (246, 242, 236), (40, 36, 34), cell=4, amount=0.1)
    for _ in range(70):  # smudges: wide, faint, soft
        cx, cy = rng.uniform(0, SIZE), rng.uniform(0, SIZE)
        w = edge_weight(cx, cy)
        a = math.radians(rng.uniform(-70, -20))
        L = rng.uniform(120, 300)
        dx, dy = math.cos(a) * L / 2, math.sin(a) * L / 2
        cv.stroke(cx - dx, cy - dy, cx + dx, cy + dy, rng.uniform(26, 48), (34, 30, 28),
                  0.05 + 0.12 * w, rng, jitter=0.1)
    for _ in range(420):  # charcoal strokes
        cx, cy = rng.uniform(-30, SIZE + 30), rng.uniform(-30, SIZE + 30)
        w = edge_weight(cx, cy)
        if rng.random() > 0.25 + 0.75 * w:
            continue
        a = math.radians(rng.gauss(-55, 12))
        L = rng.uniform(60, 160)
        dx, dy = math.cos(a) * L / 2, math.sin(a) * L / 2
        cv.stroke(cx - dx, cy - dy, cx + dx, cy + dy, rng.uniform(7, 14), (26, 23, 22),
                  0.14 + 0.3 * w, rng, jitter=0.6)
    return cv


def pencil4():
    """Cross-hatching: two crossing layers of firm strokes."""
    rng = random.Random(4004)
    cv = Canvas(SIZE)
    paper(cv, (248, 247, 243), 0.18, 0.55)
    cv.grain(rng, (250, 249, 245), (60, 60, 66), amount=0.07)
    hatch(cv, rng, 700, 45, 90, 1.6, (36, 36, 44), 0.46, spread=0.25)
    hatch(cv, rng, 700, -45, 90, 1.6, (36, 36, 44), 0.46, spread=0.25)
    return cv


def pencil5():
    """Coloured-pencil strokes: loose, in four colours, mostly along one slant."""
    rng = random.Random(5005)
    cv = Canvas(SIZE)
    paper(cv, (252, 248, 238), 0.2, 0.55)
    cv.grain(rng, (252, 250, 244), (90, 84, 80), amount=0.07)
    colours = [(46, 98, 196), (214, 62, 70), (224, 160, 40), (52, 150, 96)]
    for i, c in enumerate(colours):
        hatch(cv, rng, 150, 60 + i * 8, 80, 2.2, c, 0.55, spread=0.15, edge=0.9)
    return cv


PENCILS = {"pencil2": pencil2, "pencil3": pencil3, "pencil4": pencil4, "pencil5": pencil5}

# ---------------------------------------------------------------------------------------------
# Stage and thumbnail pieces.


def stage_placeholder():
    """The stage before a photo: a quiet still of a portrait-like shape on a soft backdrop, so
    every look can be tried (and is visible) before a pick."""
    defs = linear("sky", [(0, "#8fb8d8"), (0.55, "#e9c9a8"), (1, "#d98f6e")], user=(0, 0, 0, SIZE))
    defs += radial("sun", [(0, "#fff3d6", 0.95), (1, "#fff3d6", 0)], cx=720, cy=330, r=260, user=True)
    defs += linear("hill", [(0, "#5d6f5a"), (1, "#2f3b33")], user=(0, 620, 0, SIZE))
    defs += linear("hill2", [(0, "#7d8a66"), (1, "#4a5540")], user=(0, 700, 0, SIZE))
    body = (f'<rect width="{SIZE}" height="{SIZE}" fill="url(#sky)"/>\n'
            f'<circle cx="720" cy="330" r="260" fill="url(#sun)"/>\n'
            f'<circle cx="720" cy="330" r="70" fill="#fff6e4"/>\n'
            '<path d="M0 700 C180 600 320 640 470 690 C620 740 800 610 1024 660 L1024 1024 L0 1024 Z" '
            'fill="url(#hill)"/>\n'
            '<path d="M0 840 C220 760 420 800 600 850 C760 895 900 820 1024 800 L1024 1024 L0 1024 Z" '
            'fill="url(#hill2)"/>\n'
            '<g fill="#2a3128"><path d="M250 860 L285 700 L320 860 Z"/><path d="M300 880 L330 740 '
            'L360 880 Z"/><rect x="282" y="860" width="6" height="30"/></g>\n')
    return svg(SIZE, SIZE, body, defs)


THUMB = 130
RIM = 6


def thumb_frame():
    """The rim around a 130 x 130 thumbnail: a panel backing behind, a 2-unit frame on top is
    drawn by the same file's outline (the scene puts the photo between the two)."""
    w = THUMB + 2 * RIM
    body = (f'<rect x="1" y="1" width="{w - 2}" height="{w - 2}" rx="12" fill="none" '
            f'stroke="{FRAME}" stroke-width="2"/>\n')
    return svg(w, w, body)


def thumb_backing():
    w = THUMB + 2 * RIM
    return svg(w, w, f'<rect width="{w}" height="{w}" rx="12" fill="{PANEL}"/>\n')


# The thumbnails' copies, at the size a thumbnail shows them, so a moving strip puts them down
# pixel for pixel.
MINI_PIXELS = 130


def render_png(text, out, pixels):
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        src = Path(tmp) / "art.svg"
        src.write_text(text)
        subprocess.run(["rsvg-convert", "-w", str(pixels), "-h", str(pixels), "-o", str(out), str(src)],
                       check=True)


def overlay(name, text):
    # Smooth washes are vector art: the art service rasterises them at the size they are drawn
    # (a few milliseconds at 1024 on a worker).
    write(f"art/looks/{name}.svg", text)
    render_png(text, out(f"assets/art/looks/{name}-mini.png"), MINI_PIXELS)


def pencil_mini(name):
    """A pencil texture at a thumbnail's size, scaled down from the full one."""
    import base64
    full = base64.b64encode(out(f"assets/art/looks/{name}.png").read_bytes()).decode()
    text = svg(SIZE, SIZE, f'<image width="{SIZE}" height="{SIZE}" href="data:image/png;base64,{full}"/>\n')
    render_png(text, out(f"assets/art/looks/{name}-mini.png"), MINI_PIXELS)


def pencil_png(name):
    return PENCILS[name]().png()


def main():
    for name, fn in OVERLAYS.items():
        overlay(name, fn())
    write("art/looks/stage-placeholder.svg", stage_placeholder())
    write("art/looks/thumb-frame.svg", thumb_frame())
    write("art/looks/thumb-backing.svg", thumb_backing())
    import sys
    if "--no-pencils" not in sys.argv:
        # Each texture is drawn pixel by pixel in Python: side by side, one process each.
        from concurrent.futures import ProcessPoolExecutor
        with ProcessPoolExecutor(max_workers=len(PENCILS)) as pool:
            for name, png in zip(PENCILS, pool.map(pencil_png, PENCILS)):
                out(f"assets/art/looks/{name}.png").write_bytes(png)
    for name in PENCILS:
        pencil_mini(name)


if __name__ == "__main__":
    main()
