# SPDX-License-Identifier: GPL-3.0-or-later
"""What every generator in tools/ shares: the house palette, the scene nodes the generators
write (one argument order for all of them), and where the output goes.

Every generator writes through `out()`, so `tools/gen_all.py --out DIR` can write the whole
generated tree into DIR instead of the checkout (the test that regenerates and compares does
that). Inputs are read from the checkout (`ROOT`) or, when a generator reads what it wrote a
moment ago, from `out()` too.
"""
import json
import os
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The house palette.
BG_TOP = "#141417"
BG_BOTTOM = "#1c1c22"
PANEL = "#22232a"
FRAME = "#33343d"
TEXT = "#f2f2f5"
TEXT_2 = "#9a9cab"
ACCENT = "#ff6b57"
GOLD = "#f5c451"
GOLD_BG = "#2a2417"
SUCCESS = "#3ecf8e"

OUT_ENV = "TINTA_GEN_OUT"


def out_root():
    """Where generated files go: the checkout, or the folder gen_all.py was given."""
    return Path(os.environ[OUT_ENV]).resolve() if os.environ.get(OUT_ENV) else ROOT


def out(rel):
    """The output path of `rel` (relative to the checkout's top), its folder made."""
    path = out_root() / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    return path


def shown(path):
    """A written path as the checkout names it, for the generators' messages."""
    try:
        return str(Path(path).relative_to(out_root()))
    except ValueError:
        return str(path)


def write_text(rel, text):
    path = out(rel)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return path


def dumps(value, indent=0, lead=0, width=120):
    """JSON with every object or list that fits on its line kept on one line, so the files
    read as tables and diff well. `lead` is the width of what precedes the value on its line."""
    flat = json.dumps(value, ensure_ascii=False)
    numbers = isinstance(value, list) and all(isinstance(v, (int, float)) for v in value)
    if numbers or lead + len(flat) <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, dict):
        items = []
        for k, v in value.items():
            key = f"{pad}{json.dumps(k)}: "
            items.append(key + dumps(v, indent + 1, len(key), width))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(v, indent + 1, len(pad), width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write_json(rel, doc, tabular=False):
    """A scene or data file. `tabular` keeps what fits on a line on one line (the generated
    tables read as tables); otherwise one value a line."""
    text = dumps(doc) if tabular else json.dumps(doc, indent=1)
    json.loads(text)
    return write_text(rel, text + "\n")


# Scene nodes. Every generator builds its nodes with these, so a kind's keys and their order
# are written once.

def rect(name, x, y, w, h, fill, **extra):
    node = {"name": name, "kind": "rect", "x": x, "y": y, "width": w, "height": h, "fill": fill}
    node.update(extra)
    return node


def text(name, x, y, w, h, value="", size=28, color=TEXT, bold=False, align="center", **extra):
    node = {"name": name, "kind": "text", "x": x, "y": y, "width": w, "height": h, "text": value,
            "font": {"size": size, "bold": True} if bold else {"size": size}, "color": color,
            "align": align}
    node.update(extra)
    return node


def picture(name, art, x=0, y=0, **extra):
    """A picture of `art` (a path under assets/); an unnamed one when `name` is None."""
    node = {"kind": "picture", "art": art, "x": x, "y": y}
    if name:
        node = {"name": name, **node}
    node.update(extra)
    return node
