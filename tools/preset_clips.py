#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes assets/scenes/preset_clips.json: the two 22-state preset clips NUEVOFM (the magazine
looks) and MC_CENTRADO_PENCILSKETCH2 (the pencil sketch), and the table of each clip's states
that its controller reads once (screens/preset_clips.cpp).

Each clip holds the photo twice: the bottom layer CONTENEDORL3 and the top layer CONTENEDORL4,
both at the clip's origin with the same transform, present in every state (so a state change
keeps them and the pictures in them). The screen fills and fits the layers; the clip's origin
is the pivot of the photo gestures.

Run from anywhere: python3 tools/preset_clips.py.
"""
from scene_kit import write_json

STATES = 22
UNCHANGED = 0  # opacity column: the state leaves the top layer's multiplier as it was

# NUEVOFM, by state (2 to 22): blend mode of the top layer, its opacity multiplier, blur quality,
# blur width x and y. Every state gives the top layer the blur alone and leaves the bottom one.
NUEVOFM = {
    2: ("screen", UNCHANGED, 2, 5, 5),
    3: ("overlay", UNCHANGED, 2, 5, 5),
    4: ("add", 40, 2, 3, 3),
    5: ("hardlight", UNCHANGED, 2, 6, 6),
    6: ("screen", 30, 2, 5, 5),
    7: ("overlay", UNCHANGED, 2, 7, 7),
    8: ("add", UNCHANGED, 2, 3, 3),
    9: ("lighten", UNCHANGED, 2, 9, 9),
    10: ("screen", UNCHANGED, 2, 12, 12),
    11: ("hardlight", UNCHANGED, 2, 6, 6),
    12: ("darken", UNCHANGED, 2, 6, 6),
    13: ("screen", UNCHANGED, 2, 6, 6),
    14: ("multiply", UNCHANGED, 2, 12, 12),
    15: ("screen", UNCHANGED, 1, 0, 0),  # 15 to 17: the photo with itself, unblurred
    16: ("overlay", UNCHANGED, 1, 0, 0),
    17: ("multiply", UNCHANGED, 1, 0, 0),
    18: ("screen", UNCHANGED, 2, 5, 5),
    19: ("screen", UNCHANGED, 2, 5, 5),
    20: ("screen", UNCHANGED, 2, 5, 5),
    21: ("screen", UNCHANGED, 2, 5, 5),
    22: ("screen", UNCHANGED, 2, 5, 5),
}

# MC_CENTRADO_PENCILSKETCH2's pencil states 2 to 5, all alike: darken over a blurred grey copy,
# the grey colour matrix on both layers. Its states 6 to 22 are NUEVOFM's.
PENCIL_STATES = range(2, 6)
PENCIL = ("darken", UNCHANGED, 2, 60, 60)

COLUMNS = ["state", "blend", "opacity", "quality", "blurX", "blurY", "topFilters", "bottomFilters"]


def rows(pencil):
    out = []
    for state in range(2, STATES + 1):
        if pencil and state in PENCIL_STATES:
            out.append([state, *PENCIL, "blur colorMatrix", "colorMatrix"])
        else:
            out.append([state, *NUEVOFM[state], "blur", "keep"])
    return out


def clip():
    layers = ["CONTENEDORL3", "CONTENEDORL4"]
    return {"kind": "clip", "pool": {name: {} for name in layers},
            "states": [{"children": layers} for _ in range(STATES)]}


def preset_clips():
    return {
        "symbols": {"NUEVOFM": clip(), "MC_CENTRADO_PENCILSKETCH2": clip()},
        "tables": {
            "NUEVOFM": {"columns": COLUMNS, "rows": rows(pencil=False)},
            "MC_CENTRADO_PENCILSKETCH2": {"columns": COLUMNS, "rows": rows(pencil=True)},
        },
    }


def main():
    assert sorted(NUEVOFM) == list(range(2, STATES + 1))
    write_json("assets/scenes/preset_clips.json", preset_clips())


if __name__ == "__main__":
    main()
