#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the main menu's art in assets/art/menu/: the background, the wordmark, the six
screen tiles (each a small illustration of what its screen does, with its name) and the
pro badge. Run: python3 tools/gen_menu_art.py"""
import math
import random

from gen_icons import ICONS, STROKE
from gen_svg import (ACCENT, AMBER, BG_BOTTOM, BG_TOP, DAY, DUSK, FONT, PANEL, ROSE, TEAL, TEXT,
                     TEXT_2, blur_filter, gold_button, hill_path, landscape, linear, n, radial,
                     rrect, shadow_filter, sparkle, svg, tight_region, write)

TILE_W, TILE_H = 312, 220
WIN_X, WIN_Y, WIN_W, WIN_H = 10, 10, 292, 148  # the illustration's window inside a tile


# ---------------------------------------------------------------- background

def background():
    w, h = 720, 1280
    rnd = random.Random(1054)
    defs = linear("bg", [(0, BG_TOP), (1, BG_BOTTOM)])
    # A fine grain, drawn as a tile of faint specks, keeps the dark gradients from banding.
    grain = '<pattern id="grain" width="64" height="64" patternUnits="userSpaceOnUse">'
    for _ in range(700):
        x, y = rnd.randrange(64), rnd.randrange(64)
        light = rnd.random() < 0.5
        grain += (f'<rect x="{n(x)}" y="{n(y)}" width="1" height="1" fill="{"#ffffff" if light else "#000000"}" '
                  f'fill-opacity="{n(rnd.uniform(0.02, 0.045))}"/>')
    grain += "</pattern>\n"
    defs += grain

    body = f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
    # Soft colour blobs: the accent at the top left behind the wordmark, violet, teal and a
    # little amber lower down, all muted. Each blob and streak is an ellipse filled with a
    # radial gradient in its own bounding box, so it fades out with a near-Gaussian falloff
    # and needs no costly blur filter.
    blobs = [
        (110, 150, 260, 190, -20, ACCENT, 0.34),
        (640, 90, 200, 150, 10, "#e0569b", 0.20),
        (660, 560, 230, 300, 15, "#6c5ce7", 0.22),
        (60, 780, 220, 260, -10, "#1fa39a", 0.17),
        (520, 1090, 300, 170, 5, "#f0a04b", 0.13),
        (150, 1240, 260, 120, 0, "#6c5ce7", 0.12),
    ]
    for i, (cx, cy, rx, ry, rot, colour, op) in enumerate(blobs):
        r = rx * 1.6
        defs += radial(f"blob{i}", [(0, colour, op), (0.3, colour, op * 0.8), (0.6, colour, op * 0.35),
                                    (0.82, colour, op * 0.1), (1, colour, 0)], cx=0, cy=0, r=r, user=True)
        body += (f'<circle r="{n(r)}" transform="translate({cx} {cy}) rotate({rot}) scale(1 {n(ry / rx)})" '
                 f'fill="url(#blob{i})"/>\n')
    # Light streaks: long thin diagonal glows, like light through a lens.
    for i, (cx, cy, length, thick, colour, op) in enumerate([(470, 250, 1000, 40, ACCENT, 0.22),
                                                             (540, 330, 900, 18, "#ffffff", 0.10),
                                                             (230, 1010, 860, 26, "#ffffff", 0.08)]):
        r = length / 2
        defs += radial(f"streak{i}", [(0, colour, op), (0.45, colour, op * 0.5), (1, colour, 0)],
                       cx=0, cy=0, r=r, user=True)
        body += (f'<circle r="{n(r)}" transform="translate({cx} {cy}) rotate(-32) scale(1 {n(thick / length)})" '
                 f'fill="url(#streak{i})"/>\n')
    body += f'<rect width="{w}" height="{h}" fill="url(#grain)"/>\n'
    return svg(w, h, body, defs)


# ---------------------------------------------------------------- wordmark

def logo():
    """'Tinta' in rounded monoline letters; the i's dot is an ink drop in the accent."""
    w, h = 360, 120
    s = 1.2  # the letters are drawn on a 0..300 x 0..100 grid, then scaled
    ox = (w - 272 * s) / 2 - 8.5 * s
    oy = (h - 87.5 * s) / 2 - 16 * s
    letters = " ".join([
        "M16 28 H72 M44 28 V96",                                     # T
        "M100 58 V96",                                               # i
        "M126 58 V96 M126 78 C126 66 134 58 146 58 C158 58 166 66 166 78 V96",  # n
        "M192 38 V82 C192 90 196 96 204 96 H210 M180 58 H208",        # t
        "M273 58 V96 M273 77 A19 19 0 1 1 235 77 A19 19 0 1 1 273 77",  # a
    ])
    drop = "M100 12 C104 20 110 26 110 32.5 A10 10 0 0 1 90 32.5 C90 26 96 20 100 12 Z"
    defs = linear("ink", [(0, "#ffffff"), (1, "#e6e4ee")])
    defs += linear("dropFill", [(0, "#ff9a6b"), (0.55, ACCENT), (1, "#e8487a")])
    defs += shadow_filter("lift", 3, 3, 0.45, region=(0, 0, w, h))
    defs += blur_filter("glow", 7, region=(0, 0, w, h))
    body = f'<g transform="translate({n(ox)} {n(oy)}) scale({s})">\n'
    body += f'<path d="{drop}" fill="{ACCENT}" fill-opacity="0.7" filter="url(#glow)"/>\n'
    body += (f'<g filter="url(#lift)"><path d="{letters}" fill="none" stroke="url(#ink)" stroke-width="15" '
             f'stroke-linecap="round" stroke-linejoin="round"/>\n')
    body += f'<path d="{drop}" fill="url(#dropFill)"/>\n'
    body += '<ellipse cx="96.5" cy="30" rx="2.6" ry="4" fill="#ffffff" fill-opacity="0.55" transform="rotate(20 96.5 30)"/>\n'
    body += "</g></g>\n"
    return svg(w, h, body, defs)


