#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the scene files of the shell and the manual-adjust screen:

  assets/scenes/buttons.json        shared buttons, badge, indicator and top bar
  assets/scenes/app_root.json       the AppRoot clip and its states
  assets/scenes/main_menu.json      the main menu
  assets/scenes/manual_adjust.json  the manual-adjust screen and the barraNueva slider

Run from anywhere: python3 tools/app_scenes.py. Layout follows the stage's grid: a 720 x 1280
stage, top bar 0..112, status line under it, the bottom 112 units left to the banner.
"""
from scene_kit import ACCENT, PANEL, TEXT, TEXT_2 as SECONDARY, picture, text, write_json


def button_body(width, height, icon, label=None, fill=PANEL, label_color=TEXT):
    """A button: rounded rectangle, a 48-unit icon and an optional label; one hit target."""
    children = [{"name": "face", "kind": "rect", "width": width, "height": height, "fill": fill, "radius": 20}]
    if label is None:
        children.append(picture("icon", f"art/icons/{icon}.svg", (width - 48) / 2, (height - 48) / 2))
    else:
        children.append(picture("icon", f"art/icons/{icon}.svg", 24, (height - 48) / 2))
        children.append(text("label", 84, (height - 36) / 2, width - 100, 36, label, size=26,
                             color=label_color, align="left"))
    return {"kind": "container", "mouseChildren": False, "children": children}


def buttons():
    return {"symbols": {
        "buttonBack": button_body(88, 88, "back"),
        "buttonSave": button_body(88, 88, "save", fill=ACCENT),
        "buttonReset": button_body(88, 88, "reset"),
        "buttonResetAll": button_body(320, 88, "reset-all", "Reset all"),
        "buttonPick": button_body(320, 88, "gallery", "Pick a photo", fill=ACCENT),
        "buttonExit": button_body(312, 96, "exit", "Exit"),
        "topBar": {"kind": "container", "children": [picture("bar", "art/ui/topbar.svg")]},
        "savingIndicator": {"kind": "container", "children": [picture("spinner", "art/ui/spinner.svg")]},
        "savedBadge": {"kind": "container", "mouseChildren": False,
                       "children": [picture("check", "art/ui/saved-badge.svg")]},
    }}


def screen_chrome(title, back_name, back_symbol="buttonBack"):
    return [
        picture("background", "art/ui/screen-background.svg"),
        {"name": "topBar", "symbol": "topBar"},
        text("title", 120, 32, 480, 48, title, size=36, bold=True),
        {"name": back_name, "symbol": back_symbol, "x": 16, "y": 12},
    ]


MENU_TILES = [  # instance name, art, column, row
    ("b_adjust", "adjust", 0, 0), ("b_color", "color", 1, 0),
    ("b_special", "effects", 0, 1), ("b_magazine", "magazine", 1, 1),
    ("b_artistic", "artistic", 0, 2), ("b_frames", "frames", 1, 2),
]


def main_menu():
    children = [picture("background", "art/menu/background.svg"),
                picture("logo", "art/menu/logo.svg", 180, 64)]
    for name, art, col, row in MENU_TILES:
        children.append({"name": name, "x": 32 + col * 344, "y": 232 + row * 246, "mouseChildren": False,
                         "children": [picture("tile", f"art/menu/tile-{art}.svg")]})
    children.append({"name": "b_pro", "x": 32, "y": 994, "mouseChildren": False,
                     "children": [picture("badge", "art/menu/pro-badge.svg")]})
    children.append({"name": "btnExit", "symbol": "buttonExit", "x": 376, "y": 994})
    return {"symbols": {"mainMenu": {"kind": "container", "children": children}}}


SLIDER_SCALE = 0.62
SLIDERS = ["Saturation", "Brightness", "Contrast", "Hue"]
ROW0, ROW_STEP = 708, 92


def manual_adjust():
    # The slider in its own units: the track at 0, 890 wide; the knob 40 wide, so it travels
    # 0..850 and starts at 425, the value 0.
    slider = {"kind": "container", "children": [
        picture("sliderTrack", "art/ui/slider-track.svg", 0, 0),
        picture("sliderKnob", "art/ui/slider-knob.svg", 425, 0),
    ]}
    c = screen_chrome("Manual Adjust", "b_retorno")
    c.append({"name": "btnSave", "symbol": "buttonSave", "x": 616, "y": 12})
    c.append(text("infoBox", 24, 118, 672, 40))
    c.append({"name": "photoWell", "kind": "rect", "x": 24, "y": 164, "width": 672, "height": 536,
              "fill": PANEL, "radius": 12})
    # Landscape and square photos: 437 by 437 from the holder's origin; the placeholder is the
    # holder's first child until the first load.
    c.append({"name": "CONTENEDORL", "x": 141.5, "y": 255, "scale": 437 / 400,
              "children": [picture("placeholder", "art/ui/placeholder.svg")]})
    # Portrait photos: 525 by 525; a 3:4 photo ends up centred.
    c.append({"name": "VERT1", "x": 163, "y": 170, "children": [{"name": "CONTENEDORP"}]})
    for i, label in enumerate(SLIDERS):
        y = ROW0 + i * ROW_STEP
        c.append(text(f"label{i + 1}", 24, y, 400, 30, label, size=22, color=SECONDARY, align="left"))
        c.append(text(f"value{i + 1}", 416, y, 160, 30, "0", size=22, align="right"))
        c.append({"name": f"mySlider{i + 1}", "symbol": "barraNueva", "x": 24, "y": y + 40, "scale": SLIDER_SCALE})
        c.append({"name": f"b_reset{i + 1}", "symbol": "buttonReset", "x": 608, "y": y + 2})
    c.append({"name": "btnSearch", "symbol": "buttonPick", "x": 24, "y": 1078})
    c.append({"name": "b8", "symbol": "buttonResetAll", "x": 376, "y": 1078})
    c.append({"name": "guardando3", "symbol": "savingIndicator", "x": 328, "y": 400, "visible": False})
    c.append({"name": "salvo3", "symbol": "savedBadge", "x": 588, "y": 176, "visible": False})
    return {"symbols": {
        "barraNueva": slider,
        "manualAdjustScreen": {"kind": "container", "children": c},
    }}


# AppRoot's states: 1 the menu, then the screens at their numbers; the states between show
# nothing and are never entered.
STATES = {1: (None, "menu"), 14: ("ajustemanual", "ajustemanual"), 37: ("coloreffect", "coloreffect"),
          52: ("specialEffect", "specialEffect"), 53: ("magazine", "magazine"),
          54: ("artistic", "artistic"), 55: ("frames", "frames")}
POOL = {"menu": "mainMenu", "ajustemanual": "manualAdjustScreen", "coloreffect": "colorEffectsScreen",
        "specialEffect": "specialEffectsScreen", "magazine": "magazine", "artistic": "pencilSketcfaja",
        "frames": "framePretop"}


def app_root():
    states = []
    for n in range(1, max(STATES) + 1):
        label, child = STATES.get(n, (None, None))
        state = {}
        if label:
            state["label"] = label
        state["children"] = [child] if child else []
        states.append(state)
    return {"symbols": {"AppRoot": {
        "kind": "clip",
        "pool": {pid: {"symbol": sym} for pid, sym in POOL.items()},
        "states": states,
    }}}


def main():
    write_json("assets/scenes/buttons.json", buttons())
    write_json("assets/scenes/app_root.json", app_root())
    write_json("assets/scenes/main_menu.json", main_menu())
    write_json("assets/scenes/manual_adjust.json", manual_adjust())


if __name__ == "__main__":
    main()
