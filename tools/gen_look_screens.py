#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the magazine and artistic screens from the tables below:

  assets/scenes/look_screens.json  the screen symbols `magazine` and `pencilSketcfaja`
                                   and the thumbnail tables the screens' code reads

The two screens are twins: the same chrome, stage, rotate buttons and strip of 21 thumbnails
(`miniWA1` ... `miniWA21`), each a small copy of the saved square with the photo in its two
holders (`contenedor_mini_base` under `contenedor_mini_over`) and the look's own overlays on
top. The code gives the holders the blend and filters of the look's clip state.

Run: python3 tools/gen_look_screens.py   (Python 3 standard library only)
"""
from scene_kit import PANEL, TEXT_2 as SECONDARY, picture, text, write_json

COLOURS = ["verde6", "naranja7", "purpura8", "azul11", "rosa13", "rojo18", "morado19",
           "mostaza20", "purpura21", "fusia22"]
PENCILS = [2, 3, 4, 5]

# Magazine: thumbnail k sends the clip to state k + 1; the colour overlay is the one whose
# number is that state, if any; the pro button shows from thumbnail 6 on.
# (caption) per thumbnail, in strip order.
MAGAZINE_CAPTIONS = ["Glow", "Punch", "Flash", "Edge", "Mint", "Amber", "Violet", "Haze",
                     "Dream", "Ocean", "Noir", "Blush", "Velvet", "Bright", "Vivid", "Deep",
                     "Scarlet", "Plum", "Honey", "Neon", "Fuchsia"]


def magazine_looks():
    looks = []
    for k in range(1, 22):
        state = k + 1
        colour = next((c for c in COLOURS if c.rstrip("0123456789") + str(state) == c), "")
        looks.append({"state": state, "pencil": 0, "colour": colour, "pro": k >= 6,
                      "caption": MAGAZINE_CAPTIONS[k - 1]})
    return looks


# Artistic: (colour overlay or "", pro button) per thumbnail; the state and pencil are
# 2 + ((k - 1) mod 4).
ARTISTIC = [("", False), ("", False), ("", False), ("", False),
            ("naranja7", False), ("azul11", False), ("verde6", False), ("purpura21", False),
            ("fusia22", False), ("mostaza20", False), ("rojo18", True), ("naranja7", True),
            ("azul11", True), ("morado19", True), ("rojo18", True), ("rosa13", True),
            ("mostaza20", True), ("rojo18", True), ("rosa13", True), ("fusia22", True),
            ("rojo18", True)]
PENCIL_CAPTIONS = {2: "Lead", 3: "Coal", 4: "Hatch", 5: "Crayon"}
COLOUR_CAPTIONS = {"verde6": "Sage", "naranja7": "Ember", "purpura8": "Iris", "azul11": "Ice",
                   "rosa13": "Rose", "rojo18": "Red", "morado19": "Dusk", "mostaza20": "Sun",
                   "purpura21": "Lilac", "fusia22": "Berry"}


def artistic_looks():
    looks = []
    for k, (colour, pro) in enumerate(ARTISTIC, start=1):
        state = 2 + (k - 1) % 4
        caption = PENCIL_CAPTIONS[state] + (" " + COLOUR_CAPTIONS[colour] if colour else "")
        looks.append({"state": state, "pencil": state, "colour": colour, "pro": pro,
                      "caption": caption})
    return looks


# ---------------------------------------------------------------------------------------------
# Layout, in stage units.

STAGE = 1024                 # the saved square, in PRECONTENEDOR's units
PRE_X, PRE_Y, PRE_SIZE = 24, 164, 672
PRE_SCALE = PRE_SIZE / STAGE
ROW_Y = 848                  # rotate buttons and the pick button
TIRA_Y = 952                 # the strip's top
THUMB, RIM, PITCH = 130, 6, 150
PRO_X, PRO_Y, PRO_SCALE = 740, 908, 1.35   # the pro button, in the square's units


def round_button(name, icon, x, y):
    return {"name": name, "x": x, "y": y, "mouseChildren": False, "children": [
        {"name": "face", "kind": "rect", "width": 88, "height": 88, "fill": PANEL, "radius": 44},
        picture("icon", f"art/icons/{icon}.svg", 20, 20)]}


def pick_button(name, x, y, width=264):
    return {"name": name, "x": x, "y": y, "mouseChildren": False, "children": [
        {"name": "face", "kind": "rect", "width": width, "height": 88, "fill": "#ff6b57", "radius": 20},
        picture("icon", "art/icons/gallery.svg", 24, 20),
        text("label", 84, 26, width - 96, 36, "Photo", size=26, align="left")]}


def thumbnail(k, look, pencils):
    """One look thumbnail: a 130 x 130 copy of the saved square on its backing and rim."""
    x = (k - 1) * PITCH
    inner = [
        picture("backing", "art/looks/thumb-backing.svg"),
        {"name": "contenedor_mini_base", "x": RIM, "y": RIM, "children": [
            picture("placeholder", "art/looks/stage-placeholder.svg", width=THUMB)]},
        {"name": "contenedor_mini_over", "x": RIM, "y": RIM, "children": [
            picture("placeholder", "art/looks/stage-placeholder.svg", width=THUMB)]},
    ]
    if pencils and look["pencil"]:
        inner.append(picture("lapiz", f"art/looks/pencil{look['pencil']}-mini.png", RIM, RIM, width=THUMB))
    if look["colour"]:
        inner.append(picture("color", f"art/looks/{look['colour']}-mini.png", RIM, RIM, width=THUMB))
    if look["pro"]:
        inner.append(picture("pro", "art/ui/pro-button.svg", RIM + THUMB - 56, RIM + THUMB - 24,
                             width=52))
    inner.append(picture("marco", "art/looks/thumb-frame.svg"))
    return [
        {"name": f"miniWA{k}", "x": x, "y": 0, "mouseChildren": False, "children": inner},
        text(f"nombre{k}", x, THUMB + 2 * RIM + 4, THUMB + 2 * RIM, 28, look["caption"],
             size=20, color=SECONDARY),
    ]


def screen(title, looks, pencils):
    c = [
        picture("background", "art/ui/screen-background.svg"),
        {"name": "topBar", "symbol": "topBar"},
        text("title", 120, 32, 480, 48, title, size=36, bold=True),
        {"name": "b_retorno3", "symbol": "buttonBack", "x": 16, "y": 12},
        {"name": "btnSave3", "symbol": "buttonSave", "x": 616, "y": 12},
        text("infoBox3", 24, 118, 672, 40),
    ]
    # The stage: what lies inside PRECONTENEDOR's 1024 x 1024 is what the save draws.
    stage = [
        # White like the saved image's own ground, and a target for presses everywhere.
        {"name": "fondo", "kind": "rect", "width": STAGE, "height": STAGE, "fill": "#ffffff"},
        # The clip's pivot is the square's centre: zoom and turns happen about it.
        {"name": "CENTRADO", "symbol": "NUEVOFM" if not pencils else "MC_CENTRADO_PENCILSKETCH2",
         "x": STAGE / 2, "y": STAGE / 2},
    ]
    if pencils:
        for p in PENCILS:
            stage.append(picture(f"pencil{p}", f"art/looks/pencil{p}.png", visible=False))
    for colour in COLOURS:
        stage.append(picture(colour, f"art/looks/{colour}.svg", width=STAGE, visible=False))
    stage.append({"name": "update_pro", "x": PRO_X, "y": PRO_Y, "scale": PRO_SCALE,
                  "mouseChildren": False, "visible": False,
                  "children": [picture("badge", "art/ui/pro-button.svg")]})
    c.append({"name": "marcoFoto", "kind": "rect", "x": PRE_X, "y": PRE_Y, "width": PRE_SIZE,
              "height": PRE_SIZE, "fill": "#ffffff", "radius": 12})
    # The mask keeps what of the photo lies outside the square off the rest of the screen; it
    # also gives the stage a layer of its own, which a frame that only moves the strip reuses.
    c.append({"name": "PRE", "x": PRE_X, "y": PRE_Y, "scale": PRE_SCALE, "mask": "marcoFoto",
              "children": [{"name": "PRECONTENEDOR", "children": stage}]})
    c.append({"name": "rim", "kind": "rect", "x": PRE_X, "y": PRE_Y, "width": PRE_SIZE,
              "height": PRE_SIZE, "fill": "#00000000", "radius": 12, "stroke": "#33343d",
              "strokeWidth": 2, "mouseEnabled": False})
    c.append(round_button("ROTARCCW", "rotate-ccw", 24, ROW_Y))
    c.append(round_button("ROTARCW", "rotate-cw", 120, ROW_Y))
    c.append(pick_button("btnSearch3", 228, ROW_Y))
    # The second pair turns the other way from its names: ROTARCW2 counter-clockwise.
    c.append(round_button("ROTARCW2", "rotate-ccw", 508, ROW_Y))
    c.append(round_button("ROTARCCW2", "rotate-cw", 604, ROW_Y))
    c.append({"name": "stripBacking", "kind": "rect", "x": 0, "y": TIRA_Y - 12, "width": 720,
              "height": THUMB + 2 * RIM + 48, "fill": PANEL, "mouseEnabled": False})
    # The hit area: a press in the gaps between thumbnails reaches the strip too, so a scroll
    # may start anywhere on it; it spans exactly the thumbnails and their captions.
    n = len(looks)
    strip = [{"name": "zonaFaja2", "kind": "rect", "width": (n - 1) * PITCH + THUMB + 2 * RIM,
              "height": THUMB + 2 * RIM + 4 + 28, "fill": "#00000000"}]
    for k, look in enumerate(looks, start=1):
        strip += thumbnail(k, look, pencils)
    c.append({"name": "tira", "x": 24, "y": TIRA_Y, "children": [
        {"name": "mascara", "kind": "rect", "width": 672, "height": THUMB + 2 * RIM + 36,
         "fill": "#ffffff"},
        {"name": "faja2", "mask": "mascara", "children": strip},
    ]})
    c.append({"name": "guardando", "symbol": "savingIndicator", "x": 328, "y": 468, "visible": False})
    c.append({"name": "salvo", "symbol": "savedBadge", "x": 588, "y": 176, "visible": False})
    return {"kind": "container", "children": c}


def scenes():
    return {"symbols": {
        "magazine": screen("Magazine", magazine_looks(), pencils=False),
        "pencilSketcfaja": screen("Artistic", artistic_looks(), pencils=True),
        # What the clip's two layers show until the first photo arrives.
        "lookStagePlaceholder": picture("placeholder", "art/looks/stage-placeholder.svg"),
    }}


def tables():
    """The thumbnail tables the screens read at set-up: one row per thumbnail, in strip order."""
    def table(looks):
        return {"columns": ["thumbnail", "number", "state", "pencil", "colour", "pro"],
                "rows": [[f"miniWA{k}", k, look["state"], look["pencil"], look["colour"],
                          1 if look["pro"] else 0] for k, look in enumerate(looks, start=1)]}
    return {"magazineLooks": table(magazine_looks()), "artisticLooks": table(artistic_looks()),
            "lookOverlays": {"columns": ["overlay"], "rows": [[c] for c in COLOURS]}}


def main():
    doc = scenes()
    doc["tables"] = tables()
    write_json("assets/scenes/look_screens.json", doc)


if __name__ == "__main__":
    main()