# ---------------------------------------------------------------- tiles

def tile(icon, label, art_defs, art):
    """A menu card: the illustration in a rounded window, the screen's name and icon below."""
    defs = (f'<clipPath id="win"><rect x="{WIN_X}" y="{WIN_Y}" width="{WIN_W}" height="{WIN_H}" rx="12"/></clipPath>\n'
            + linear("card", [(0, "#262730"), (1, PANEL)])
            + linear("rim", [(0, "#ffffff", 0.10), (1, "#ffffff", 0.02)])
            + linear("shade", [(0, "#000000", 0), (1, "#000000", 0.18)])
            + art_defs)
    body = rrect(0, 0, TILE_W, TILE_H, 20, 'fill="url(#card)"')
    body += f'<g clip-path="url(#win)"><g transform="translate({WIN_X} {WIN_Y})">\n{art}</g>\n'
    body += rrect(WIN_X, WIN_Y + WIN_H - 40, WIN_W, 40, 0, 'fill="url(#shade)"')
    body += "</g>\n"
    body += rrect(WIN_X + 0.5, WIN_Y + 0.5, WIN_W - 1, WIN_H - 1, 11.5,
                  'fill="none" stroke="#ffffff" stroke-opacity="0.08" stroke-width="1"')
    body += rrect(0.5, 0.5, TILE_W - 1, TILE_H - 1, 19.5, 'fill="none" stroke="url(#rim)" stroke-width="1"')
    body += (f'<text x="22" y="198" font-family="{FONT}" font-weight="bold" font-size="26" '
             f'fill="{TEXT}">{label}</text>\n')
    body += f'<circle cx="278" cy="189" r="19" fill="#2e2f38"/>\n'
    body += (f'<g transform="translate(266 177) scale(0.5)"><g {STROKE.replace("#ffffff", TEXT_2)}>\n'
             f'{ICONS[icon]}</g></g>\n').replace('fill="#ffffff"', f'fill="{TEXT_2}"')
    return svg(TILE_W, TILE_H, body, defs)


GREY = dict(sky0="#666873", sky1="#b3b4bb", sun="#ececec", h1="#8d8f96", h2="#696b73", h3="#45474e")


