#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the colour-effects screen's data from the tables below:

  assets/presets/color_effects.json  the 74 presets (A1..K4, L1..L30), each a name and an
                                     ordered list of colour-matrix and blur filters
  assets/scenes/color_effects.json   the screen's scene, with the strip of 74 thumbnails

Run: python3 tools/gen_color_effects.py   (Python 3 standard library only)

A preset is written as readable grading steps; each matrix filter is the product of its
steps, in order, so the same table always gives the same numbers. Matrices work on
unpremultiplied colour in 0..255 units: rows R, G, B, A of (r, g, b, a, offset).
"""
import math

from scene_kit import FRAME, PANEL, TEXT, TEXT_2, picture, rect, text, write_json

# Luma weights for grey (gamma-encoded values, so the eye's weights of video rather than light).
LUMA = (0.299, 0.587, 0.114)

# ---------------------------------------------------------------------------------------------
# Colour steps. Each returns a 3x4 affine map [[r, g, b, offset] for R, G, B]; alpha is kept.


def identity():
    return [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0]]


def then(first, second):
    """The map that applies `first`, then `second`."""
    out = []
    for row in second:
        r = [sum(row[k] * first[k][j] for k in range(3)) for j in range(3)]
        r.append(sum(row[k] * first[k][3] for k in range(3)) + row[3])
        out.append(r)
    return out


def diag(r, g, b, offsets=(0.0, 0.0, 0.0)):
    return [[r, 0.0, 0.0, offsets[0]], [0.0, g, 0.0, offsets[1]], [0.0, 0.0, b, offsets[2]]]


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def step_exposure(stops):
    k = 2.0 ** stops
    return diag(k, k, k)


def step_brightness(amount):
    """Adds `amount` x 255 to every channel."""
    o = amount * 255.0
    return diag(1, 1, 1, (o, o, o))


def step_temperature(t):
    """-1 cold blue ... +1 warm amber; mostly red against blue, a touch of green for warmth."""
    return diag(1 + 0.14 * t, 1 + 0.03 * t, 1 - 0.16 * t)


def step_tint(t):
    """-1 green ... +1 magenta."""
    return diag(1 + 0.05 * t, 1 - 0.12 * t, 1 + 0.05 * t)


def step_saturation(s):
    """-1 grey ... 0 unchanged ... +1 twice as colourful; grey levels keep their brightness."""
    k = 1 + s
    w = LUMA
    return [[(1 - k) * w[0] + (k if i == j else 0.0) for j in range(3)] + [0.0] for i in range(3)]


def step_contrast(c, pivot=128.0):
    k = 1 + c
    o = pivot * (1 - k)
    return diag(k, k, k, (o, o, o))


def step_levels(black, white):
    """Output levels: 0 becomes `black` and 255 becomes `white` (numbers or (r, g, b))."""
    if not isinstance(black, (tuple, list)):
        black = (black,) * 3
    if not isinstance(white, (tuple, list)):
        white = (white,) * 3
    return diag(*[(white[i] - black[i]) / 255.0 for i in range(3)], offsets=black)


def step_fade(f):
    """A matte film fade: blacks lift to f x 70, whites settle to 255 - f x 20."""
    return step_levels(f * 70.0, 255.0 - f * 20.0)


def step_gain(r, g, b):
    return diag(r, g, b)


def step_offset(r, g, b):
    return diag(1, 1, 1, (r, g, b))


def step_mono(weights=LUMA):
    s = sum(weights)
    w = [x / s for x in weights]
    return [list(w) + [0.0] for _ in range(3)]


def step_tone(shadow, highlight, amount=1.0):
    """Grey from the luma, then black -> `shadow` and white -> `highlight`, mixed with the
    colour already there by `amount` (1: a full two-colour tone)."""
    s, h = hex_rgb(shadow), hex_rgb(highlight)
    toned = [[(h[i] - s[i]) / 255.0 * LUMA[j] for j in range(3)] + [float(s[i])] for i in range(3)]
    return mix_with_identity(toned, amount)


def mix_with_identity(m, amount):
    ident = identity()
    return [[ident[i][j] * (1 - amount) + m[i][j] * amount for j in range(4)] for i in range(3)]


def step_hue(degrees):
    """Turns hues around the grey axis, keeping brightness (the usual rotation with video
    luminance weights)."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    lr, lg, lb = 0.213, 0.715, 0.072
    m = [
        [lr + c * (1 - lr) - s * lr, lg - c * lg - s * lg, lb - c * lb + s * (1 - lb)],
        [lr - c * lr + s * 0.143, lg + c * (1 - lg) + s * 0.140, lb - c * lb - s * 0.283],
        [lr - c * lr - s * (1 - lr), lg - c * lg + s * lg, lb + c * (1 - lb) + s * lb],
    ]
    return [row + [0.0] for row in m]


