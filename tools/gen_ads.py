#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the house adverts for the paid edition in assets/ads/: a 640x100 banner and a
720x1280 interstitial (its top-right corner is left plain for the close button that the
advert layer draws). Run: python3 tools/gen_ads.py"""
import random

from gen_svg import (ACCENT, DUSK, FONT, GOLD, GOLD_BG, ROSE, TEXT, TEXT_2, blur_filter, crown,
                     hill_path, landscape, linear, n, radial, rrect, shadow_filter, sparkle, svg,
                     write)

GOLD_TEXT = [(0, "#ffe08a"), (1, "#e9ad35")]


def app_mark(x, y, size):
    """The app's mark: a white ink drop on a coral tile, for the adverts."""
    s = size / 72
    return (f'<g transform="translate({n(x)} {n(y)}) scale({n(s)})">'
            f'<rect width="72" height="72" rx="18" fill="url(#markFill)"/>'
            f'<rect x="0.5" y="0.5" width="71" height="71" rx="17.5" fill="none" stroke="#ffffff" stroke-opacity="0.25"/>'
            f'<path d="M36 14 C42 25 51 33 51 42 A15 15 0 0 1 21 42 C21 33 30 25 36 14 Z" fill="#ffffff"/>'
            f'<ellipse cx="30" cy="41" rx="3" ry="5" fill="{ACCENT}" fill-opacity="0.35" transform="rotate(20 30 41)"/>'
            f"</g>\n")


MARK_DEFS = linear("markFill", [(0, "#ff9a6b"), (0.5, ACCENT), (1, "#d9457f")], x1=0, y1=0, x2=1, y2=1)


def banner():
    w, h = 640, 100
    defs = linear("bg", [(0, "#2f2818"), (1, "#1d1a13")], x1=0, y1=0, x2=1, y2=1)
    defs += radial("glow", [(0, GOLD, 0.28), (1, GOLD, 0)], cx=60, cy=50, r=220, user=True)
    defs += radial("glow2", [(0, ACCENT, 0.16), (1, ACCENT, 0)], cx=600, cy=100, r=200, user=True)
    defs += linear("gold", GOLD_TEXT)
    defs += linear("cta", [(0, "#ffd877"), (1, "#eaa935")])
    defs += linear("edge", [(0, GOLD, 0.7), (1, GOLD, 0.25)])
    defs += shadow_filter("lift", 3, 2, 0.5, around=1)
    defs += MARK_DEFS
    defs += f'<clipPath id="card"><rect width="{w}" height="{h}" rx="16"/></clipPath>\n'
    body = '<g clip-path="url(#card)">\n'
    body += f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
    body += f'<rect width="{w}" height="{h}" fill="url(#glow)"/>\n'
    body += f'<rect width="{w}" height="{h}" fill="url(#glow2)"/>\n'
    for x, y, r, op in ((430, 22, 6, 0.5), (448, 76, 4, 0.35), (96, 16, 4, 0.4)):
        body += f'<g fill-opacity="{op}">{sparkle(x, y, r, GOLD)}</g>'
    body += "</g>\n"
    body += rrect(1, 1, w - 2, h - 2, 15, 'fill="none" stroke="url(#edge)" stroke-width="2"')
    body += f'<g filter="url(#lift)">{app_mark(16, 14, 72)}</g>\n'
    # A small crown on the mark's corner.
    body += f'<circle cx="84" cy="20" r="15" fill="{GOLD_BG}" stroke="{GOLD}" stroke-width="2"/>\n'
    body += crown(72.5, 8.5, 23 / 48, GOLD, 5)
    body += (f'<text x="108" y="50" font-family="{FONT}" font-weight="bold" font-size="32" fill="{TEXT}">'
             f'Tinta <tspan fill="url(#gold)">Pro</tspan></text>\n')
    body += (f'<text x="108" y="80" font-family="{FONT}" font-size="21" fill="#cbbf9f">'
             f"Every look and frame, no adverts</text>\n")
    body += f'<g filter="url(#lift)">{rrect(478, 24, 146, 52, 26, "fill=" + chr(34) + "url(#cta)" + chr(34))}</g>\n'
    body += (f'<text x="551" y="58" font-family="{FONT}" font-weight="bold" font-size="23" fill="{GOLD_BG}" '
             f'text-anchor="middle">Get Pro</text>\n')
    return svg(w, h, body, defs)


def showcase_card(id_, cx, cy, angle, pal, extra_defs, overlay):
    """A print (white border, soft shadow) of a little landscape with an effect on top."""
    w, h = 230, 300
    d, scene = landscape(id_, 12, 12, w - 24, h - 64, pal, radius=4, sun=(0.66, 0.3, 0.1))
    body = (f'<g transform="translate({n(cx)} {n(cy)}) rotate({n(angle)}) translate({n(-w / 2)} {n(-h / 2)})" '
            f'filter="url(#print)">' + rrect(0, 0, w, h, 8, 'fill="#f7f5f0"') + scene + overlay + "</g>\n")
    return d + extra_defs, body