def art_adjust():
    """A photo split into before (grey) and after (colour), with three sliders on glass."""
    hills = [(0.55, 0.10, 0.6), (0.70, 0.09, 1.9), (0.84, 0.06, 3.1)]
    d1, colour = landscape("after", 0, 0, WIN_W, WIN_H, DAY, sun=(0.68, 0.3, 0.075), hills=hills)
    d2, grey = landscape("before", 0, 0, WIN_W, WIN_H, GREY, sun=(0.68, 0.3, 0.075), hills=hills)
    defs = d1 + d2 + '<clipPath id="left"><rect x="0" y="0" width="118" height="148"/></clipPath>\n'
    defs += shadow_filter("knobShadow", 1.2, 1, 0.45, around=1)
    defs += shadow_filter("handleShadow", 2, 1.5, 0.4, around=1)
    art = colour
    art += f'<g clip-path="url(#left)">{grey}</g>\n'
    art += '<rect x="117" y="0" width="2.5" height="148" fill="#ffffff"/>\n'
    art += ('<g filter="url(#handleShadow)"><circle cx="118.25" cy="52" r="12" fill="#ffffff"/></g>\n'
            '<path d="M115 47.5 L110.5 52 L115 56.5 M121.5 47.5 L126 52 L121.5 56.5" fill="none" '
            'stroke="#22232a" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>\n')
    # Glass panel with three sliders.
    px, py, pw, ph = 150, 80, 130, 58
    art += rrect(px, py, pw, ph, 10, 'fill="#141417" fill-opacity="0.62" stroke="#ffffff" stroke-opacity="0.12"')
    for i, t in enumerate((0.72, 0.38, 0.56)):
        y = py + 15 + i * 14
        x0, x1 = px + 14, px + pw - 14
        k = x0 + (x1 - x0) * t
        art += f'<line x1="{n(x0)}" y1="{n(y)}" x2="{n(x1)}" y2="{n(y)}" stroke="#ffffff" stroke-opacity="0.25" stroke-width="3" stroke-linecap="round"/>\n'
        art += f'<line x1="{n(x0)}" y1="{n(y)}" x2="{n(k)}" y2="{n(y)}" stroke="{ACCENT}" stroke-width="3" stroke-linecap="round"/>\n'
        art += f'<g filter="url(#knobShadow)"><circle cx="{n(k)}" cy="{n(y)}" r="5" fill="#ffffff"/></g>\n'
    return defs, art


def art_color():
    """A fan of colour swatches pinned at the bottom."""
    defs = linear("night", [(0, "#2d2640"), (1, "#1b2130")], x1=0, y1=0, x2=1, y2=1)
    defs += radial("halo", [(0, "#ffffff", 0.16), (1, "#ffffff", 0)], cx=146, cy=120, r=130, user=True)
    defs += shadow_filter("chip", 3, 2, 0.45, region=tight_region((146 - 20, 128 - 112, 40, 126), 3, 2, (0, 0, WIN_W, WIN_H + 40)))
    art = f'<rect width="{WIN_W}" height="{WIN_H}" fill="url(#night)"/>\n'
    art += f'<rect width="{WIN_W}" height="{WIN_H}" fill="url(#halo)"/>\n'
    colours = [("#ff6b57", "#ff9d7a"), ("#ffa94d", "#ffcf87"), ("#f3dc5a", "#fbef9d"),
               ("#4fcf95", "#8be8bc"), ("#38aed0", "#7fd3ea"), ("#6a78ee", "#a3acf7"),
               ("#c263d8", "#dea0ec")]
    px, py = 146, 128
    for i, (base, light) in enumerate(colours):
        defs += linear(f"sw{i}", [(0, light), (0.8, base)], user=(0, py - 112, 0, py + 14))
        angle = -57 + i * 19
        art += (f'<g transform="rotate({n(angle)} {px} {py})" filter="url(#chip)">'
                f'<rect x="{px - 20}" y="{py - 112}" width="40" height="126" rx="9" fill="url(#sw{i})"/>'
                f'<rect x="{px - 20}" y="{py - 112}" width="40" height="126" rx="9" fill="none" '
                f'stroke="#ffffff" stroke-opacity="0.25"/>'
                f'<rect x="{px - 11}" y="{py - 100}" width="22" height="3" rx="1.5" fill="#ffffff" fill-opacity="0.6"/>'
                f"</g>\n")
    art += f'<circle cx="{px}" cy="{py}" r="7" fill="#f4f3f7" stroke="#6e7080" stroke-width="2"/>\n'
    art += f'<circle cx="{px}" cy="{py}" r="2" fill="#6e7080"/>\n'
    return defs, art