def step_mix(*rows):
    """Channel mixer: each output channel as a sum of the input channels."""
    return [list(r) + [0.0] for r in rows]


def step_split(shadow, highlight):
    """A linear split tone: shadows pushed towards `shadow` (added at black, fading to none at
    white) and highlights scaled towards `highlight` (a gain, none at black)."""
    s, h = hex_rgb(shadow), hex_rgb(highlight)
    # Shadow colour as a lift relative to its own grey, highlight as per-channel gains around 1.
    sg = sum(s) / 3.0
    hg = sum(h) / 3.0
    lift = [(s[i] - sg) * 0.35 for i in range(3)]
    gain = [h[i] / hg for i in range(3)]
    return [[(gain[i] - lift[i] / 255.0 if i == j else 0.0) for j in range(3)] + [lift[i]] for i in range(3)]


STEPS = {
    "exposure": step_exposure,
    "brightness": step_brightness,
    "temperature": step_temperature,
    "tint": step_tint,
    "saturation": step_saturation,
    "contrast": step_contrast,
    "levels": step_levels,
    "fade": step_fade,
    "gain": step_gain,
    "offset": step_offset,
    "mono": step_mono,
    "tone": step_tone,
    "hue": step_hue,
    "mix": step_mix,
    "split": step_split,
}


def compile_steps(steps):
    m = identity()
    for step in steps:
        name, args = step[0], step[1:]
        m = then(m, STEPS[name](*args))
    return m


def matrix_filter(steps):
    m = compile_steps(steps)
    numbers = []
    for row in m:
        numbers += [row[0], row[1], row[2], 0.0, row[3]]
    numbers += [0.0, 0.0, 0.0, 1.0, 0.0]
    return {"type": "colorMatrix", "matrix": [round(v, 5) + 0.0 for v in numbers]}


def blur_filter(width, quality=1):
    return {"type": "blur", "x": width, "y": width, "quality": quality}


# ---------------------------------------------------------------------------------------------
# The presets, by family. Each entry: id, name, filters; a filter is a list of steps (one
# colour matrix) or ("blur", width, quality). Families A..K have four presets each; L holds
# thirty more in five groups of six.

M = list  # a colour-matrix filter: M([steps...]) reads as "one matrix of these steps"

