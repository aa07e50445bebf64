# SPDX-License-Identifier: GPL-3.0-or-later
"""The collage's 37 backgrounds: solid colours, gradients, patterns and textures, each a
function of (w, h) returning (defs, body) for an SVG of that size. tools/gen_collage.py writes
them out (patterns as SVG, textures as PNG, the others as rects of the scene)."""
import math

import gen_svg as g
from collage_layouts import BOARD, heart_d
from gen_svg import n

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


def pattern(ground, tile, body, spills=False):
    """A repeating tile of size `tile` (board units), drawn at the picture's scale; `spills`:
    the body reaches past the tile (the pattern cuts it there)."""
    def draw(w, h):
        k = w / BOARD
        t = tile * k
        d = (f'<pattern id="pt" width="{n(t)}" height="{n(t)}" patternUnits="userSpaceOnUse">'
             f'<g transform="scale({n(k)})">{body}</g></pattern>\n')
        return d, f'<rect width="{n(w)}" height="{n(h)}" fill="{ground}"/><rect width="{n(w)}" height="{n(h)}" fill="url(#pt)"/>\n'

    def tiled(w, h):
        """The same picture as copies of the tile (cut to the tile where the body spills).
        librsvg draws a <pattern> slowly wherever its tile does not come to whole device pixels
        (the pinstripes took 56 ms at 672 pixels, 0.4 ms at 1024); copies cost the same at any
        scale."""
        k = w / BOARD
        t = tile * k
        cols, rows = math.ceil(w / t), math.ceil(h / t)
        clip = ""
        d = ""
        if spills:
            d = f'<clipPath id="tc"><rect width="{n(t)}" height="{n(t)}"/></clipPath>\n'
            clip = ' clip-path="url(#tc)"'
        d += (f'<g id="tile"{clip}><g transform="scale({n(k)})">{body}</g></g>\n'
             '<g id="row">' + "".join(f'<use href="#tile" x="{n(c * t)}"/>' for c in range(cols)) + '</g>\n')
        return d, (f'<rect width="{n(w)}" height="{n(h)}" fill="{ground}"/>\n'
                   + "".join(f'<use href="#row" y="{n(r * t)}"/>' for r in range(rows)) + "\n")
    draw.tiled = tiled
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
    ("grid paper", pattern("#fbfbf8", 64, '<path d="M0 0.5 H64 M0.5 0 V64" stroke="#7aa7d8" stroke-opacity="0.55" stroke-width="2"/>',
                           spills=True)),
    ("confetti", pattern("#fffaf0", 256, confetti_body(), spills=True)),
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

# Patterns are shapes: SVG files, rasterised by the app at the size the board is drawn (about
# a millisecond at 1024). Textures are noise that librsvg takes 250-500 ms to draw at 1024:
# PNG files at the board's size, drawn at scale 1.
TEXTURE_NAMES = {name for name, _ in TEXTURES}
# The textures' noise is laid out on a square of this many units (which sets its grain), then
# rendered to BOARD pixels.
TEXTURE_UNITS = 512


def is_texture(name):
    return name in TEXTURE_NAMES


def background_file(i, name):
    """Background i's art under the collage's art folder."""
    return f"backgrounds/bg{i}.{'png' if is_texture(name) else 'svg'}"


def background_svg(draw, size, pixels=None):
    """The background drawn on a `size` square of units, `pixels` wide (default: `size`); a
    pattern as copies of its tile."""
    defs, body = getattr(draw, "tiled", draw)(size, size)
    text = g.svg(size, size, body, defs)
    if pixels and pixels != size:
        head = f'width="{n(size)}" height="{n(size)}"'
        assert head in text, "the SVG root's size is where g.svg puts it"
        text = text.replace(head, f'width="{n(pixels)}" height="{n(pixels)}"', 1)
    return text


def swatch_svg(draw, size=120):
    defs, body = draw(BOARD * 0.25, BOARD * 0.25)   # a quarter of the board, so patterns read
    k = size / (BOARD * 0.25)
    r = size / 2
    defs += f'<clipPath id="round"><circle cx="{n(r)}" cy="{n(r)}" r="{n(r - 5)}"/></clipPath>\n'
    out = (f'<circle cx="{n(r)}" cy="{n(r)}" r="{n(r - 1)}" fill="{g.FRAME}"/>\n'
           f'<g clip-path="url(#round)"><g transform="scale({n(k)})">{body}</g></g>\n'
           f'<circle cx="{n(r)}" cy="{n(r)}" r="{n(r - 4)}" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="2"/>\n')
    return g.svg(size, size, out, defs)
