#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the collage board, its 72 layouts and 37 backgrounds, and the frames screen, all from
the compact descriptions below:

  assets/scenes/collage.json             framePretop, framesPrincipal (73 states),
                                         framebackground (37 states), the slot classes, and
                                         the table collageLayouts (each layout's template
                                         button and run of slots) that the code reads
  assets/art/collage/masks/aN.svg        the shape of slot N when it is not a plain rounded
                                         rectangle (those are rect nodes of the scene)
  assets/art/collage/decor/layoutK.svg   what layout K draws under its cells (prints, film)
  assets/art/collage/templates/marcoK.svg  the template strip's thumbnail of layout K
  assets/art/collage/backgrounds/bgN.svg   background N when a pattern
  assets/art/collage/backgrounds/bgN.png   background N when a texture (noise, rendered here
                                         from SVG at the board's size, fixed seeds); colours
                                         and gradients are rects
  assets/art/collage/swatches/fraN.svg   the chooser's round swatch of background N

Run: python3 tools/gen_collage.py  (Python 3 standard library, rsvg-convert and ImageMagick's
convert). The output is
deterministic, so an unchanged generator leaves git clean.

Geometry. The board is a 1024 x 1024 square in its own units (what the save captures); the
background chooser and the delete button sit under the square, outside the saved image. A slot
is placed at its cell's centre. In its own units the fitted photo is 1024 wide, and the photo's
top-left corner lies so that a 3:2 photo (or any photo for the square-box class) is centred on
the slot's origin; the slot's scale makes the cell at most as large as that centred window, so a
usual phone photo covers its cell at first. The search button is counter-scaled to keep one
size on the board.
"""
import shutil
import struct
from concurrent.futures import ProcessPoolExecutor
import subprocess
import zlib

from collage_backgrounds import (BACKGROUNDS, GRADIENTS, SOLIDS, TEXTURE_UNITS, background_file,
                                 background_svg, is_texture, swatch_svg)
from collage_layouts import ART, BOARD, BOARD_SCALE, COUNTS, LAYOUTS, SEARCH, WINDOW, template_button
import gen_svg as g
from gen_svg import n
from scene_kit import PANEL, out, out_root, picture as pic, text as txt, write_json

# ---------------------------------------------------------------------------------------------
# Art of the board and the screen.

DECOR_DEFS = '<filter id="soft" x="-10%" y="-10%" width="120%" height="130%"><feGaussianBlur stdDeviation="10"/></filter>\n'


MASK_SCALE = 4   # mask art is drawn this much smaller and shown this much larger: the same
                 # shape on screen, and a sixteenth of the raster its hit test keeps


def mask_svg(cell):
    k = 1 / MASK_SCALE
    return g.svg(cell.w * k, cell.h * k, f'<path d="{cell.d()}" transform="scale({k})" fill="#000000" fill-rule="evenodd"/>\n')


def decor_svg(decor):
    return g.svg(BOARD, BOARD, decor)


def template_svg(cells, decor, size=208):
    """The strip's thumbnail: the layout drawn small with its cells as soft photo placeholders."""
    k = (size - 16) / BOARD
    defs = DECOR_DEFS + g.linear("cellfill", [(0, "#ffd1c2"), (1, "#ff8a76")])
    body = g.rrect(1, 1, size - 2, size - 2, 12, f'fill="{g.PANEL}" stroke="{g.FRAME}" stroke-width="2"')
    inner = f'<rect width="{BOARD}" height="{BOARD}" rx="18" fill="#f4f1ea"/>\n' + decor
    for c in cells:
        inner += f'<path d="{c.d()}" transform="{c.transform()}" fill="url(#cellfill)" fill-rule="evenodd"/>\n'
        # A small mountain-and-sun glyph, so a cell reads as a photo.
        s = min(c.w, c.h) * 0.34
        gx, gy = c.cx - s / 2, c.cy - s * 0.35
        rot = f' transform="rotate({n(c.rot)} {n(c.cx)} {n(c.cy)})"' if c.rot else ""
        inner += (f'<g{rot} fill="#ffffff" fill-opacity="0.85"><circle cx="{n(gx + s * 0.75)}" cy="{n(gy + s * 0.12)}" r="{n(s * 0.12)}"/>'
                  f'<path d="M{n(gx)} {n(gy + s * 0.7)} L{n(gx + s * 0.35)} {n(gy + s * 0.25)} L{n(gx + s * 0.6)} {n(gy + s * 0.55)} '
                  f'L{n(gx + s * 0.75)} {n(gy + s * 0.4)} L{n(gx + s)} {n(gy + s * 0.7)} Z"/></g>\n')
    body += f'<g transform="translate(8 8) scale({n(k)})">{inner}</g>\n'
    return g.svg(size, size, body, defs)


def search_button_svg():
    s = SEARCH
    body = (f'<circle cx="{n(s / 2)}" cy="{n(s / 2 + 3)}" r="{n(s / 2 - 5)}" fill="#000000" fill-opacity="0.12"/>\n'
            f'<circle cx="{n(s / 2)}" cy="{n(s / 2 + 2)}" r="{n(s / 2 - 7)}" fill="#000000" fill-opacity="0.14"/>\n'
            f'<circle cx="{n(s / 2)}" cy="{n(s / 2)}" r="{n(s / 2 - 8)}" fill="{g.ACCENT}"/>\n'
            f'<g transform="translate({n(s / 2 - 36)} {n(s / 2 - 36)}) scale(1.5)" fill="none" stroke="#ffffff" '
            f'stroke-width="3.4" stroke-linecap="round" stroke-linejoin="round">'
            f'<path d="M6 34 V14 a4 4 0 0 1 4 -4 H38 a4 4 0 0 1 4 4 V34 a4 4 0 0 1 -4 4 H10 a4 4 0 0 1 -4 -4 Z"/>'
            f'<path d="M10 34 L20 22 L27 29 L31 25 L38 34"/><circle cx="31" cy="17" r="3"/></g>\n')
    return g.svg(s, s, body)


def trash_icon_svg():
    body = ('<g fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" stroke-linejoin="round">'
            '<path d="M8 13 H40"/><path d="M19 13 V8 H29 V13"/><path d="M12 13 L14 41 H34 L36 13"/>'
            '<path d="M20 20 V34 M28 20 V34"/></g>\n')
    return g.svg(48, 48, body)


def grid_icon_svg():
    body = ('<g fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" stroke-linejoin="round">'
            '<rect x="7" y="7" width="14" height="14" rx="3"/><rect x="27" y="7" width="14" height="14" rx="3"/>'
            '<rect x="7" y="27" width="14" height="14" rx="3"/><rect x="27" y="27" width="14" height="14" rx="3"/></g>\n')
    return g.svg(48, 48, body)


# ---------------------------------------------------------------------------------------------
# Scenes.



def slot_symbol(variant):
    ox, oy = WINDOW[variant]
    return {"kind": "container", "children": [
        {"name": "PRECONTENEDOR", "children": [
            # The empty cell's face, and what a press on the cell lands on; the cell's mask
            # cuts it to the cell's shape.
            {"name": "cellFace", "kind": "rect", "x": -ox, "y": -oy, "width": 2 * ox, "height": 2 * oy,
             "fill": "#e6e4ee"},
            {"name": "CENTRADO", "children": [{"name": "CONTENEDORL3", "x": -ox, "y": -oy}]},
        ]},
    ]}


CHOOSER_Y = 1056
SWATCH = 120
SWATCH_STEP = 140
DELETE_Y = 1224


def board(layouts):
    pool = {"framebackground": {"symbol": "framebackground"}}
    states = []
    slot = 1
    for k, (cells, decor) in enumerate(layouts, start=1):
        ids = []
        if decor:
            # Never hit-tested: a hit test would keep a full-size raster of the drawing.
            pool[f"decor{k}"] = pic(f"decor{k}", f"{ART}/decor/layout{k}.svg", mouseEnabled=False)
            ids.append(f"decor{k}")
        for cell in cells:
            s = cell.slot_scale()
            bx, by = cell.button_offset()
            mx, my = cell.mask_origin()
            if cell.plain_rect():   # a shape is cheaper to draw than a picture of one
                m = {"name": f"m{slot}", "kind": "rect", "width": round(cell.w, 3), "height": round(cell.h, 3),
                     "radius": round(min(cell.radius, cell.w / 2, cell.h / 2), 3), "fill": "#000000",
                     "x": round(mx, 3), "y": round(my, 3)}
            else:
                m = {"name": f"m{slot}", "kind": "picture", "art": f"{ART}/masks/a{slot}.svg",
                     "x": round(mx, 3), "y": round(my, 3), "scale": MASK_SCALE}
            if cell.rot:
                m["rotation"] = cell.rot
            a = {"name": f"a{slot}", "symbol": cell.variant, "x": round(cell.cx, 3), "y": round(cell.cy, 3),
                 "scale": round(s, 5), "mask": f"m{slot}",
                 "children": [{"name": "btnSearch3", "symbol": "collageSearch", "scale": round(1 / s, 5),
                               "x": round((bx - SEARCH / 2) / s, 3), "y": round((by - SEARCH / 2) / s, 3)}]}
            if cell.rot:
                a["rotation"] = cell.rot
            pool[f"m{slot}"] = m
            pool[f"a{slot}"] = a
            ids += [f"m{slot}", f"a{slot}"]
            slot += 1
        pool[f"delPhoto{k}"] = {"name": f"delPhoto{k}", "symbol": "collageDelete", "x": 312, "y": DELETE_Y}
        ids += [f"delPhoto{k}", "deleteLabel"]
        states.append({"children": ["framebackground"] + ids + ["faja2", "mascara"]})
    states.append({"children": ["framebackground", "faja2", "mascara"]})   # state 73: no layout
    # The background chooser: 37 round swatches in a horizontal strip under the square.
    swatches = [{"name": f"fra{i}", "x": 12 + (i - 1) * SWATCH_STEP, "y": 0, "mouseChildren": False,
                 "children": [pic("swatch", f"{ART}/swatches/fra{i}.svg")]} for i in range(1, len(BACKGROUNDS) + 1)]
    # A press between two swatches reaches the chooser too; the area spans just the swatches.
    zone = {"name": "zonaFaja2", "kind": "rect", "x": 12, "y": 0, "width": (len(BACKGROUNDS) - 1) * SWATCH_STEP + SWATCH,
            "height": SWATCH, "fill": "#00000000"}
    pool["faja2"] = {"name": "faja2", "y": CHOOSER_Y, "children": [zone] + swatches}
    # The delete buttons' icon and label, one node over each layout's button face, kept while
    # the layouts change so its text is laid out once.
    pool["deleteLabel"] = {"name": "deleteLabel", "x": 312, "y": DELETE_Y, "mouseEnabled": False, "mouseChildren": False,
                           "children": [pic("icon", f"{ART}/trash.svg", 28, 36),
                                        txt("label", 88, 40, 292, 40, "Delete photo", size=34, align="left")]}
    pool["mascara"] = {"name": "mascara", "kind": "rect", "y": CHOOSER_Y - 8, "width": BOARD,
                       "height": SWATCH + 16, "fill": "#000000"}
    return {"kind": "clip", "pool": pool, "states": states}


def framebackground():
    """Solid colours and gradients are rect nodes (drawn once per scale and blitted); patterns
    and textures are pictures."""
    pool, states = {}, []
    flat = {name: (c, None) for name, c in SOLIDS}
    flat.update({name: (a, b) for name, a, b, _ in GRADIENTS})
    for i, (name, _) in enumerate(BACKGROUNDS, start=1):
        if name in flat:
            top, bottom = flat[name]
            node = {"name": f"bg{i}", "kind": "rect", "width": BOARD, "height": BOARD, "fill": top}
            if bottom:
                node["fillBottom"] = bottom
            pool[f"bg{i}"] = node
        else:
            pool[f"bg{i}"] = pic(f"bg{i}", f"{ART}/{background_file(i, name)}")
        states.append({"children": [f"bg{i}"]})
    return {"kind": "clip", "pool": pool, "states": states}


TEMPLATE = 208
TEMPLATE_STEP_X = 232
TEMPLATE_STEP_Y = 232
STRIP_X, STRIP_Y = 24, 168
STRIP_H = 1168 - STRIP_Y - 8


def frames_screen():
    c = [pic("background", "art/ui/screen-background.svg"),
         {"name": "topBar", "symbol": "topBar"},
         txt("title", 120, 32, 480, 48, "Frames", size=36, bold=True),
         {"name": "b_retorno3", "symbol": "buttonBack", "x": 16, "y": 12},
         {"name": "b_retorno4", "symbol": "buttonTemplates", "x": 16, "y": 12},
         {"name": "btnSave3", "symbol": "buttonSave", "x": 616, "y": 12},
         txt("infoBox3", 24, 118, 672, 40)]
    items = []
    for k in range(1, 73):
        name = template_button(k)
        col, row = (k - 1) % 3, (k - 1) // 3
        items.append({"name": name, "x": 4 + col * TEMPLATE_STEP_X, "y": 8 + row * TEMPLATE_STEP_Y,
                      "mouseChildren": False, "children": [pic("thumb", f"{ART}/templates/marco{k}.svg")]})
    # The hit area: a press in the gaps between templates reaches the strip too, so a scroll
    # may start anywhere on it; it spans exactly the templates' own extent.
    rows = (72 + 2) // 3
    items.insert(0, {"name": "zonaFaja2", "kind": "rect", "x": 4, "y": 8, "width": 2 * TEMPLATE_STEP_X + TEMPLATE,
                     "height": (rows - 1) * TEMPLATE_STEP_Y + TEMPLATE, "fill": "#00000000"})
    c.append({"name": "templates", "x": STRIP_X, "y": STRIP_Y, "children": [
        {"name": "faja2", "children": items},
        {"name": "mascara", "kind": "rect", "width": 672, "height": STRIP_H, "fill": "#000000"},
    ]})
    c.append({"name": "frame480", "x": 24, "y": STRIP_Y, "scale": round(BOARD_SCALE, 6),
              "children": [{"name": "frame1024", "symbol": "framesPrincipal"}]})
    c.append({"name": "guardando", "symbol": "savingIndicator", "x": 328, "y": 460, "visible": False})
    c.append({"name": "salvo", "symbol": "savedBadge", "x": 588, "y": 176, "visible": False})
    return {"kind": "container", "children": c}


def button(width, height, icon, fill, label=None):
    ch = [{"name": "face", "kind": "rect", "width": width, "height": height, "fill": fill, "radius": 20}]
    if label is None:
        ch.append(pic("icon", icon, (width - 48) / 2, (height - 48) / 2))
    else:
        ch.append(pic("icon", icon, 28, (height - 48) / 2))
        ch.append(txt("label", 88, (height - 40) / 2, width - 108, 40, label, size=34, align="left"))
    return {"kind": "container", "mouseChildren": False, "children": ch}


def scenes(layouts):
    symbols = {
        "framePretop": frames_screen(),
        "framesPrincipal": board(layouts),
        "framebackground": framebackground(),
        "collageSearch": {"kind": "container", "mouseChildren": False,
                          "children": [pic("face", f"{ART}/search.svg")]},
        "collageDelete": {"kind": "container", "mouseChildren": False, "children": [
            {"name": "face", "kind": "rect", "width": 400, "height": 120, "fill": PANEL, "radius": 20}]},
        "buttonTemplates": button(88, 88, f"{ART}/templates.svg", PANEL),
    }
    for variant in WINDOW:
        symbols[variant] = slot_symbol(variant)
    return {"symbols": symbols, "tables": {"collageLayouts": layouts_table(layouts)}}


def layouts_table(layouts):
    """One row per layout, in the board's order: the template button that opens it (its path
    in the frames screen) and its run of slots, a{first} ... a{first + slots - 1}."""
    rows, first = [], 1
    for k, (cells, _) in enumerate(layouts, start=1):
        rows.append([k, f"templates/faja2/{template_button(k)}", first, len(cells)])
        first += len(cells)
    return {"columns": ["layout", "template", "firstSlot", "slots"], "rows": rows}


# ---------------------------------------------------------------------------------------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def texture_png(svg_text, out_path):
    """A texture rendered by rsvg-convert and stored with a palette: its noise varies one flat
    colour in some 60 to 120 colours, so the indexed file holds the same pixels in less than
    half the bytes (a texture of more than 256 colours is kept as rendered)."""
    png = subprocess.run(["rsvg-convert"], input=svg_text.encode(), check=True, capture_output=True).stdout
    w, h = struct.unpack(">II", png[16:24])
    assert png[24:26] == b"\x08\x02", "a texture renders opaque, 8-bit RGB"
    rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, check=True,
                         capture_output=True).stdout
    assert len(rgb) == w * h * 3
    pixels = [rgb[i:i + 3] for i in range(0, len(rgb), 3)]
    colours = sorted(set(pixels))
    out_path.parent.mkdir(parents=True, exist_ok=True)
    if len(colours) > 256:
        out_path.write_bytes(png)
        return
    index = {c: i for i, c in enumerate(colours)}
    rows = bytearray()
    for y in range(h):
        rows.append(0)  # no filter: indices do not predict each other
        rows.extend(index[p] for p in pixels[y * w:(y + 1) * w])
    out_path.write_bytes(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0))
                         + png_chunk(b"PLTE", b"".join(colours)) + png_chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                         + png_chunk(b"IEND", b""))