def art_effects():
    """Night scene with bokeh, sparkles and a streak of light."""
    rnd = random.Random(7)
    defs = linear("sky", [(0, "#171338"), (0.6, "#3a2a5e"), (1, "#7a3f67")])
    defs += blur_filter("bokeh", 1.6, region=(0, 0, WIN_W, WIN_H))
    defs += blur_filter("glowS", 4, region=(0, 0, WIN_W, WIN_H))
    defs += blur_filter("streakB", 2.5, region=tight_region((-20, 67, 340, 6), 2.5))
    defs += linear("beam", [(0, "#ffffff", 0), (0.5, "#ffe9c7", 0.75), (1, "#ffffff", 0)], user=(-20, 0, 320, 0))
    defs += radial("flare", [(0, "#ffffff", 0.9), (0.25, "#ffd58a", 0.5), (1, "#ffd58a", 0)])
    art = f'<rect width="{WIN_W}" height="{WIN_H}" fill="url(#sky)"/>\n'
    colours = ["#ff6b57", "#f5c451", "#9b7bff", "#4fd1c5", "#ff7ab6"]
    art += '<g filter="url(#bokeh)">\n'
    for _ in range(22):
        x, y = rnd.uniform(0, WIN_W), rnd.uniform(0, WIN_H * 0.85)
        r = rnd.uniform(5, 17)
        c = rnd.choice(colours)
        art += (f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r)}" fill="{c}" fill-opacity="{n(rnd.uniform(0.18, 0.42))}" '
                f'stroke="{c}" stroke-opacity="0.5" stroke-width="1"/>\n')
    art += "</g>\n"
    art += f'<path d="{hill_path(0, 0, WIN_W, WIN_H, 0.80, 0.07, 0.4)}" fill="#2a1d45"/>\n'
    art += f'<path d="{hill_path(0, 0, WIN_W, WIN_H, 0.9, 0.05, 2.2)}" fill="#160f2a"/>\n'
    # The streak of light and its flare.
    art += ('<g filter="url(#streakB)" transform="rotate(-22 150 70)">'
            '<rect x="-20" y="67" width="340" height="6" rx="3" fill="url(#beam)"/></g>\n')
    art += '<circle cx="150" cy="70" r="34" fill="url(#flare)"/>\n'
    # Sparkles with a warm glow underneath.
    stars = [(150, 70, 22), (232, 36, 13), (62, 44, 10), (252, 104, 7), (92, 100, 6), (200, 122, 5)]
    art += '<g filter="url(#glowS)" fill-opacity="0.9">' + "".join(
        sparkle(x, y, r * 1.15, "#ffd58a") for x, y, r in stars) + "</g>\n"
    art += "".join(sparkle(x, y, r) for x, y, r in stars)
    for _ in range(26):
        x, y = rnd.uniform(0, WIN_W), rnd.uniform(0, WIN_H * 0.7)
        art += f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(rnd.uniform(0.6, 1.4))}" fill="#ffffff" fill-opacity="{n(rnd.uniform(0.4, 0.9))}"/>\n'
    return defs, art


