#!/usr/bin/env python3
"""Writes assets/scenes/preset_clips.json: the two 22-state preset clips NUEVOFM (the magazine
looks) and MC_CENTRADO_PENCILSKETCH2 (the pencil sketch), and the table of each clip's states
that its controller reads once (screens/preset_clips.cpp).

Each clip holds the photo twice: the bottom layer CONTENEDORL3 and the top layer CONTENEDORL4,
both at the clip's origin with the same transform, present in every state (so a state change
keeps them and the pictures in them). The screen fills and fits the layers; the clip's origin
is the pivot of the photo gestures.

Run from anywhere: python3 tools/preset_clips.py.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "assets", "scenes")

STATES = 22
UNCHANGED = 0  # opacity column: the state leaves the top layer's multiplier as it was

# NUEVOFM, states 2 to 22: blend mode of the top layer, its opacity multiplier, blur quality,
# blur width x and y. Every state gives the top layer the blur alone and leaves the bottom one.
NUEVOFM = [
    ("screen", UNCHANGED, 2, 5, 5),
    ("overlay", UNCHANGED, 2, 5, 5),
    ("add", 40, 2, 3, 3),
    ("hardlight", UNCHANGED, 2, 6, 6),
    ("screen", 30, 2, 5, 5),
    ("overlay", UNCHANGED, 2, 7, 7),
    ("add", UNCHANGED, 2, 3, 3),
    ("lighten", UNCHANGED, 2, 9, 9),
    ("screen", UNCHANGED, 2, 12, 12),
    ("hardlight", UNCHANGED, 2, 6, 6),
    ("darken", UNCHANGED, 2, 6, 6),
    ("screen", UNCHANGED, 2, 6, 6),
    ("multiply", UNCHANGED, 2, 12, 12),
    ("screen", UNCHANGED, 1, 0, 0),  # 15 to 17: the photo with itself, unblurred
    ("overlay", UNCHANGED, 1, 0, 0),
    ("multiply", UNCHANGED, 1, 0, 0),
    ("screen", UNCHANGED, 2, 5, 5),
    ("screen", UNCHANGED, 2, 5, 5),
    ("screen", UNCHANGED, 2, 5, 5),
    ("screen", UNCHANGED, 2, 5, 5),
    ("screen", UNCHANGED, 2, 5, 5),
]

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
            out.append([state, *NUEVOFM[state - 2], "blur", "keep"])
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


if __name__ == "__main__":
    assert len(NUEVOFM) == STATES - 1
    os.makedirs(SCENES, exist_ok=True)
    with open(os.path.join(SCENES, "preset_clips.json"), "w") as f:
        json.dump(preset_clips(), f, indent=1)
        f.write("\n")
