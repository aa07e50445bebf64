#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the line icons in assets/art/icons/: 48-unit grid, 4-unit white strokes,
round caps and joins, no fills except small dots. Run: python3 tools/gen_icons.py"""
from gen_svg import arc_path, arrow_head, n, svg, write

STROKE = ('fill="none" stroke="#ffffff" stroke-width="4" '
          'stroke-linecap="round" stroke-linejoin="round"')


def path(d):
    return f'<path d="{d}"/>\n'


def dot(x, y, r=3):
    return f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r)}" fill="#ffffff" stroke="none"/>\n'


def circle(x, y, r):
    return f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r)}"/>\n'


def rect(x, y, w, h, r):
    return f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}" rx="{n(r)}"/>\n'


def icon(body):
    return svg(48, 48, f"<g {STROKE}>\n{body}</g>\n")


def mountains(x0, x1, base):
    # Two peaks over a baseline, as in a photo thumbnail.
    return path(f"M{n(x0)} {n(base)} L{n(x0 + 11)} {n(base - 12)} L{n(x0 + 19)} {n(base - 4)} "
                f"L{n(x0 + 24)} {n(base - 9)} L{n(x1)} {n(base + 1)}")


ICONS = {
    "back": path("M38 24 H11") + path("M22 13 L11 24 L22 35"),
    "close": path("M14 14 L34 34") + path("M34 14 L14 34"),
    "check": path("M10 25 L20 35 L38 14"),
    "save": path("M24 7 V29") + path("M15 20 L24 29 L33 20") + path("M8 30 V35 A5 5 0 0 0 13 40 H35 A5 5 0 0 0 40 35 V30"),
    "image": rect(6, 9, 36, 30, 5) + path("M7 35 L18 23 L27 31 L32 26 L41 34") + dot(31, 18, 3.2),
    "gallery": (path("M13 7 H36 A5 5 0 0 1 41 12 V32")
                + rect(7, 14, 28, 27, 5)
                + path("M8 37 L16 28 L23 34 L27 30 L34 36")
                + dot(26.5, 21.5, 2.8)),
    # One arc turning back on itself: undo the one control.
    "reset": (path(arc_path(24, 25, 14, -60, 210)) + path(arrow_head(24, 25, 14, -60, False, 6))),
    # Two arcs chasing each other: everything back to the start.
    "reset-all": (path(arc_path(24, 24, 15, 20, 160)) + path(arrow_head(24, 24, 15, 160, True, 6))
                  + path(arc_path(24, 24, 15, 200, 340)) + path(arrow_head(24, 24, 15, 340, True, 6))
                  + dot(24, 24, 3)),
    "rotate-cw": (path(arc_path(24, 26, 15, -95, 60)) + path(arrow_head(24, 26, 15, 60, True, 6))
                  + rect(17, 22, 14, 14, 3)),
    "rotate-ccw": (path(arc_path(24, 26, 15, 95, -60)) + path(arrow_head(24, 26, 15, -60, False, 6))
                   + rect(17, 22, 14, 14, 3)),
    "pro": path("M9 35 L6 15 L17 23 L24 9 L31 23 L42 15 L39 35 Z") + path("M11 41 H37"),
    "exit": (path("M21 8 H13 A5 5 0 0 0 8 13 V35 A5 5 0 0 0 13 40 H21")
             + path("M20 24 H40") + path("M32 16 L40 24 L32 32")),
    "adjust": (path("M8 13 H26") + path("M34 13 H40") + circle(30, 13, 4)
               + path("M8 24 H12") + path("M20 24 H40") + circle(16, 24, 4)
               + path("M8 35 H22") + path("M30 35 H40") + circle(26, 35, 4)),
    "color": circle(24, 17, 10) + circle(17, 30, 10) + circle(31, 30, 10),
    "effects": (path("M20 8 C21.5 18 24 21 34 22.5 C24 24 21.5 27 20 37 C18.5 27 16 24 6 22.5 C16 21 18.5 18 20 8 Z")
                + path("M37 6 V16") + path("M32 11 H42")
                + dot(37.5, 37.5, 3)),
    "magazine": (rect(9, 6, 30, 36, 4) + path("M16 14 H32") + rect(16, 20, 16, 10, 2)
                 + path("M16 36 H26")),
    "artistic": (path("M31 9 L39 17 L17 39 L7 41 L9 31 Z") + path("M26 14 L34 22")
                 + path("M12 33 L15 36")),
    "frames": rect(6, 6, 36, 36, 5) + path("M22 6 V42") + path("M22 25 H42"),
}


def main():
    for name, body in ICONS.items():
        write(f"art/icons/{name}.svg", icon(body))
    print(f"{len(ICONS)} icons")


if __name__ == "__main__":
    main()