def art_magazine():
    """A magazine cover with a tinted portrait, on a page behind it."""
    defs = linear("wall", [(0, "#e0735f"), (1, "#6a4fb8")], x1=0, y1=0, x2=1, y2=1)
    defs += linear("coverSky", [(0, "#ffd3c2"), (1, "#f59aa9")], user=(0, 0, 0, 128))
    defs += linear("tint", [(0, "#ff6b57", 0.0), (1, "#7b3fd0", 0.45)], user=(0, 0, 0, 128))
    defs += shadow_filter("page", 4, 3, 0.45, region=tight_region((0, 0, 104, 128), 4, 3, (-20, -20, WIN_W + 40, WIN_H + 40)))
    defs += '<clipPath id="coverPhoto"><rect x="0" y="0" width="100" height="128" rx="4"/></clipPath>\n'
    art = f'<rect width="{WIN_W}" height="{WIN_H}" fill="url(#wall)"/>\n'
    art += f'<rect width="{WIN_W}" height="{WIN_H}" fill="#000000" fill-opacity="0.12"/>\n'
    # Back page: an open spread with text columns.
    art += '<g transform="translate(150 18) rotate(7)" filter="url(#page)">'
    art += rrect(0, 0, 104, 128, 4, 'fill="#f4f1ec"')
    art += rrect(10, 12, 84, 40, 3, 'fill="#8fc7c4"')
    art += '<path d="M10 52 L34 30 L50 44 L62 34 L94 52 Z" fill="#4f9e8f"/>'
    for i in range(6):
        art += rrect(10, 62 + i * 9, 84 if i % 3 != 2 else 56, 4, 2, 'fill="#c9c4bc"')
    art += "</g>\n"
    # Cover.
    art += '<g transform="translate(56 14) rotate(-5)" filter="url(#page)">'
    art += '<g clip-path="url(#coverPhoto)">'
    art += '<rect width="100" height="128" fill="url(#coverSky)"/>'
    art += '<circle cx="76" cy="34" r="14" fill="#fff1e0" fill-opacity="0.8"/>'
    # Portrait: head, hair and shoulders.
    art += '<path d="M22 128 C24 100 36 92 50 92 C64 92 76 100 78 128 Z" fill="#6b3459"/>'
    art += '<rect x="44" y="78" width="12" height="18" rx="5" fill="#d88f7e"/>'
    art += '<ellipse cx="50" cy="64" rx="15" ry="18" fill="#e7a58f"/>'
    art += '<path d="M34 66 C32 46 42 40 51 40 C62 40 70 48 67 66 C64 56 58 52 50 52 C42 52 37 58 34 66 Z" fill="#3b1f38"/>'
    art += '<rect width="100" height="128" fill="url(#tint)"/>'
    art += "</g>"
    art += (f'<text x="50" y="26" font-family="{FONT}" font-weight="bold" font-size="21" letter-spacing="2" '
            f'fill="#ffffff" text-anchor="middle">LOOK</text>')
    art += rrect(8, 100, 40, 4, 2, 'fill="#ffffff"')
    art += rrect(8, 108, 28, 4, 2, 'fill="#ffffff" fill-opacity="0.8"')
    art += rrect(8, 116, 34, 4, 2, 'fill="#ffffff" fill-opacity="0.8"')
    art += f'<circle cx="84" cy="104" r="11" fill="{ACCENT}"/>'
    art += '<path d="M79 104 H89 M84 99 V109" stroke="#ffffff" stroke-width="2.4" stroke-linecap="round"/>'
    art += "</g>\n"
    return defs, art


def jitter_line(rnd, x0, y0, x1, y1, amount):
    mx, my = (x0 + x1) / 2 + rnd.uniform(-amount, amount), (y0 + y1) / 2 + rnd.uniform(-amount, amount)
    return f"M{n(x0)} {n(y0)} Q{n(mx)} {n(my)} {n(x1)} {n(y1)}"


