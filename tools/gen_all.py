#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs every generator of the project, so everything generated is written from its one
description. The output is deterministic (fixed seeds), so unchanged generators leave git clean.

Run: python3 tools/gen_all.py                 rewrites the generated files of the checkout
     python3 tools/gen_all.py --out DIR       writes them under DIR instead (same layout)
     python3 tools/gen_all.py --check         writes them under a temporary folder and lists
                                              every file that differs from the checkout's
                                              (exit 1 when one does)
The generators run side by side, each in a process of its own."""
import argparse
import filecmp
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import scene_kit

TOOLS = Path(__file__).resolve().parent

# Every generator, by what it writes. A new generator gets a line here.
GENERATORS = [
    "app_scenes",          # shell scenes: buttons, AppRoot, main menu, manual adjust
    "gen_icons",           # line icons
    "gen_ui_art",          # the screens' shared pieces
    "gen_menu_art",        # main menu art
    "gen_ads",             # house adverts
    "gen_app_icon",        # the desktop icon (packaging/icons)
    "gen_color_effects",   # colour-effect presets and their screen
    "gen_fx_screen",       # the 74 special effects and their screen
    "gen_look_art",        # magazine and artistic overlays, pencil textures
    "gen_look_screens",    # magazine and artistic screens
    "preset_clips",        # NUEVOFM and MC_CENTRADO_PENCILSKETCH2
    "gen_collage",         # layouts, masks, templates, backgrounds, the frames screen
    "gen_exif_fixture",    # the camera-like EXIF test photo
]


def run(name, out_dir):
    env = dict(os.environ)
    if out_dir:
        env[scene_kit.OUT_ENV] = str(out_dir)
    done = subprocess.run([sys.executable, str(TOOLS / f"{name}.py")], env=env, cwd=TOOLS,
                          capture_output=True, text=True)
    return name, done.returncode, done.stderr


def generate(out_dir):
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        failed = [(name, err) for name, rc, err in pool.map(lambda g: run(g, out_dir), GENERATORS) if rc]
    for name, err in failed:
        print(f"tools/{name}.py failed:\n{err}", file=sys.stderr)
    return not failed


def differences(out_dir):
    """Files written under out_dir that the checkout lacks or holds otherwise, as checkout paths."""
    root = scene_kit.ROOT
    diff = []
    for path in sorted(p for p in Path(out_dir).rglob("*") if p.is_file()):
        rel = path.relative_to(out_dir)
        mine = root / rel
        if not mine.is_file():
            diff.append(f"{rel}: generated, not in the checkout")
        elif not filecmp.cmp(path, mine, shallow=False):
            diff.append(f"{rel}: differs from what its generator writes")
    return diff


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", type=Path, help="write under this folder instead of the checkout")
    ap.add_argument("--check", action="store_true", help="compare a fresh run with the checkout")
    args = ap.parse_args()
    if not args.check:
        return 0 if generate(args.out) else 1
    with tempfile.TemporaryDirectory(prefix="tinta-gen-") as tmp:
        if not generate(Path(tmp)):
            return 1
        diff = differences(Path(tmp))
    for line in diff:
        print(line)
    if diff:
        print(f"{len(diff)} generated files differ: run python3 tools/gen_all.py and commit")
    return 1 if diff else 0


if __name__ == "__main__":
    sys.exit(main())