def interstitial():
    w, h = 720, 1280
    rnd = random.Random(2417)
    defs = linear("bg", [(0, "#1f1a12"), (0.45, "#16151a"), (1, "#141417")])
    defs += blur_filter("soft", 90, region=(0, 0, w, h))
    defs += blur_filter("halo", 18, region=(0, 0, w, h))
    defs += linear("gold", GOLD_TEXT)
    defs += linear("cta", [(0, "#ffd877"), (1, "#eaa935")])
    defs += shadow_filter("print", 10, 8, 0.55)
    defs += shadow_filter("lift", 6, 5, 0.5, region=(0, 0, w, h))
    defs += radial("emblem", [(0, "#3a311d"), (1, GOLD_BG)])
    defs += MARK_DEFS
    body = f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
    body += '<g filter="url(#soft)">'
    for cx, cy, rx, ry, colour, op in ((360, 250, 300, 200, GOLD, 0.22), (90, 640, 200, 260, ACCENT, 0.2),
                                       (660, 760, 200, 260, "#8a5cd6", 0.2), (360, 1180, 360, 160, GOLD, 0.12)):
        body += f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{colour}" fill-opacity="{op}"/>'
    body += "</g>\n"
    # Gold dust, kept out of the top-right corner where the close button sits.
    for _ in range(40):
        x, y = rnd.uniform(20, 700), rnd.uniform(40, 1240)
        if x > 540 and y < 180:
            continue
        body += f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(rnd.uniform(0.8, 2))}" fill="{GOLD}" fill-opacity="{n(rnd.uniform(0.15, 0.5))}"/>\n'

    # Emblem: the crown in a gold ring.
    body += f'<circle cx="360" cy="212" r="84" fill="{GOLD}" fill-opacity="0.35" filter="url(#halo)"/>\n'
    body += f'<circle cx="360" cy="212" r="70" fill="url(#emblem)" stroke="url(#gold)" stroke-width="4"/>\n'
    body += crown(360 - 42, 212 - 44, 84 / 48, GOLD, 3.6)
    body += (f'<text x="360" y="362" font-family="{FONT}" font-weight="bold" font-size="66" fill="{TEXT}" '
             f'text-anchor="middle">Tinta <tspan fill="url(#gold)">Pro</tspan></text>\n')
    body += (f'<text x="360" y="410" font-family="{FONT}" font-size="28" fill="{TEXT_2}" text-anchor="middle">'
             f"The whole studio, without adverts</text>\n")

    # Three prints fanned out: a pencil sketch, a sparkling night, a gold-toned look.
    paper = dict(sky0="#efe9dd", sky1="#e6dfd0", sun="#f7f3ea", h1="#e3dccd", h2="#dcd4c4", h3="#d3cab8")
    # The sketch: graphite hatching inside each hill, and the outlines drawn over it.
    sketch = ""
    for i, (level, amp, phase) in enumerate([(0.58, 0.10, 0.8), (0.70, 0.08, 1.6), (0.82, 0.07, 2.6)]):
        hill = hill_path(12, 12, 206, 236, level, amp, phase)
        defs += f'<clipPath id="hill{i}"><path d="{hill}"/></clipPath>\n'
        gap = (9, 6.5, 4.5)[i]
        sketch += f'<g clip-path="url(#hill{i})" stroke="#45454d" stroke-width="1.2" stroke-opacity="{0.3 + i * 0.12}" stroke-linecap="round">'
        for k in range(-20, 60):
            x = 12 + k * gap + rnd.uniform(-1, 1)
            sketch += f'<line x1="{n(x)}" y1="260" x2="{n(x + 110)}" y2="80"/>'
        sketch += "</g>"
        sketch += f'<path d="{hill.split(" L")[0]}" fill="none" stroke="#3c3c44" stroke-width="2" stroke-opacity="0.75"/>'
    sketch += '<circle cx="148" cy="83" r="20.6" fill="none" stroke="#3c3c44" stroke-width="2" stroke-opacity="0.8"/>'
    night = "".join(sparkle(x, y, r) for x, y, r in ((70, 60, 16), (150, 40, 9), (170, 120, 6), (50, 150, 5)))
    defs += linear("tone", [(0, ACCENT, 0.0), (1, "#7b3fd0", 0.42)], user=(0, 12, 0, 248))
    tone = '<rect x="12" y="12" width="206" height="236" rx="4" fill="url(#tone)"/>'
    for pal, (cx, cy, a), over, cid in ((paper, (196, 640, -11), sketch, "p1"),
                                       (ROSE, (524, 640, 11), tone, "p3"),
                                       (dict(DUSK, sky0="#1d1840", sky1="#6a3c80"), (360, 610, 0), night, "p2")):
        d, b = showcase_card(cid, cx, cy, a, pal, "", over)
        defs += d
        body += b

    features = ["No adverts, ever", "Every look, frame and effect", "Full-size saves"]
    for i, label in enumerate(features):
        y = 880 + i * 62
        body += f'<circle cx="176" cy="{y - 9}" r="18" fill="{GOLD}" fill-opacity="0.16" stroke="{GOLD}" stroke-width="2"/>\n'
        body += (f'<path d="M167 {y - 9} L173.5 {y - 2.5} L185 {y - 16}" fill="none" stroke="{GOLD}" stroke-width="3.5" '
                 f'stroke-linecap="round" stroke-linejoin="round"/>\n')
        body += f'<text x="212" y="{y}" font-family="{FONT}" font-size="28" fill="{TEXT}">{label}</text>\n'

    body += f'<g filter="url(#lift)">{rrect(100, 1064, 520, 100, 50, "fill=" + chr(34) + "url(#cta)" + chr(34))}</g>\n'
    body += (f'<text x="360" y="1126" font-family="{FONT}" font-weight="bold" font-size="36" fill="{GOLD_BG}" '
             f'text-anchor="middle">Get Tinta Pro</text>\n')
    body += (f'<text x="360" y="1214" font-family="{FONT}" font-size="22" fill="{TEXT_2}" text-anchor="middle">'
             f"Opens the store listing of the paid edition</text>\n")
    return svg(w, h, body, defs)


def main():
    write("ads/banner.svg", banner())
    write("ads/interstitial.svg", interstitial())
    print("ads: banner, interstitial")


if __name__ == "__main__":
    main()
