#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the special-effects screen's data from the table below:

  assets/art/effects/<id>.svg        the 74 effects' art, each drawn over the photo on the
                                     1024 x 768 canvas of the saved image
  assets/scenes/fx_screen.json the screen, its effect clip PRECONTENEDOR (75 states, the
                                     effects labelled by id) and its strip of 74 thumbnails

Run: python3 tools/gen_fx_screen.py   (Python 3 standard library only)

The effect table is the one place where an effect's state, pro button and art are given.
Groups A to O have three effects each, group P 29; the third of A to O and P3 to P29 are pro.
The clip's state of A1 is 2 and so on in order, with J2 and J3 trading places (31 and 30).
"""
import fx_designs as d
from fx_art import Canvas, W, H
from scene_kit import FRAME, GOLD, PANEL, TEXT, TEXT_2, picture, rect, text, write_json, write_text

# id, name, design, values. The families: instant prints, film, paper edges, post, framed,
# vignettes, two of shaped windows, screens, outdoors, covers, light, weather, party, texture,
# then the occasions and objects of group P.
EFFECTS = [
    ("A1", "Instant", d.instant, dict(surface="gradient", colours=["#e9e4dc", "#b9b2a6"], prints=[(512, 384, 640, 0)])),
    ("A2", "Cork board", d.instant, dict(surface="cork", colours=["#b98a58", "#8a5e34", "#d9a874", "#6e4624"],
                                         prints=[(512, 396, 600, -4)], pinned=True)),
    ("A3", "Scattered", d.instant, dict(surface="wood", colours=["#c29a6c", "#8a6440", "#e0bd8e"], taped=True,
                                        prints=[(250, 300, 380, -9), (760, 290, 400, 7), (520, 520, 420, -2)])),
    ("B1", "Film strip", d.film_strip, dict(base="#1d1a17", edge_text="#f0a63a")),
    ("B2", "Slide", d.slide_mount, {}),
    ("B3", "Negative", d.film_strip, dict(base="#b8621f", edge_text="#3a1a06", tint=("#ff8a2a", 0.16), holes_colour="#2a160a")),
    ("C1", "Torn paper", d.torn_paper, dict(surface="gradient", colours=["#41464f", "#22252b"])),
    ("C2", "Deckle", d.torn_paper, dict(surface="wood", colours=["#5a3a22", "#2e1c0e", "#7a5232"], deckle=True, paper="#f6f0e0",
                                        sepia=("#a0703a", 0.12))),
    ("C3", "Burnt", d.torn_paper, dict(surface="gradient", colours=["#1c1410", "#0a0604"], burnt=True)),
    ("D1", "Stamp", d.stamp_effect, {}),
    ("D2", "Postcard", d.postcard, {}),
    ("D3", "Airmail", d.airmail, {}),
    ("E1", "Gilt frame", d.gilt, {}),
    ("E2", "Wood frame", d.wood_frame, {}),
    ("E3", "Museum", d.museum, {}),
    ("F1", "Soft white", d.soft_oval, dict(colour="#ffffff", inner=0.5)),
    ("F2", "Dark edges", d.soft_oval, dict(colour="#000000", inner=0.42, strength=0.92)),
    ("F3", "Glow", d.soft_oval, dict(colour="#1a0e08", inner=0.55, strength=0.6, leak=("#ff7a3a", "#ff3a7a"), rounded=True)),
    ("G1", "Heart", d.shaped, dict(holes=[d.heart_d(512, 400, 560)], bg=("gradient", ["#ffd1dc", "#f58fa8"]),
                                   pattern=d.heart_pattern("#fff", 0.35))),
    ("G2", "Circle", d.shaped, dict(holes=[d.ellipse_d(512, 384, 300)], bg=("radial", ["#6fd1c4", "#1f6f7a"]),
                                    pattern=d.rings_pattern(512, 384, "#fff"))),
    ("G3", "Hearts", d.shaped, dict(holes=[d.heart_d(300, 330, 380, -10), d.heart_d(720, 300, 330, 12), d.heart_d(560, 600, 240, 4),
                                           d.heart_d(130, 640, 150, -18), d.heart_d(900, 620, 170, 16)],
                                    bg=("gradient", ["#d6244a", "#8a0f2c"]), pattern=d.heart_pattern("#ffb3c4", 0.3, 70, 18),
                                    outline="#fff", outline_w=7)),
    ("H1", "Star", d.shaped, dict(holes=[d.poly_d(d.star_points(512, 404, 380, 170))], bg=("gradient", ["#1b2a6a", "#070b24"]),
                                  pattern=d.stars_pattern(110), outline="#f5c451", outline_w=8)),
    ("H2", "Cloud", d.shaped, dict(holes=[d.cloud_window(512, 360, 900)], bg=("gradient", ["#8fd0ff", "#dff3ff"]),
                                   pattern=d.clouds_pattern, outline="#fff", outline_w=12)),
    ("H3", "Keyhole", d.keyhole_door, {}),
    ("I1", "Phone", d.phone_in_hand, {}),
    ("I2", "Television", d.old_tv, {}),
    ("I3", "Laptop", d.laptop, {}),
    ("J1", "Billboard", d.billboard, {}),
    ("J2", "Bus stop", d.bus_stop, {}),
    ("J3", "Cinema", d.cinema, {}),
    ("K1", "Fashion", d.cover, dict(masthead="TINTA", colour="#ff6b57", style="fashion",
                                    lines=["NEW SEASON", "the colours of winter", "STREET STYLE", "looks to steal now", "THE EDIT", "74 ways to shine"])),
    ("K2", "News", d.cover, dict(masthead="WEEKLY", colour="#c8232c", style="news",
                                 lines=["THE FACE OF 2026", "an exclusive portrait of the year"])),
    ("K3", "Travel", d.cover, dict(masthead="WANDER", colour="#1f9a8a", style="travel",
                                   lines=["Far from home", "hidden beaches · slow trains · night markets"])),
    ("L1", "Light leak", d.light_leak, dict(blobs=[(0, 160, 640, "#ff6a1a", 0.6), (60, 700, 420, "#ff2a5a", 0.45),
                                                   (1000, 40, 360, "#ffd06a", 0.35)])),
    ("L2", "Bokeh", d.bokeh, dict(colours=["#ffd36b", "#ff8ab0", "#8ad0ff", "#fff3c4", "#c8a0ff"])),
    ("L3", "Sun flare", d.sun_flare, {}),
    ("M1", "Rain", d.rain_glass, {}),
    ("M2", "Snow", d.snow, {}),
    ("M3", "Storm", d.storm, {}),
    ("N1", "Confetti", lambda cv: cv.add(d.confetti(cv, 240, ["#ff5d73", "#ffc94b", "#4bc3ff", "#7b6bff", "#3ecf8e", "#ffffff"],
                                                    avoid=(330, 210, 364, 300), size=(8, 20))), {}),
    ("N2", "Balloons", d.balloons, {}),
    ("N3", "Fireworks", d.fireworks, {}),
    ("O1", "Grain", d.grain, {}),
    ("O2", "Halftone", d.halftone, {}),
    ("O3", "Old paper", d.old_paper, {}),
    ("P1", "Birthday", d.birthday, {}),
    ("P2", "Love letter", d.love_letter, {}),
    ("P3", "Rings", d.rings, {}),
    ("P4", "Wreath", d.wreath, {}),
    ("P5", "Snow globe", d.snow_globe, {}),
    ("P6", "Halloween", d.halloween, {}),
    ("P7", "Beach", d.beach, {}),
    ("P8", "Spring", d.spring, {}),
    ("P9", "Autumn", d.autumn, {}),
    ("P10", "Graduation", d.graduation, {}),
    ("P11", "New baby", d.new_baby, {}),
    ("P12", "Passport", d.passport, {}),
    ("P13", "Map", d.map_pin, {}),
    ("P14", "Comic", d.comic, {}),
    ("P15", "Neon", d.neon, {}),
    ("P16", "Retro grid", d.retro_grid, {}),
    ("P17", "Watercolour", d.watercolour, {}),
    ("P18", "Chalkboard", d.chalkboard, {}),
    ("P19", "Notebook", d.notebook, {}),
    ("P20", "Easel", d.easel, {}),
    ("P21", "Mirror", d.oval_mirror, {}),
    ("P22", "Window", d.curtains, {}),
    ("P23", "Newspaper", d.newspaper, {}),
    ("P24", "Wanted", d.wanted, {}),
    ("P25", "Trading card", d.trading_card, {}),
    ("P26", "Gallery", d.gallery_wall, {}),
    ("P27", "Night sky", d.night_sky, {}),
    ("P28", "Aquarium", d.aquarium, {}),
    ("P29", "Spotlight", d.stage_lights, {}),
]
GROUPS = "ABCDEFGHIJKLMNO"


def state_of(eid):
    """The clip state that shows an effect."""
    letter, number = eid[0], int(eid[1:])
    if letter == "P":
        return 46 + number
    if eid == "J2":
        return 31
    if eid == "J3":
        return 30
    return 2 + 3 * GROUPS.index(letter) + number - 1


def is_pro(eid):
    return int(eid[1:]) >= 3


def pro_button(state):
    """The pro button's number in a pro state: b2_pro for state 4 ... b16_pro for 46, then s - 32."""
    if state >= 49:
        return state - 32
    return 2 + GROUPS.index(next(e for e in EFFECTS if state_of(e[0]) == state)[0][0])