PRESETS = [
    # A: warm
    ("A1", "Golden Hour", [M([("temperature", 0.6), ("saturation", 0.1), ("exposure", 0.08), ("contrast", 0.05),
                              ("offset", 8, 4, -4)])]),
    ("A2", "Honey", [M([("temperature", 0.4), ("tint", -0.15), ("saturation", -0.1), ("fade", 0.12),
                        ("gain", 1.02, 1.0, 0.9)])]),
    ("A3", "Terracotta", [M([("temperature", 0.5), ("tint", 0.45), ("saturation", 0.2), ("contrast", 0.1)])]),
    ("A4", "Late Summer", [M([("temperature", 0.3), ("tint", 0.15), ("exposure", 0.12), ("contrast", -0.12),
                              ("fade", 0.1)])]),
    # B: cool
    ("B1", "Nordic", [M([("temperature", -0.45), ("saturation", -0.25), ("contrast", 0.08), ("fade", 0.06)])]),
    ("B2", "Glacier", [M([("temperature", -0.7), ("exposure", 0.2), ("saturation", -0.1), ("contrast", -0.1)])]),
    ("B3", "Blue Hour", [M([("temperature", -0.6), ("tint", 0.25), ("exposure", -0.2), ("contrast", 0.1)])]),
    ("B4", "Frost", [M([("temperature", -0.5), ("saturation", -0.5), ("exposure", 0.3), ("fade", 0.08)])]),
    # C: vintage
    ("C1", "Old Print", [M([("tone", "#2b1d14", "#f3e2c0", 0.85), ("contrast", -0.06), ("fade", 0.12)])]),
    ("C2", "Tea Stain", [M([("saturation", -0.5), ("temperature", 0.55), ("fade", 0.18), ("gain", 1.0, 0.98, 0.88)])]),
    ("C3", "Seventies", [M([("temperature", 0.5), ("tint", -0.35), ("saturation", 0.05), ("fade", 0.15),
                            ("offset", 0, 4, 18)])]),
    ("C4", "Postcard", [M([("saturation", 0.25), ("contrast", 0.18), ("temperature", 0.2)]),
                        M([("levels", (6, 14, 30), (250, 244, 222))])]),
    # D: faded film
    ("D1", "Matte", [M([("fade", 0.45), ("saturation", -0.2), ("contrast", -0.05)])]),
    ("D2", "Pale Morning", [M([("exposure", 0.2), ("fade", 0.28), ("saturation", -0.3), ("temperature", -0.25),
                               ("tint", 0.12)])]),
    ("D3", "Dusty Rose", [M([("fade", 0.32), ("tint", 0.5), ("saturation", -0.3), ("temperature", 0.15)])]),
    ("D4", "Washed Denim", [M([("fade", 0.32), ("temperature", -0.6), ("tint", -0.1), ("saturation", -0.35)])]),
    # E: black and white
    ("E1", "Mono", [M([("mono",), ("contrast", 0.05)])]),
    ("E2", "Silver", [M([("mono", (0.35, 0.5, 0.15)), ("exposure", 0.22), ("contrast", -0.15), ("fade", 0.1)])]),
    ("E3", "Noir", [M([("mono", (0.25, 0.65, 0.1)), ("contrast", 0.26), ("exposure", -0.06)])]),
    ("E4", "Red Filter", [M([("mono", (0.7, 0.28, 0.02)), ("contrast", 0.18)])]),
    # F: cross-process
    ("F1", "Cross Lime", [M([("gain", 1.04, 1.1, 0.78), ("offset", 0, 0, 34), ("contrast", 0.18),
                             ("saturation", 0.2)])]),
    ("F2", "Cross Amber", [M([("gain", 1.12, 1.04, 0.72), ("offset", 0, 6, 42), ("contrast", 0.2),
                              ("temperature", 0.2)])]),
    ("F3", "Acid", [M([("hue", 28), ("saturation", 0.4), ("contrast", 0.15)])]),
    ("F4", "Lagoon", [M([("hue", -24), ("temperature", -0.2), ("saturation", 0.3), ("offset", 0, 16, 22)])]),
    # G: two-colour tints
    ("G1", "Indigo Ink", [M([("tone", "#1d1f4a", "#f4efe6"), ("contrast", 0.05)])]),
    ("G2", "Rose Gold", [M([("tone", "#3a1f2a", "#ffd9c2")])]),
    ("G3", "Teal Night", [M([("tone", "#0f2a30", "#c9f2e6"), ("contrast", 0.08)])]),
    ("G4", "Plum", [M([("tone", "#2e1433", "#f0c7e8")])]),
    # H: high contrast
    ("H1", "Punch", [M([("contrast", 0.3), ("saturation", 0.2)])]),
    ("H2", "Graphite", [M([("saturation", -0.5), ("contrast", 0.25), ("temperature", -0.5), ("exposure", 0.05)])]),
    ("H3", "Drama", [M([("contrast", 0.4), ("saturation", -0.12), ("exposure", -0.12)]), M([("fade", 0.16)])]),
    ("H4", "Bold", [M([("contrast", 0.22), ("saturation", 0.5), ("exposure", 0.06)])]),
    # I: soft (two of them with a gentle blur)
    ("I1", "Dreamy", [("blur", 2, 2), M([("exposure", 0.15), ("contrast", -0.12), ("temperature", -0.15),
                                          ("tint", 0.35), ("fade", 0.12)])]),
    ("I2", "Haze", [M([("contrast", -0.2), ("levels", (24, 30, 44), 252), ("saturation", -0.25),
                      ("temperature", -0.1)])]),
    ("I3", "Soft Glow", [M([("exposure", 0.25), ("contrast", -0.1), ("temperature", 0.4)]), ("blur", 3, 1)]),
    ("I4", "Pastel", [M([("saturation", -0.3), ("exposure", 0.35), ("contrast", -0.25), ("temperature", 0.15),
                        ("tint", 0.05)])]),
    # J: vivid
    ("J1", "Vivid", [M([("saturation", 0.45), ("contrast", 0.1)])]),
    ("J2", "Tropical", [M([("saturation", 0.5), ("temperature", 0.1), ("tint", -0.35), ("hue", -16)])]),
    ("J3", "Bloom", [M([("saturation", 0.35), ("tint", 0.35), ("exposure", 0.1)])]),
    ("J4", "Candy", [M([("saturation", 0.6), ("contrast", -0.06), ("exposure", 0.12), ("tint", 0.18),
                        ("temperature", -0.12)])]),
    # K: cinematic
    ("K1", "Teal & Amber", [M([("split", "#1f6f78", "#ffc48a"), ("saturation", 0.1), ("contrast", 0.1)])]),
    ("K2", "Emerald", [M([("tint", -0.45), ("saturation", 0.1), ("contrast", 0.12), ("temperature", -0.1)])]),
    ("K3", "Dusk", [M([("temperature", 0.2), ("tint", 0.4), ("exposure", -0.2), ("contrast", 0.1),
                       ("offset", 8, 0, 22)])]),
    ("K4", "Bleach", [M([("saturation", -0.4), ("contrast", 0.32), ("exposure", 0.15), ("temperature", 0.25)])]),
    # L1-L6: seasons and times of day
    ("L1", "Spring", [M([("tint", -0.3), ("saturation", 0.15), ("exposure", 0.18), ("contrast", -0.05)])]),
    ("L2", "Summer", [M([("temperature", 0.4), ("saturation", 0.3), ("exposure", 0.18)])]),
    ("L3", "Autumn", [M([("gain", 1.08, 0.98, 0.8), ("saturation", 0.35), ("contrast", 0.05)])]),
    ("L4", "Winter", [M([("temperature", -0.45), ("saturation", -0.45), ("exposure", 0.15), ("contrast", 0.05)])]),
    ("L5", "Dawn", [M([("levels", (20, 14, 40), 255), ("temperature", -0.1), ("tint", 0.25), ("exposure", 0.1)])]),
    ("L6", "Midnight", [M([("exposure", -0.3), ("temperature", -0.65), ("saturation", -0.2), ("contrast", 0.12),
                           ("offset", 0, 5, 20)])]),
    # L7-L12: toned monochromes
    ("L7", "Sepia", [M([("tone", "#2a1a0e", "#fff0d4"), ("contrast", 0.06)])]),
    ("L8", "Cyanotype", [M([("tone", "#0b2547", "#e6f2ff")])]),
    ("L9", "Selenium", [M([("tone", "#2a2130", "#f2efe9"), ("contrast", 0.12)])]),
    ("L10", "Copper", [M([("tone", "#2b130a", "#ffc38a")])]),
    ("L11", "Moss", [M([("tone", "#1b2614", "#e3edc8")])]),
    ("L12", "Lavender", [M([("tone", "#231c3d", "#e6dcff"), ("exposure", 0.08)])]),
    # L13-L18: colour play
    ("L13", "Infrared", [M([("mix", (0.15, 0.85, 0.0), (0.85, 0.15, 0.0), (0.0, 0.0, 1.0)), ("saturation", -0.3)])]),
    ("L14", "Rose Shift", [M([("hue", -28), ("saturation", 0.1)])]),
    ("L15", "Citrus", [M([("hue", 30), ("saturation", 0.25), ("temperature", 0.15), ("contrast", 0.05)])]),
    ("L16", "Ultraviolet", [M([("mix", (0.62, 0.0, 0.38), (0.0, 0.9, 0.1), (0.38, 0.0, 0.62)), ("saturation", 0.2)])]),
    ("L17", "Gold Leaf", [M([("hue", 16), ("temperature", 0.25), ("tint", -0.25), ("saturation", 0.2),
                            ("exposure", 0.05)])]),
    ("L18", "Sea Glass", [M([("mix", (0.9, 0.1, 0.0), (0.0, 0.85, 0.15), (0.0, 0.25, 0.75)), ("fade", 0.15),
                             ("saturation", -0.1)])]),
    # L19-L24: retro prints
    ("L19", "Sun-Bleached", [M([("exposure", 0.3), ("saturation", -0.45), ("temperature", 0.35), ("tint", -0.1),
                               ("fade", 0.18)])]),
    ("L20", "Arcade", [M([("saturation", 0.45), ("contrast", 0.18), ("tint", 0.3), ("levels", (18, 0, 34), 255)])]),
    ("L21", "Drive-In", [M([("temperature", 0.4), ("tint", -0.05), ("fade", 0.22), ("contrast", 0.08),
                           ("offset", 0, 0, 22)])]),
    ("L22", "Cassette", [M([("saturation", -0.2), ("temperature", 0.45), ("levels", (0, 12, 0), 255),
                           ("gain", 1.0, 1.0, 0.86), ("contrast", 0.08)])]),
    ("L23", "Faded Slide", [M([("temperature", -0.25), ("tint", -0.1), ("fade", 0.28), ("saturation", 0.1),
                              ("offset", -6, 6, 10)])]),
    ("L24", "Newsprint", [M([("mono", (0.33, 0.5, 0.17)), ("contrast", 0.3)]), M([("levels", (40, 38, 34), (236, 230, 216))])]),
    # L25-L30: moods
    ("L25", "Ember", [M([("temperature", 0.8), ("tint", 0.15), ("contrast", 0.25), ("exposure", -0.2),
                        ("saturation", -0.1)])]),
    ("L26", "Storm", [M([("saturation", -0.4), ("tint", -0.2), ("temperature", -0.2), ("contrast", 0.2),
                        ("exposure", -0.15)])]),
    ("L27", "Velvet", [M([("tint", 0.4), ("temperature", -0.3), ("saturation", 0.1), ("contrast", 0.12),
                         ("exposure", -0.08)])]),
    ("L28", "Mint", [M([("tint", -0.6), ("temperature", -0.2), ("saturation", -0.2), ("exposure", 0.12),
                       ("fade", 0.25)])]),
    ("L29", "Sahara", [M([("temperature", 0.5), ("saturation", -0.25), ("exposure", 0.15), ("fade", 0.1),
                         ("tint", 0.05)])]),
    ("L30", "Orchid", [M([("tint", 0.45), ("temperature", -0.2), ("saturation", 0.2), ("exposure", 0.05)])]),
]


