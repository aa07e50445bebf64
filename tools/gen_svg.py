# SPDX-License-Identifier: GPL-3.0-or-later
"""Small helpers shared by the art generators (tools/gen_*.py).

Every drawing is an SVG whose width, height and viewBox agree, because the engine
takes a picture's intrinsic size in pixels from them. Numbers are written with at
most two decimals so the files stay short and diff well.
"""
import math

import scene_kit
# The house palette lives in scene_kit; the drawings name it from here too.
from scene_kit import (ACCENT, BG_BOTTOM, BG_TOP, FRAME, GOLD, GOLD_BG, PANEL, ROOT, SUCCESS, TEXT,  # noqa: F401
                       TEXT_2)

FONT = "DejaVu Sans"


def n(v):
    """A number as short SVG text: 12, 12.5, 12.34."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{n(x)},{n(y)}" for x, y in points)


def svg(width, height, body, defs=""):
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{n(width)}" height="{n(height)}" '
            f'viewBox="0 0 {n(width)} {n(height)}">\n')
    d = f"<defs>\n{defs}</defs>\n" if defs.strip() else ""
    return head + d + body + "</svg>\n"


def write(rel_path, text):
    """Writes a drawing under assets/ (of the checkout, or of gen_all.py's output folder)."""
    return scene_kit.write_text(f"assets/{rel_path}", text)


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1, user=None):
    """A linear gradient; stops are (offset, colour[, opacity]). user=(x1,y1,x2,y2) in user space.

    Use user space for anything drawn under a rotation or skew: librsvg 2.54 measures the
    bounding box of a rotated shape after the rotation, which stretches bounding-box gradients."""
    if user:
        x1, y1, x2, y2 = user
        units = ' gradientUnits="userSpaceOnUse"'
    else:
        units = ""
    s = "".join(_stop(*st) for st in stops)
    return (f'<linearGradient id="{id_}" x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}"{units}>'
            f"{s}</linearGradient>\n")


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5, user=False, fx=None, fy=None):
    units = ' gradientUnits="userSpaceOnUse"' if user else ""
    focus = ""
    if fx is not None:
        focus = f' fx="{n(fx)}" fy="{n(fy)}"'
    s = "".join(_stop(*st) for st in stops)
    return f'<radialGradient id="{id_}" cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}"{focus}{units}>{s}</radialGradient>\n'


def _stop(offset, colour, opacity=1.0):
    op = "" if opacity >= 1 else f' stop-opacity="{n(opacity)}"'
    return f'<stop offset="{n(offset)}" stop-color="{colour}"{op}/>'


def tight_region(box, std, dy=0, within=None):
    """A filter region in user space: `box` (x, y, w, h, what the filtered element draws) grown
    by the blur's reach and the shadow's offset, cut to `within` (the region that used to clip
    it). librsvg's filters cost in proportion to their region, so a small element under a
    canvas-wide region pays for the whole canvas; what lies outside the reach is transparent."""
    m = math.ceil(3 * std + abs(dy) + 1)
    x0, y0, x1, y1 = box[0] - m, box[1] - m, box[0] + box[2] + m, box[1] + box[3] + m
    if within:
        x0, y0 = max(x0, within[0]), max(y0, within[1])
        x1, y1 = min(x1, within[0] + within[2]), min(y1, within[1] + within[3])
    return (x0, y0, x1 - x0, y1 - y0)


def blur_filter(id_, std, region=None):
    """A Gaussian blur. region=(x, y, w, h) in user space keeps soft edges from being cut off."""
    if region:
        x, y, w, h = region
        reg = f' filterUnits="userSpaceOnUse" x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"'
    else:
        reg = ' x="-50%" y="-50%" width="200%" height="200%"'
    return f'<filter id="{id_}"{reg}><feGaussianBlur stdDeviation="{n(std)}"/></filter>\n'


def shadow_filter(id_, std, dy, opacity, region=None, colour="#000000", around=None):
    """A soft drop shadow under the source graphic. around=f: the region is each element's own
    bounding box grown by f of its size on every side; librsvg's filters cost in proportion to
    their region, so a small element under a canvas-wide region pays for the whole canvas."""
    if around is not None:
        reg = f' x="{n(-around)}" y="{n(-around)}" width="{n(1 + 2 * around)}" height="{n(1 + 2 * around)}"'
    elif region:
        x, y, w, h = region
        reg = f' filterUnits="userSpaceOnUse" x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"'
    else:
        reg = ' x="-30%" y="-30%" width="160%" height="170%"'
    return (f'<filter id="{id_}"{reg}>'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{n(std)}" result="b"/>'
            f'<feOffset in="b" dy="{n(dy)}" result="o"/>'
            f'<feFlood flood-color="{colour}" flood-opacity="{n(opacity)}"/>'
            f'<feComposite in2="o" operator="in" result="s"/>'
            f'<feMerge><feMergeNode in="s"/><feMergeNode in="SourceGraphic"/></feMerge>'
            f"</filter>\n")