# ---------------------------------------------------------------------------------------------
# The screen. Stage units; the effect clip works in the saved image's units, scaled to the
# photo area.

STAGE_W = 720
PHOTO_X, PHOTO_Y = 24, 168
PHOTO_SCALE = 672 / W           # the 1024 x 768 image shown 672 x 504
ROTATE_Y = 686
PICK_Y = 792
STRIP_Y = 908                   # the strip's box ends at 1168, where the banner zone begins
STRIP_H = 260
THUMB_W, THUMB_H = 173, 130     # the load fits each thumbnail's photo to 173 wide
THUMB_GAP = 14
STRIP_PAD = 18
THUMB_TOP = 34
# The gesture holder's origin is the middle of the image, its pivot. A load puts the fitted
# photo's centre on it; the fit makes a photo at least 1024 in both sides (1365.33 x 1024,
# 1024 x 1365.33, 1024 x 1024), so every usual shape of photo covers the whole image and with
# it every effect's window. The holder's offset below only places the art's own content.
CENTRE_SCALE = 1
HOLDER_X, HOLDER_Y = -512, -512
PRO_X, PRO_Y, PRO_SCALE = 684, 20, 1.6
# Where a pro button would cover a masthead, it sits in a corner the design leaves free.
PRO_AT = {"K3": (684, 400), "P6": (704, 12), "P15": (20, 650), "P23": (684, 633), "P24": (684, 633)}


