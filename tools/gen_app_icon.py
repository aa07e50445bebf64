#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the app's icon: assets/art/icons/app.tinta.Tinta.svg (the window shows it; the install
puts it in the icon theme too), and renders it to packaging/icons/app.tinta.Tinta-256.png with rsvg-convert (librsvg2-bin) when that is installed.
Both are committed, so the build needs no generator.

The icon is the logo's coral ink drop on the charcoal tile of the app, with a small photo of a
landscape showing through the drop: ink on a photo. Run: python3 tools/gen_app_icon.py"""
import shutil
import subprocess

from gen_svg import ACCENT, BG_BOTTOM, BG_TOP, linear, n, rrect, shadow_filter, svg
from scene_kit import out, shown, write_text

SIZE = 256
APP_ID = "app.tinta.Tinta"

# The drop: a point at the top, a round belly below, as in the logo (scaled to the tile).
CX, TOP, BELLY_Y, R = 128, 34, 150, 74


def drop_path():
    # Two curves from the point to the sides of the belly, then the belly's lower half circle.
    left, right = CX - R, CX + R
    return (f"M{n(CX)} {n(TOP)} "
            f"C{n(CX + 14)} {n(TOP + 40)} {n(right)} {n(BELLY_Y - 60)} {n(right)} {n(BELLY_Y)} "
            f"A{n(R)} {n(R)} 0 0 1 {n(left)} {n(BELLY_Y)} "
            f"C{n(left)} {n(BELLY_Y - 60)} {n(CX - 14)} {n(TOP + 40)} {n(CX)} {n(TOP)} Z")


def icon():
    defs = (linear("tile", [(0, BG_TOP), (1, BG_BOTTOM)])
            + linear("ink", [(0, "#ff9a6b"), (0.55, ACCENT), (1, "#e8487a")])
            + linear("sky", [(0, "#ffe3bd", 0), (1, "#ffe3bd", 0.8)], user=(0, 90, 0, 190))
            + shadow_filter("lift", 6, 6, 0.45, region=(0, 0, SIZE, SIZE))
            + f'<clipPath id="inDrop"><path d="{drop_path()}"/></clipPath>\n')
    body = rrect(8, 8, SIZE - 16, SIZE - 16, 56, 'fill="url(#tile)"')
    body += rrect(8.5, 8.5, SIZE - 17, SIZE - 17, 55.5, 'fill="none" stroke="#33343d" stroke-width="1"')
    body += '<g filter="url(#lift)">\n'
    body += f'<path d="{drop_path()}" fill="url(#ink)"/>\n'
    # The landscape inside the drop: a low sun, two hills, all in light tints of the ink.
    body += '<g clip-path="url(#inDrop)">\n'
    body += f'<rect x="{n(CX - R)}" y="90" width="{n(2 * R)}" height="110" fill="url(#sky)" opacity="0.35"/>\n'
    body += '<circle cx="154" cy="132" r="15" fill="#fff4e0" opacity="0.9"/>\n'
    body += ('<path d="M40 206 L96 148 L126 176 L150 156 L216 214 Z" fill="#ffffff" opacity="0.28"/>\n'
             '<path d="M40 226 L104 176 L140 200 L168 182 L216 226 Z" fill="#ffffff" opacity="0.22"/>\n')
    body += "</g>\n"
    # The highlight the logo's drop has.
    body += '<ellipse cx="98" cy="118" rx="10" ry="19" fill="#ffffff" fill-opacity="0.5" transform="rotate(22 98 118)"/>\n'
    body += "</g>\n"
    return svg(SIZE, SIZE, body, defs)


def main():
    svg_path = write_text(f"assets/art/icons/{APP_ID}.svg", icon())
    png_path = out(f"packaging/icons/{APP_ID}-256.png")
    if shutil.which("rsvg-convert"):
        subprocess.run(["rsvg-convert", "-w", "256", "-h", "256", "-o", str(png_path), str(svg_path)], check=True)
        print(f"{shown(svg_path)}, {shown(png_path)}")
    else:
        print(f"{shown(svg_path)} (no rsvg-convert: the PNG was not rendered)")


if __name__ == "__main__":
    main()
