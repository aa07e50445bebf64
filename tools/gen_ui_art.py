#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the shared screen pieces in assets/art/ui/. Run: python3 tools/gen_ui_art.py"""
from gen_svg import (ACCENT, BG_BOTTOM, BG_TOP, MUTED, PANEL, SUCCESS, arc_path, gold_button,
                     landscape, linear, n, polar, radial, rrect, shadow_filter, svg, write)


def screen_background():
    w, h = 720, 1280
    defs = linear("bg", [(0, BG_TOP), (1, BG_BOTTOM)])
    defs += radial("warm", [(0, ACCENT, 0.07), (1, ACCENT, 0)], cx=360, cy=-80, r=620, user=True)
    defs += radial("cool", [(0, "#6c63c9", 0.06), (1, "#6c63c9", 0)], cx=720, cy=1180, r=560, user=True)
    body = f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
    body += f'<rect width="{w}" height="{h}" fill="url(#warm)"/>\n'
    body += f'<rect width="{w}" height="{h}" fill="url(#cool)"/>\n'
    return svg(w, h, body, defs)


def topbar():
    w, h = 720, 112
    defs = linear("bar", [(0, "#1e1f25", 0.96), (1, "#1a1b20", 0.96)])
    defs += linear("rule", [(0, "#ffffff", 0), (0.5, "#ffffff", 0.10), (1, "#ffffff", 0)],
                   x1=0, y1=0, x2=1, y2=0)
    body = f'<rect width="{w}" height="{h}" fill="url(#bar)"/>\n'
    body += f'<rect y="{h - 2}" width="{w}" height="2" fill="url(#rule)"/>\n'
    return svg(w, h, body, defs)


def slider_track():
    # The knob (40 wide) travels 0..850, so its centre runs 20..870: the groove spans exactly that.
    w, h = 890, 56
    x0, x1, cy = 20, 870, 28
    defs = linear("groove", [(0, "#24252c"), (1, "#33343d")])
    defs += linear("lit", [(0, "#ffffff", 0.0), (0.5, "#ffffff", 0.05), (1, "#ffffff", 0.0)],
                   x1=0, y1=0, x2=1, y2=0)
    body = rrect(x0 - 1, cy - 7, x1 - x0 + 2, 14, 7, 'fill="#000000" fill-opacity="0.35"')
    body += rrect(x0, cy - 6, x1 - x0, 12, 6, 'fill="url(#groove)"')
    body += rrect(x0 + 4, cy - 5, x1 - x0 - 8, 2, 1, 'fill="#000000" fill-opacity="0.25"')
    body += rrect(x0 + 6, cy + 3, x1 - x0 - 12, 2, 1, 'fill="url(#lit)"')
    # Ticks: ends and centre long, quarters medium, tenths short; all outside the groove.
    for i in range(21):
        x = x0 + (x1 - x0) * i / 20
        if i in (0, 10, 20):
            length, op, width = 9, 0.6, 3
        elif i in (5, 15):
            length, op, width = 6, 0.4, 3
        else:
            length, op, width = 4, 0.22, 2.5
        for y_edge, sign in ((cy - 10, -1), (cy + 10, 1)):
            y2 = y_edge + sign * length
            body += (f'<line x1="{n(x)}" y1="{n(y_edge)}" x2="{n(x)}" y2="{n(y2)}" stroke="#ffffff" '
                     f'stroke-opacity="{n(op)}" stroke-width="{width}" stroke-linecap="round"/>\n')
    # The zero point: a small accent dot in the groove.
    body += f'<circle cx="{n((x0 + x1) / 2)}" cy="{cy}" r="3" fill="{ACCENT}"/>\n'
    return svg(w, h, body, defs)


def slider_knob():
    w, h = 40, 56
    cx, cy = 20, 28
    defs = shadow_filter("shadow", 2.2, 2.5, 0.55, region=(0, 0, w, h))
    defs += linear("face", [(0, "#ffffff"), (1, "#dcdce3")])
    # A near-invisible pad over the whole box so a finger anywhere on the knob holds it.
    body = rrect(0, 0, w, h, 20, 'fill="#000000" fill-opacity="0.07"')
    body += (f'<g filter="url(#shadow)"><circle cx="{cx}" cy="{cy}" r="15" fill="url(#face)" '
             f'stroke="{ACCENT}" stroke-width="4"/></g>\n')
    body += f'<circle cx="{cx}" cy="{cy}" r="4" fill="{ACCENT}"/>\n'
    return svg(w, h, body, defs)