def thumbnail_ids():
    ids = [f"{letter}{i}" for letter in "ABCDEFGHIJK" for i in range(1, 5)]
    return ids + [f"L{i}" for i in range(1, 31)]


def preset_filters(filters):
    out = []
    for f in filters:
        if isinstance(f, tuple) and f[0] == "blur":
            out.append(blur_filter(*f[1:]))
        else:
            out.append(matrix_filter(f))
    return out


def presets_json():
    ids = [p[0] for p in PRESETS]
    assert ids == thumbnail_ids(), "the presets must match the thumbnails one to one, in order"
    names = [p[1] for p in PRESETS]
    assert len(set(names)) == len(names), "every preset needs its own name"
    return {"presets": [{"id": pid, "name": name, "filters": preset_filters(f)} for pid, name, f in PRESETS]}


# ---------------------------------------------------------------------------------------------
# The screen. Stage 720 x 1280; the bottom 112 units stay free for the banner.

STAGE_W = 720
PHOTO_X, PHOTO_Y, PHOTO_W, PHOTO_H = 10, 176, 700, 525
# The 400 x 300 placeholder art, centred in the photo area at 560 x 420.
PLACEHOLDER_SCALE = 1.4
PLACEHOLDER_X, PLACEHOLDER_Y = (PHOTO_W - 400 * 1.4) / 2, (PHOTO_H - 300 * 1.4) / 2
PICK_Y = 778           # midway between the photo and the strip