def effect_clip():
    pool = {
        # The whole image answers presses, also where neither art nor photo lies.
        "zona": rect("zona", 0, 0, W, H, "#00000000"),
        "CENTRADO": {"x": W / 2, "y": H / 2, "scale": CENTRE_SCALE, "children": [{"name": "CONTENEDORL3", "x": HOLDER_X, "y": HOLDER_Y}]},
    }
    states = [{"children": ["zona", "CENTRADO"]}]
    by_state = {state_of(e[0]): e for e in EFFECTS}
    for s in range(2, len(EFFECTS) + 2):
        eid = by_state[s][0]
        children = ["zona", "CENTRADO",
                    picture(f"efecto{eid}", f"art/effects/{eid}.svg", mouseEnabled=False)]
        if is_pro(eid):
            x, y = PRO_AT.get(eid, (PRO_X, PRO_Y))
            children.append({"name": f"b{pro_button(s)}_pro", "symbol": "effectProButton", "x": x, "y": y, "scale": PRO_SCALE})
        states.append({"label": eid, "children": children})
    return {"kind": "clip", "pool": pool, "states": states}


def thumbnail(index, eid, name):
    x = STRIP_PAD + index * (THUMB_W + THUMB_GAP)
    y = THUMB_TOP
    quiet = {"mouseEnabled": False}
    nodes = [
        {"name": f"miniW{eid}", "x": x, "y": y, "mask": f"ventana{eid}", "mouseChildren": False, "mouseEnabled": False, "children": [
            {"name": "contenedor_mini", "children": [
                picture("placeholder", "art/ui/placeholder.svg", width=THUMB_W, height=THUMB_W * 0.75),
            ]},
        ]},
        rect(f"ventana{eid}", x, y, THUMB_W, THUMB_H, "#ffffff", radius=12),
        # The effect over the photo, as the saved image shows it.
        picture(f"arte{eid}", f"art/effects/{eid}.svg", x, y, width=THUMB_W, mouseEnabled=False),
        rect(f"marco{eid}", x, y, THUMB_W, THUMB_H, "#00000000", radius=12, stroke=FRAME, strokeWidth=2, **quiet),
        text(f"nombre{eid}", x - 4, y + THUMB_H + 10, THUMB_W + 8, 30, name, 22, TEXT_2),
        # The tap target covers the thumbnail.
        rect(f"miniWP{eid}", x, y, THUMB_W, THUMB_H, "#00000000"),
    ]
    if is_pro(eid):
        nodes.insert(-1, text(f"etiqueta{eid}", x, y - 28, THUMB_W, 24, "PRO", 18, GOLD, bold=True, **quiet))
    return nodes


def round_button(icon):
    return {"kind": "container", "mouseChildren": False, "children": [
        {"name": "face", "kind": "rect", "width": 88, "height": 88, "fill": PANEL, "radius": 44},
        picture("icon", f"art/icons/{icon}.svg", 20, 20),
    ]}