def art_artistic():
    """A pencil sketch of a landscape on paper, and the pencil that drew it."""
    rnd = random.Random(42)
    defs = linear("paper", [(0, "#f1ece2"), (1, "#e2d9c8")], x1=0, y1=0, x2=1, y2=1)
    across = (0, -7, 0, 7)  # across the pencil, in its own (rotated) space
    defs += linear("body", [(0, "#ffd36b"), (0.5, "#f2b33d"), (0.51, "#e49e26"), (1, "#c98419")], user=across)
    defs += linear("ferrule", [(0, "#e9eaee"), (0.5, "#b9bcc6"), (1, "#8d909b")], user=across)
    defs += linear("eraser", [(0, "#ff9fae"), (1, "#e0707f")], user=across)
    defs += linear("wood", [(0, "#f3d6b0"), (1, "#d9ad7c")], user=across)
    defs += blur_filter("pencilShadow", 3, region=tight_region((6, 9, 150, 14), 3, within=(0, 0, WIN_W, WIN_H)))
    hill1 = hill_path(0, 0, WIN_W, WIN_H, 0.62, 0.09, 0.7)
    hill2 = hill_path(0, 0, WIN_W, WIN_H, 0.80, 0.07, 2.3)
    defs += f'<clipPath id="h1"><path d="{hill1}"/></clipPath><clipPath id="h2"><path d="{hill2}"/></clipPath>\n'
    art = f'<rect width="{WIN_W}" height="{WIN_H}" fill="url(#paper)"/>\n'
    # Paper tooth: faint short fibres.
    for _ in range(90):
        x, y = rnd.uniform(0, WIN_W), rnd.uniform(0, WIN_H)
        a = rnd.uniform(0, math.pi)
        l = rnd.uniform(2, 5)
        art += (f'<line x1="{n(x)}" y1="{n(y)}" x2="{n(x + l * math.cos(a))}" y2="{n(y + l * math.sin(a))}" '
                f'stroke="#a89a82" stroke-opacity="0.18" stroke-width="0.8"/>\n')
    graphite = 'fill="none" stroke="#45454d" stroke-linecap="round"'
    # Hatching inside the hills: far hill light and sparse, near hill dense and crossed.
    for clip, spacing, op, cross in (("h1", 6, 0.35, False), ("h2", 4.5, 0.5, True)):
        art += f'<g clip-path="url(#{clip})" {graphite} stroke-width="1">\n'
        for i in range(-30, 80):
            x = i * spacing
            art += f'<path d="{jitter_line(rnd, x, 150, x + 90, 0, 3)}" stroke-opacity="{n(op * rnd.uniform(0.7, 1))}"/>\n'
            if cross and i % 2 == 0:
                art += f'<path d="{jitter_line(rnd, x + 90, 150, x, 0, 3)}" stroke-opacity="{n(op * 0.6)}"/>\n'
        art += "</g>\n"
    # Outlines drawn twice, a little apart, as a quick hand does.
    for d in (hill1, hill2):
        outline = d.split(" L")[0]
        art += f'<path d="{outline}" {graphite} stroke-width="1.6" stroke-opacity="0.8"/>\n'
        art += f'<path d="{outline}" {graphite} stroke-width="0.9" stroke-opacity="0.5" transform="translate(1.5 -1.2)"/>\n'
    # The sun, a sketched circle with rays.
    sx, sy = 70, 42
    art += f'<circle cx="{sx}" cy="{sy}" r="15" {graphite} stroke-width="1.5" stroke-opacity="0.8"/>\n'
    art += f'<circle cx="{sx + 1.2}" cy="{sy - 0.8}" r="14" {graphite} stroke-width="0.9" stroke-opacity="0.5"/>\n'
    for k in range(10):
        a = k * math.pi / 5 + 0.2
        art += (f'<line x1="{n(sx + 20 * math.cos(a))}" y1="{n(sy + 20 * math.sin(a))}" '
                f'x2="{n(sx + 27 * math.cos(a))}" y2="{n(sy + 27 * math.sin(a))}" {graphite} '
                f'stroke-width="1.3" stroke-opacity="0.7"/>\n')
    # Two birds.
    for bx, by, s in ((128, 30, 1.0), (146, 40, 0.75)):
        art += (f'<path d="M{n(bx - 8 * s)} {n(by)} Q{n(bx - 4 * s)} {n(by - 5 * s)} {n(bx)} {n(by)} '
                f'Q{n(bx + 4 * s)} {n(by - 5 * s)} {n(bx + 8 * s)} {n(by)}" {graphite} stroke-width="1.4"/>\n')
    # The pencil, lying across the lower right, tip on the last stroke.
    art += ('<g transform="translate(138 122) rotate(-28)">'
            '<rect x="6" y="9" width="150" height="14" rx="7" fill="#000000" fill-opacity="0.35" filter="url(#pencilShadow)"/>'
            '<path d="M0 0 L22 -7 L22 7 Z" fill="url(#wood)"/>'
            '<path d="M0 0 L7 -2.3 L7 2.3 Z" fill="#2f2f35"/>'
            '<rect x="22" y="-7" width="104" height="14" fill="url(#body)"/>'
            '<rect x="22" y="-2.5" width="104" height="1" fill="#ffffff" fill-opacity="0.35"/>'
            '<rect x="126" y="-7" width="16" height="14" fill="url(#ferrule)"/>'
            '<rect x="130" y="-7" width="1.2" height="14" fill="#7d808a"/>'
            '<rect x="136" y="-7" width="1.2" height="14" fill="#7d808a"/>'
            '<path d="M142 -7 H150 A6 7 0 0 1 150 7 H142 Z" fill="url(#eraser)"/>'
            "</g>\n")
    return defs, art