THUMB_W = 173          # the load fits each thumbnail's photo to this width
THUMB_H = 130          # the frame shows a 4:3 window of it
THUMB_GAP = 14
STRIP_PAD = 18         # room before the first and after the last thumbnail
STRIP_Y = 944          # top of the strip's box: it ends at 1168, where the banner zone begins
STRIP_H = 224          # the viewport: thumbnails, captions and some air
THUMB_TOP = 22
CAPTION_GAP = 10
PLACEHOLDER_W, PLACEHOLDER_H = 400, 300


def thumbnail_nodes(index, pid, name):
    """The pieces of one thumbnail in the strip: the backing, the thumbnail itself (which
    carries the preset and is the tap target), its rounded window, the frame over it and the
    caption under it."""
    x = STRIP_PAD + index * (THUMB_W + THUMB_GAP)
    y = THUMB_TOP
    quiet = {"mouseEnabled": False}
    return [
        rect(f"fondo{pid}", x, y, THUMB_W, THUMB_H, PANEL, radius=12, **quiet),
        {"name": f"mini{pid}", "x": x, "y": y, "mouseChildren": False, "filters": [{"preset": pid}],
         "mask": f"ventana{pid}", "children": [
             # The whole frame answers taps, also where a wide photo leaves it uncovered.
             rect("zona", 0, 0, THUMB_W, THUMB_H, "#00000000"),
             {"name": "contenedor_mini", "children": [
                 picture("placeholder", "art/ui/placeholder.svg", width=THUMB_W,
                         height=THUMB_W * PLACEHOLDER_H / PLACEHOLDER_W),
             ]},
         ]},
        rect(f"ventana{pid}", x, y, THUMB_W, THUMB_H, "#ffffff", radius=12),
        rect(f"marco{pid}", x, y, THUMB_W, THUMB_H, "#00000000", radius=12, stroke=FRAME, strokeWidth=2, **quiet),
        # The caption is part of the strip: a press on it drags the strip.
        text(f"nombre{pid}", x - 4, y + THUMB_H + CAPTION_GAP, THUMB_W + 8, 30, name, 22, TEXT_2),
    ]


