#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the stage point (720 x 1280 units) of a node in the app's scene files.

Usage: scene_point.py ASSETS PATH [FX FY]
PATH is symbol/child/child... (the symbol is taken to sit at the stage's origin, as the
screens of AppRoot do); FX, FY pick a point of the node's bounds as fractions (default: the
centre). Rotation is not supported: the nodes clicked by the end-to-end tests are not turned.
"""
import json
import os
import re
import sys


def load_symbols(assets):
    symbols = {}
    folder = os.path.join(assets, "scenes")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name)) as f:
                symbols.update(json.load(f).get("symbols", {}))
    return symbols


def svg_size(path):
    with open(path) as f:
        head = f.read(4000)
    tag = re.search(r"<svg\b[^>]*>", head, re.S).group(0)
    w = re.search(r'\bwidth="([\d.]+)', tag)
    h = re.search(r'\bheight="([\d.]+)', tag)
    if w and h:
        return float(w.group(1)), float(h.group(1))
    vb = re.search(r'viewBox="([-\d.\s,]+)"', tag).group(1).replace(",", " ").split()
    return float(vb[2]), float(vb[3])


def scales(node):
    s = float(node.get("scale", 1))
    return float(node.get("scaleX", s)), float(node.get("scaleY", s))


def children(node, symbols):
    if "children" in node:
        return node["children"]
    if "symbol" in node:
        return children(symbols[node["symbol"]], symbols)
    return []


def kind(node, symbols):
    if "kind" in node:
        return node["kind"]
    if "symbol" in node:
        return kind(symbols[node["symbol"]], symbols)
    return "container"


def bounds(node, symbols, assets):
    """The node's content in its own units: (x0, y0, x1, y1)."""
    k = kind(node, symbols)
    own = dict(symbols.get(node.get("symbol"), {}), **node)
    if k in ("rect", "text"):
        return 0, 0, float(own.get("width", 0)), float(own.get("height", 0))
    if k == "picture":
        w, h = svg_size(os.path.join(assets, own["art"]))
        return 0, 0, w, h
    box = None
    for c in children(node, symbols):
        if c.get("visible", True) is False:
            continue
        x0, y0, x1, y1 = bounds(c, symbols, assets)
        sx, sy = scales(c)
        cx, cy = float(c.get("x", 0)), float(c.get("y", 0))
        r = (cx + x0 * sx, cy + y0 * sy, cx + x1 * sx, cy + y1 * sy)
        box = r if box is None else (min(box[0], r[0]), min(box[1], r[1]), max(box[2], r[2]), max(box[3], r[3]))
    return box or (0, 0, 0, 0)


def main():
    assets, path = sys.argv[1], sys.argv[2]
    fx = float(sys.argv[3]) if len(sys.argv) > 3 else 0.5
    fy = float(sys.argv[4]) if len(sys.argv) > 4 else 0.5
    symbols = load_symbols(assets)
    parts = path.split("/")
    node = {"symbol": parts[0]}
    ox, oy, sx, sy = 0.0, 0.0, 1.0, 1.0
    for name in parts[1:]:
        found = [c for c in children(node, symbols) if c.get("name") == name]
        if not found:
            sys.exit(f"scene_point: no node {name} in {path}")
        node = found[0]
        nsx, nsy = scales(node)
        ox, oy = ox + float(node.get("x", 0)) * sx, oy + float(node.get("y", 0)) * sy
        sx, sy = sx * nsx, sy * nsy
    x0, y0, x1, y1 = bounds(node, symbols, assets)
    print(f"{ox + (x0 + (x1 - x0) * fx) * sx:.2f} {oy + (y0 + (y1 - y0) * fy) * sy:.2f}")


if __name__ == "__main__":
    main()