def main():
    # Start from empty folders, so a layout that changed leaves no stale drawing behind.
    shutil.rmtree(out_root() / "assets" / ART, ignore_errors=True)
    layouts = [f() for f in LAYOUTS]
    assert len(layouts) == 72 == len(COUNTS)
    for k, ((cells, _), want) in enumerate(zip(layouts, COUNTS), start=1):
        assert len(cells) == want, f"layout {k}: {len(cells)} cells, the board's table says {want}"
    assert sum(COUNTS) == 232 and len(BACKGROUNDS) == 37

    slot = 1
    for k, (cells, decor) in enumerate(layouts, start=1):
        for cell in cells:
            if not cell.plain_rect():
                g.write(f"{ART}/masks/a{slot}.svg", mask_svg(cell))
            slot += 1
        if decor:
            g.write(f"{ART}/decor/layout{k}.svg", decor_svg(decor))
        g.write(f"{ART}/templates/marco{k}.svg", template_svg(cells, decor))
    flat = {name for name, _ in SOLIDS} | {name for name, *_ in GRADIENTS}
    textures = []
    for i, (name, draw) in enumerate(BACKGROUNDS, start=1):
        if is_texture(name):
            textures.append((background_svg(draw, TEXTURE_UNITS, BOARD), out(f"assets/{ART}/{background_file(i, name)}")))
        elif name not in flat:
            g.write(f"{ART}/{background_file(i, name)}", background_svg(draw, BOARD))
        g.write(f"{ART}/swatches/fra{i}.svg", swatch_svg(draw))
    # Each texture's palette is made pixel by pixel in Python: side by side, one process each.
    with ProcessPoolExecutor(max_workers=len(textures)) as pool:
        list(pool.map(texture_png, *zip(*textures)))
    g.write(f"{ART}/search.svg", search_button_svg())
    g.write(f"{ART}/trash.svg", trash_icon_svg())
    g.write(f"{ART}/templates.svg", grid_icon_svg())

    write_json("assets/scenes/collage.json", scenes(layouts))


if __name__ == "__main__":
    main()