def screen_symbol():
    n = len(PRESETS)
    strip_len = STRIP_PAD * 2 + n * THUMB_W + (n - 1) * THUMB_GAP
    # The hit area: a press anywhere along the strip, gaps and margins included, reaches it. It
    # paints nothing, so it costs no raster, and it makes the strip's content span exactly its
    # laid-out length.
    strip_children = [rect("zonaFaja2B", 0, 0, strip_len, STRIP_H, "#00000000")]
    for i, (pid, name, _) in enumerate(PRESETS):
        strip_children += thumbnail_nodes(i, pid, name)

    spinner = 64
    badge = 96
    cx, cy = PHOTO_X + PHOTO_W / 2, PHOTO_Y + PHOTO_H / 2
    children = [
        picture("background", "art/ui/screen-background.svg"),
        {"name": "topBar", "symbol": "topBar"},
        text("title", 120, 32, 480, 48, "Colour Effects", 36, TEXT, bold=True, mouseEnabled=False),
        {"name": "b_retorno2B", "symbol": "buttonBack", "x": 16, "y": 12},
        {"name": "btnSave2B", "symbol": "buttonSave", "x": STAGE_W - 16 - 88, "y": 12},
        text("infoBox2B", 24, 118, STAGE_W - 48, 40, "", 28, TEXT, mouseEnabled=False),
        rect("photoWell", PHOTO_X - 4, PHOTO_Y - 4, PHOTO_W + 8, PHOTO_H + 8, PANEL, radius=14, mouseEnabled=False),
        {"name": "PRECONTENEDOR2B", "x": PHOTO_X, "y": PHOTO_Y, "children": [
            {"name": "CENTRADO2B", "children": [
                # Until the first photo replaces it, the holder shows the empty-photo art.
                {"name": "CONTENEDORL2B", "children": [
                    picture("placeholder", "art/ui/placeholder.svg", PLACEHOLDER_X, PLACEHOLDER_Y,
                            scale=PLACEHOLDER_SCALE, mouseEnabled=False),
                ]},
            ]},
        ]},
        {"name": "btnSearch2B", "symbol": "buttonPick", "x": (STAGE_W - 320) / 2, "y": PICK_Y},
        rect("stripBacking", 0, STRIP_Y, STAGE_W, STRIP_H, PANEL, mouseEnabled=False),
        {"name": "tira", "x": 0, "y": STRIP_Y, "children": [
            {"name": "faja2B", "x": 0, "y": 0, "children": strip_children},
            # The viewport: its leading edge at 0, where the strip rests.
            rect("mascara2B", 0, 0, STAGE_W, STRIP_H, "#ffffff"),
        ]},
        {"name": "guardando33", "symbol": "savingIndicator", "x": cx - spinner / 2, "y": cy - spinner / 2,
         "visible": False},
        {"name": "salvo33", "symbol": "savedBadge", "x": PHOTO_X + PHOTO_W - badge - 12, "y": PHOTO_Y + 12,
         "visible": False},
    ]
    return {"kind": "container", "children": children}


SCREEN_SYMBOL = "colorEffectsScreen"


def thumbnails_table():
    """The strip's thumbnails in order, each with the preset it puts on the photo: the screen
    wires its taps from this table."""
    return {"columns": ["thumbnail", "preset", "number"],
            "rows": [[f"mini{pid}", pid, i + 1] for i, (pid, _, _) in enumerate(PRESETS)]}


def scene_json():
    return {"symbols": {SCREEN_SYMBOL: screen_symbol()}, "tables": {"colorEffectThumbnails": thumbnails_table()}}


def main():
    write_json("assets/presets/color_effects.json", presets_json(), tabular=True)
    write_json("assets/scenes/color_effects.json", scene_json(), tabular=True)


if __name__ == "__main__":
    main()