def screen():
    n = len(EFFECTS)
    strip_len = STRIP_PAD * 2 + n * THUMB_W + (n - 1) * THUMB_GAP
    # The hit area: a press anywhere along the strip, gaps and margins included, reaches it; it
    # paints nothing and makes the strip's content span exactly its laid-out length.
    strip = [rect("zonaFaja2", 0, 0, strip_len, STRIP_H, "#00000000")]
    for i, (eid, name, _, _) in enumerate(EFFECTS):
        strip += thumbnail(i, eid, name)
    pw, ph = W * PHOTO_SCALE, H * PHOTO_SCALE
    children = [
        picture("background", "art/ui/screen-background.svg"),
        {"name": "topBar", "symbol": "topBar"},
        text("title", 120, 32, 480, 48, "Special Effects", 36, TEXT, bold=True, mouseEnabled=False),
        {"name": "b_retorno3", "symbol": "buttonBack", "x": 16, "y": 12},
        {"name": "btnSave3", "symbol": "buttonSave", "x": STAGE_W - 16 - 88, "y": 12},
        text("infoBox3", 24, 118, STAGE_W - 48, 40, "", 28, TEXT, mouseEnabled=False),
        # Under the effect clip on screen only: the empty photo area before the first photo.
        rect("photoWell", PHOTO_X, PHOTO_Y, pw, ph, PANEL, radius=12, mouseEnabled=False),
        picture("placeholder", "art/ui/placeholder.svg", PHOTO_X + (pw - 320) / 2, PHOTO_Y + (ph - 240) / 2, width=320,
                mouseEnabled=False),
        {"name": "PRE", "x": PHOTO_X, "y": PHOTO_Y, "mask": "ventanaPRE", "children": [
            {"name": "PRECONTENEDOR", "symbol": "effectClip", "scale": PHOTO_SCALE},
        ]},
        rect("ventanaPRE", PHOTO_X, PHOTO_Y, pw, ph, "#ffffff"),
        {"name": "ROTARCCW", "symbol": "buttonRotateCcw", "x": 24, "y": ROTATE_Y},
        {"name": "ROTARCW", "symbol": "buttonRotateCw", "x": 128, "y": ROTATE_Y},
        # The second pair turns the other way round from what its names say; the icons say
        # what each button does.
        {"name": "ROTARCW2", "symbol": "buttonRotateCcw", "x": STAGE_W - 24 - 88 - 104, "y": ROTATE_Y},
        {"name": "ROTARCCW2", "symbol": "buttonRotateCw", "x": STAGE_W - 24 - 88, "y": ROTATE_Y},
        {"name": "btnSearch3", "symbol": "buttonPick", "x": (STAGE_W - 320) / 2, "y": PICK_Y},
        rect("stripBacking", 0, STRIP_Y, STAGE_W, STRIP_H, PANEL, mouseEnabled=False),
        {"name": "tira", "x": 0, "y": STRIP_Y, "children": [
            {"name": "faja2", "x": 0, "y": 0, "children": strip},
            rect("mascara", 0, 0, STAGE_W, STRIP_H, "#ffffff"),
        ]},
        {"name": "guardando", "symbol": "savingIndicator", "x": PHOTO_X + pw / 2 - 32, "y": PHOTO_Y + ph / 2 - 32, "visible": False},
        {"name": "salvo", "symbol": "savedBadge", "x": PHOTO_X + pw - 96 - 12, "y": PHOTO_Y + 12, "visible": False},
    ]
    return {"kind": "container", "children": children}


def effects_table():
    """The effects in strip order: the thumbnail's picture holder and tap target, the clip
    state the tap shows, and the pro button of that state (0 for a plain effect). The screen
    wires its taps and pro buttons from this table."""
    rows = []
    for eid, name, _, _ in EFFECTS:
        s = state_of(eid)
        rows.append([eid, name, f"miniW{eid}", f"miniWP{eid}", s, pro_button(s) if is_pro(eid) else 0])
    return {"columns": ["effect", "name", "holder", "target", "state", "proButton"], "rows": rows}


def scene_json():
    return {"tables": {"specialEffects": effects_table()}, "symbols": {
        "specialEffectsScreen": screen(),
        "effectClip": effect_clip(),
        "effectProButton": {"kind": "container", "mouseChildren": False,
                            "children": [picture("badge", "art/ui/pro-button.svg")]},
        "buttonRotateCw": round_button("rotate-cw"),
        "buttonRotateCcw": round_button("rotate-ccw"),
    }}


def draw(eid, design, values):
    cv = Canvas("effect-" + eid)
    design(cv, **values)
    return cv.svg()


def main(only=None):
    for eid, _, design, values in EFFECTS:
        if only and eid not in only:
            continue
        write_text(f"assets/art/effects/{eid}.svg", draw(eid, design, values))
    write_json("assets/scenes/fx_screen.json", scene_json(), tabular=True)
    print(f"wrote {len(EFFECTS)} effects and assets/scenes/fx_screen.json")


if __name__ == "__main__":
    import sys
    main(set(sys.argv[1:]))