def rrect(x, y, w, h, r, attrs=""):
    return f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}" rx="{n(r)}" {attrs}/>\n'


def text(x, y, s, size, fill=TEXT, bold=False, anchor="start", extra=""):
    weight = ' font-weight="bold"' if bold else ""
    return (f'<text x="{n(x)}" y="{n(y)}" font-family="{FONT}" font-size="{n(size)}"{weight} '
            f'fill="{fill}" text-anchor="{anchor}" {extra}>{s}</text>\n')


def polar(cx, cy, r, deg):
    """Point on a circle; 0 degrees is up, angles grow clockwise (as on a clock face)."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def arc_path(cx, cy, r, a0, a1):
    """Path data for a circular arc from a0 to a1 degrees (clockwise if a1 > a0)."""
    x0, y0 = polar(cx, cy, r, a0)
    x1, y1 = polar(cx, cy, r, a1)
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 1 if a1 > a0 else 0
    return f"M{n(x0)} {n(y0)} A{n(r)} {n(r)} 0 {large} {sweep} {n(x1)} {n(y1)}"


def arrow_head(cx, cy, r, a, clockwise, size):
    """Path data for an open arrow head at angle a of an arc, pointing along the arc."""
    x, y = polar(cx, cy, r, a)
    # Tangent of the clockwise direction at angle a.
    t = math.radians(a)
    tx, ty = math.cos(t), math.sin(t)
    if not clockwise:
        tx, ty = -tx, -ty
    # Radial direction (outwards).
    rx, ry = math.sin(t), -math.cos(t)
    bx, by = x - tx * size, y - ty * size
    p1 = (bx + rx * size, by + ry * size)
    p2 = (bx - rx * size, by - ry * size)
    return f"M{n(p1[0])} {n(p1[1])} L{n(x)} {n(y)} L{n(p2[0])} {n(p2[1])}"


def landscape(id_, x, y, w, h, pal, radius=0, sun=(0.72, 0.32, 0.11), hills=None):
    """A stylised photo: sky gradient, sun and three rolling hill layers, clipped to a box.

    pal: dict with sky0, sky1, sun, h1, h2, h3 (far to near). Returns (defs, body).
    """
    sx, sy, sr = x + sun[0] * w, y + sun[1] * h, sun[2] * w
    # Gradients in user space: the landscape is often drawn inside rotated groups, where
    # librsvg sizes bounding-box gradients by the rotated (larger) box.
    defs = linear(f"{id_}-sky", [(0, pal["sky0"]), (1, pal["sky1"])], user=(0, y, 0, y + h))
    defs += radial(f"{id_}-glow", [(0, pal["sun"], 0.55), (1, pal["sun"], 0)], cx=sx, cy=sy, r=sr * 2.6, user=True)
    defs += f'<clipPath id="{id_}-clip"><rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}" rx="{n(radius)}"/></clipPath>\n'
    if hills is None:
        hills = [(0.58, 0.10, 0.8), (0.70, 0.08, 1.6), (0.82, 0.07, 2.6)]
    body = f'<g clip-path="url(#{id_}-clip)">\n'
    body += f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}" fill="url(#{id_}-sky)"/>\n'
    body += f'<circle cx="{n(sx)}" cy="{n(sy)}" r="{n(sr * 2.6)}" fill="url(#{id_}-glow)"/>\n'
    body += f'<circle cx="{n(sx)}" cy="{n(sy)}" r="{n(sr)}" fill="{pal["sun"]}"/>\n'
    for (level, amp, phase), colour in zip(hills, (pal["h1"], pal["h2"], pal["h3"])):
        body += f'<path d="{hill_path(x, y, w, h, level, amp, phase)}" fill="{colour}"/>\n'
    body += "</g>\n"
    return defs, body


def hill_path(x, y, w, h, level, amp, phase, steps=24):
    """A smooth rolling horizon at `level` (0..1 of the height), closed along the bottom."""
    base = y + level * h
    points = []
    for i in range(steps + 1):
        t = i / steps
        yy = base - amp * h * (0.6 * math.sin(t * math.pi * 1.6 + phase) + 0.4 * math.sin(t * math.pi * 3.4 + phase * 1.7))
        points.append((x - 2 + t * (w + 4), yy))
    d = f"M{n(points[0][0])} {n(points[0][1])} "
    # Catmull-Rom through the points, as cubic Beziers.
    for i in range(len(points) - 1):
        p0 = points[max(i - 1, 0)]
        p1 = points[i]
        p2 = points[i + 1]
        p3 = points[min(i + 2, len(points) - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += f"C{n(c1[0])} {n(c1[1])} {n(c2[0])} {n(c2[1])} {n(p2[0])} {n(p2[1])} "
    d += f"L{n(x + w + 2)} {n(y + h + 2)} L{n(x - 2)} {n(y + h + 2)} Z"
    return d


def crown(x, y, scale, colour, width=4):
    """The pro crown on the icon grid (48 units), placed at x, y and scaled."""
    return (f'<g transform="translate({n(x)} {n(y)}) scale({n(scale)})" fill="none" stroke="{colour}" '
            f'stroke-width="{n(width)}" stroke-linecap="round" stroke-linejoin="round">'
            f'<path d="M9 35 L6 15 L17 23 L24 9 L31 23 L42 15 L39 35 Z" fill="{colour}" fill-opacity="0.18"/>'
            f'<path d="M11 41 H37"/></g>\n')


def gold_button(w, h, label_size, crown_size, spacing, sheen_id="sheen"):
    """A gold-on-dark button with a crown and the word PRO, centred in w x h."""
    defs = linear("goldText", [(0, "#ffe08a"), (1, "#e9ad35")])
    defs += linear(sheen_id, [(0, "#ffffff", 0.09), (0.5, "#ffffff", 0.0)])
    defs += linear("edge", [(0, GOLD, 0.9), (1, GOLD, 0.45)])
    body = rrect(1, 1, w - 2, h - 2, 20, f'fill="{GOLD_BG}"')
    body += rrect(1, 1, w - 2, h - 2, 20, f'fill="url(#{sheen_id})"')
    body += rrect(1.5, 1.5, w - 3, h - 3, 19.5, 'fill="none" stroke="url(#edge)" stroke-width="2"')
    # Crown plus word, centred as one group (DejaVu Sans Bold caps advance about 0.72 em).
    word_w = label_size * 0.72 * 3 + spacing * 2
    gap = crown_size * 0.28
    total = crown_size + gap + word_w
    x = (w - total) / 2
    body += crown(x, (h - crown_size) / 2 - 1, crown_size / 48, GOLD, 4.5)
    body += (f'<text x="{n(x + crown_size + gap)}" y="{n(h / 2 + label_size * 0.36)}" font-family="{FONT}" '
             f'font-weight="bold" font-size="{label_size}" letter-spacing="{spacing}" fill="url(#goldText)">PRO</text>\n')
    return defs, body


def sparkle(cx, cy, r, fill="#ffffff"):
    k = r * 0.16
    d = (f"M{n(cx)} {n(cy - r)} C{n(cx + k)} {n(cy - k)} {n(cx + k)} {n(cy - k)} {n(cx + r)} {n(cy)} "
         f"C{n(cx + k)} {n(cy + k)} {n(cx + k)} {n(cy + k)} {n(cx)} {n(cy + r)} "
         f"C{n(cx - k)} {n(cy + k)} {n(cx - k)} {n(cy + k)} {n(cx - r)} {n(cy)} "
         f"C{n(cx - k)} {n(cy - k)} {n(cx - k)} {n(cy - k)} {n(cx)} {n(cy - r)} Z")
    return f'<path d="{d}" fill="{fill}"/>\n'


# Palettes for the little illustrated photos used across the menu and adverts.
DUSK = dict(sky0="#3a2f5c", sky1="#f08a6a", sun="#ffd58a", h1="#8a5a7e", h2="#5a3d66", h3="#2f2446")
DAY = dict(sky0="#5fa8e8", sky1="#cfe9f7", sun="#fff3c4", h1="#8fc7a0", h2="#4f9e78", h3="#2f6e5a")
TEAL = dict(sky0="#17384a", sky1="#3f8f94", sun="#e9f5d0", h1="#3c6f73", h2="#25515a", h3="#163640")
AMBER = dict(sky0="#f2b15e", sky1="#fde3b0", sun="#fff8e6", h1="#d98b4e", h2="#b5633c", h3="#7a3d2c")
ROSE = dict(sky0="#f6a6b8", sky1="#ffe1d6", sun="#ffffff", h1="#e07a98", h2="#b9587f", h3="#7e3a66")
MUTED = dict(sky0="#2b2c35", sky1="#262730", sun="#8f6a5e", h1="#3a3c4a", h2="#323441", h3="#2a2b36")