def spinner():
    # One round-capped accent arc whose tail fades out, through a luminance mask of stepped
    # grey segments (opaque in the mask, so no seams where they meet).
    w = h = 64
    c, r, sweep, steps = 32, 25, 290, 40
    mask = '<mask id="fade" maskUnits="userSpaceOnUse" x="0" y="0" width="64" height="64">\n'
    for i in range(steps):
        a0 = sweep * i / steps
        a1 = sweep * (i + 1) / steps + 1.5
        g = int(255 * ((i + 1) / steps) ** 1.3)
        mask += (f'<path d="{arc_path(c, c, r, a0, min(a1, sweep))}" fill="none" stroke="rgb({g},{g},{g})" '
                 f'stroke-width="12" stroke-linecap="butt"/>\n')
    hx, hy = polar(c, c, r, sweep)
    mask += f'<circle cx="{n(hx)}" cy="{n(hy)}" r="6" fill="#ffffff"/>\n'
    mask += "</mask>\n"
    body = f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="#ffffff" stroke-opacity="0.10" stroke-width="6"/>\n'
    body += (f'<path d="{arc_path(c, c, r, 0, sweep)}" fill="none" stroke="{ACCENT}" stroke-width="6" '
             f'stroke-linecap="round" mask="url(#fade)"/>\n')
    return svg(w, h, body, mask)


def saved_badge():
    w = h = 96
    defs = radial("glow", [(0.55, SUCCESS, 0.45), (1, SUCCESS, 0)])
    defs += linear("disc", [(0, "#5ee3a6"), (1, "#2cb87a")])
    defs += shadow_filter("lift", 2, 2, 0.35, region=(0, 0, 96, 96))
    body = f'<circle cx="48" cy="48" r="47" fill="url(#glow)"/>\n'
    body += f'<g filter="url(#lift)"><circle cx="48" cy="47" r="36" fill="url(#disc)"/></g>\n'
    body += '<circle cx="48" cy="47" r="34.5" fill="none" stroke="#ffffff" stroke-opacity="0.25" stroke-width="2"/>\n'
    body += ('<path d="M31 48 L43 59 L65 36" fill="none" stroke="#ffffff" stroke-width="8" '
             'stroke-linecap="round" stroke-linejoin="round"/>\n')
    return svg(w, h, body, defs)


def pro_button():
    defs, body = gold_button(200, 72, 30, 36, 3)
    return svg(200, 72, body, defs)


def placeholder():
    w, h = 400, 300
    defs, scene = landscape("ph", 0, 0, w, h, MUTED, sun=(0.7, 0.3, 0.07),
                            hills=[(0.62, 0.07, 0.9), (0.74, 0.06, 2.1), (0.86, 0.05, 3.3)])
    body = f'<rect width="{w}" height="{h}" fill="{PANEL}"/>\n' + scene
    return svg(w, h, body, defs)


def photo_frame():
    # A soft rim for photo holders: 2-unit frame, corner 12, faint inner light; the middle is empty.
    w = h = 480
    defs = linear("rim", [(0, "#4a4b56"), (1, "#2c2d35")])
    body = rrect(1, 1, w - 2, h - 2, 12, 'fill="none" stroke="url(#rim)" stroke-width="2"')
    body += rrect(4, 4, w - 8, h - 8, 9, 'fill="none" stroke="#ffffff" stroke-opacity="0.04" stroke-width="2"')
    return svg(w, h, body, defs)


def main():
    files = {
        "screen-background": screen_background(),
        "topbar": topbar(),
        "slider-track": slider_track(),
        "slider-knob": slider_knob(),
        "spinner": spinner(),
        "saved-badge": saved_badge(),
        "pro-button": pro_button(),
        "placeholder": placeholder(),
        "photo-frame": photo_frame(),
    }
    for name, text in files.items():
        write(f"art/ui/{name}.svg", text)
    print(f"{len(files)} ui pieces")


if __name__ == "__main__":
    main()