def art_frames():
    """A collage board of three photos and a pinned instant print."""
    defs = linear("desk", [(0, "#2f3040"), (1, "#23242e")])
    defs += '<pattern id="dots" width="12" height="12" patternUnits="userSpaceOnUse"><circle cx="6" cy="6" r="1.2" fill="#ffffff" fill-opacity="0.07"/></pattern>\n'
    defs += shadow_filter("print", 4, 3, 0.5, region=tight_region((0, 0, 172, 116), 4, 3, (-30, -30, WIN_W + 60, WIN_H + 60)))
    cells = [("c1", 8, 8, 74, 100, DUSK, (0.6, 0.3, 0.12)),
             ("c2", 88, 8, 76, 47, TEAL, (0.3, 0.35, 0.12)),
             ("c3", 88, 61, 76, 47, AMBER, (0.75, 0.35, 0.1))]
    board = ""
    for cid, x, y, w, h, pal, sun in cells:
        d, b = landscape(cid, x, y, w, h, pal, radius=3, sun=sun)
        defs += d
        board += b
    d, pol = landscape("pol", 7, 7, 70, 66, ROSE, radius=2, sun=(0.3, 0.3, 0.12))
    defs += d
    art = f'<rect width="{WIN_W}" height="{WIN_H}" fill="url(#desk)"/>\n'
    art += f'<rect width="{WIN_W}" height="{WIN_H}" fill="url(#dots)"/>\n'
    art += ('<g transform="translate(38 22) rotate(-4)" filter="url(#print)">'
            + rrect(0, 0, 172, 116, 5, 'fill="#f4f3f7"') + board + "</g>\n")
    art += ('<g transform="translate(196 26) rotate(9)" filter="url(#print)">'
            + rrect(0, 0, 84, 98, 3, 'fill="#fbfaf7"') + pol
            + rrect(14, 82, 40, 3, 1.5, 'fill="#c4c5ce"') + "</g>\n")
    # Washi tape holding the print.
    art += ('<rect x="-22" y="-7" width="44" height="14" transform="translate(240 24) rotate(-14)" '
            f'fill="{ACCENT}" fill-opacity="0.75"/>\n')
    return defs, art


TILES = [
    ("adjust", "adjust", "Manual Adjust", art_adjust),
    ("color", "color", "Colour Effects", art_color),
    ("effects", "effects", "Special Effects", art_effects),
    ("magazine", "magazine", "Magazine", art_magazine),
    ("artistic", "artistic", "Artistic", art_artistic),
    ("frames", "frames", "Frames", art_frames),
]


def pro_badge():
    defs, body = gold_button(312, 96, 38, 46, 5)
    # A slanted sheen and two glints make the badge read as the menu's treat.
    defs += '<clipPath id="badge"><rect x="1" y="1" width="310" height="94" rx="20"/></clipPath>\n'
    defs += linear("gleam", [(0, "#ffffff", 0), (0.5, "#fff3c9", 0.16), (1, "#ffffff", 0)], user=(-40, 0, 30, 0))
    body += ('<g clip-path="url(#badge)"><rect x="-40" y="-20" width="70" height="140" '
             'transform="skewX(-24) translate(250 0)" fill="url(#gleam)"/></g>\n')
    body += sparkle(270, 26, 8, "#ffe08a") + sparkle(286, 44, 4.5, "#ffe08a")
    body += f'<g fill-opacity="0.7">{sparkle(40, 70, 4, "#ffe08a")}</g>\n'
    return svg(312, 96, body, defs)


def main():
    write("art/menu/background.svg", background())
    write("art/menu/logo.svg", logo())
    write("art/menu/pro-badge.svg", pro_badge())
    for name, icon, label, draw in TILES:
        defs, art = draw()
        write(f"art/menu/tile-{name}.svg", tile(icon, label, defs, art))
    print(f"menu: background, logo, pro badge, {len(TILES)} tiles")


if __name__ == "__main__":
    main()
