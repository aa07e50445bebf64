# SPDX-License-Identifier: GPL-3.0-or-later
"""The special effects' designs: one drawing function per family, called by the table in
gen_fx_screen.py with each effect's own values. Everything is drawn over the photo on
the 1024 x 768 canvas; windows are holes in the art, overlays are soft and partly clear."""
import math

from fx_art import (FULL, H, W, Batch, n, barcode, circle_d, leaf_d, maple_d, oval_d, q, box, bunting, circle, clipped, cloud_shapes, confetti, drop_shadow, ell,
                        ellipse_d, flower, frame, glow_stroke, group, heart_d, inner_shadow, jagged, keyhole_d, leaf,
                        line, maple, path, pin, poly_d, rect, rect_d, rect_pts, ring, rounded_poly_d, scatter, sparkle,
                        speckle, star_points, tape, text, turned, vignette, wavy, wood)

SERIF = "DejaVu Serif"
MONO = "DejaVu Sans Mono"


def backdrop(cv, kind, colours):
    """The surface around a window, over the whole canvas (cut by the caller's mask or frame)."""
    if kind == "wood":
        return wood(cv, FULL, *colours)
    if kind == "cork":
        return speckle(cv, FULL, colours[0], colours[1:], 900, (1.5, 4.5))
    if kind == "paper":
        return speckle(cv, FULL, colours[0], colours[1:], 500, (0.6, 1.8), opacity=(0.15, 0.45))
    if kind == "gradient":
        return rect(0, 0, W, H, cv.linear([(0, colours[0]), (1, colours[1])], 0, 0, W * 0.3, H))
    if kind == "radial":
        return rect(0, 0, W, H, cv.radial([(0, colours[0]), (1, colours[1])], W / 2, H * 0.45, W * 0.7))
    return rect(0, 0, W, H, colours[0])


def masked(cv, inner, holes):
    """`inner` art shown everywhere but the holes (path data list, not overlapping): a clip by
    the even-odd rule, which is far cheaper to draw than a mask."""
    return clipped(cv, FULL + "".join(holes), inner)


# ---------------------------------------------------------------------------------------------
# A: instant prints


def instant(cv, surface, colours, prints, pinned=False, taped=False, caption=None):
    """Instant prints lying on a surface; each print is (cx, cy, width, turn): a square-ish
    window in a white card with the wide bottom margin of instant film."""
    holes, cards = [], []
    for cx, cy, w, deg in prints:
        hw = w * 0.88
        ch = hw * 0.82 + w * 0.06 + w * 0.22
        top = cy - ch / 2
        card = turned(rect_pts(cx - w / 2, top, w, ch), cx, cy, deg)
        win = turned(rect_pts(cx - hw / 2, top + w * 0.06, hw, hw * 0.82), cx, cy, deg)
        holes.append(poly_d(win))
        cards.append((card, win, cx, cy, w, ch, deg, top))
    # Each card lies over the ones before it, its own window cut out of it alone.
    cv.add(masked(cv, [backdrop(cv, surface, colours)], holes))
    for (card, win, *_), hole in zip(cards, holes):
        cv.add(masked(cv, [drop_shadow(poly_d(card), 7, 12, 0.18, 22),
                           path(poly_d(card), cv.linear([(0, "#fdfdfb"), (1, "#eeece6")], 0, 0, 0, H))], [hole]))
        cv.add(inner_shadow(poly_d(win), 0.22, 8))
    for card, win, cx, cy, w, ch, deg, top in cards:
        if pinned:
            px, py = turned([(cx, top + 14)], cx, cy, deg)[0]
            cv.add(pin(px, py, "#d8453b", 15))
        if taped:
            for side in (-1, 1):
                tx, ty = turned([(cx + side * w * 0.42, top + 4)], cx, cy, deg)[0]
                cv.add(tape(tx, ty, 96, 30, deg + side * 38, cv.rng.choice(["#f6d37a", "#9ad3c9", "#f4a6a6"]), 0.72))
        if caption:
            x, y = turned([(cx, top + ch - w * 0.08)], cx, cy, deg)[0]
            cv.add(text(x, y, caption, w * 0.06, "#3a3a48", family=SERIF, anchor="middle",
                        transform=f"rotate({n(deg)} {n(x)} {n(y)})", font_style="italic"))
    cv.add(vignette(cv, "#000", 0.3, 0.55))


# ---------------------------------------------------------------------------------------------
# B: film


def sprockets(y, h, x0, x1, pitch, colour, w=20, r=4):
    return "".join(rect(x, y, w, h, colour, r) for x in _steps(x0, x1, pitch))


def _steps(x0, x1, pitch):
    x = x0
    while x < x1:
        yield x
        x += pitch


def film_strip(cv, base, edge_text, tint=None, holes_colour="#f5f1e6", numbers=True, slanted=0):
    band_top, band_h = 96, 576
    win = (150, 150, 724, 468)
    hole = rect_d(*win, 10)
    side_l = rect_d(-20, 150, 124, 468, 10)
    side_r = rect_d(920, 150, 124, 468, 10)
    inner = [rect(0, 0, W, H, cv.linear([(0, "#2b2b30"), (1, "#121215")], 0, 0, 0, H)),
             rect(0, band_top, W, band_h, base),
             path(side_l, "#000", fill_opacity=0.45), path(side_r, "#000", fill_opacity=0.45),
             sprockets(band_top + 16, 30, 14, W, 52, holes_colour),
             sprockets(band_top + band_h - 46, 30, 14, W, 52, holes_colour)]
    if numbers:
        for i, x in enumerate((130, 512, 900)):
            inner.append(text(x, band_top + band_h - 58, f"{14 + i}" if i != 1 else "15A", 16, edge_text, family=MONO,
                              anchor="middle", font_weight="bold"))
        inner.append(text(180, band_top + 62, "TINTA 400  ▸", 16, edge_text, family=MONO, letter_spacing=3))
        inner.append(text(640, band_top + 62, "SAFETY FILM  ▸  24", 16, edge_text, family=MONO, letter_spacing=3))
    cv.add(masked(cv, inner, [hole]))
    if tint:
        cv.add(path(hole, tint[0], fill_opacity=tint[1]))
    cv.add(inner_shadow(hole, 0.5, 10))
    cv.add(rect(0, band_top, W, 4, "#fff", fill_opacity=0.08))


def slide_mount(cv):
    glow = cv.radial([(0, "#ffffff"), (0.7, "#e9f1ff"), (1, "#9fb4d6")], W / 2, H / 2, W * 0.7)
    mount = rect_d(202, 74, 620, 620, 22)
    hole = rect_d(262, 174, 500, 380, 26)
    box_ = [rect(0, 0, W, H, glow)] + [line(x, 0, x, H, "#8aa0c4", 1, stroke_opacity=0.25) for x in range(0, W, 64)]
    box_.append(drop_shadow(mount, 5, 8, 0.14, 16))
    cv.add(masked(cv, box_, [hole]))
    cv.add(ring(mount, hole, cv.linear([(0, "#fbfbf8"), (1, "#e4e2da")], 0, 74, 0, 694)))
    cv.add(path(hole, stroke="#c9c6bb", stroke_width=6))
    cv.add(inner_shadow(hole, 0.3, 8))
    cv.add(text(512, 128, "TINTA  ·  COLOUR SLIDE", 20, "#6d6a62", family=MONO, anchor="middle", letter_spacing=4))
    cv.add(text(512, 630, "No. 07   ·   SUMMER", 22, "#6d6a62", family=SERIF, anchor="middle", font_style="italic"))
    for cx, cy in ((240, 112), (784, 112), (240, 656), (784, 656)):
        cv.add(circle(cx, cy, 7, "#d6d3c9"))


# ---------------------------------------------------------------------------------------------
# C: paper edges


def torn_paper(cv, surface, colours, paper="#fbfaf6", burnt=False, deckle=False, sepia=None):
    rng = cv.rng
    outer_pts = rect_pts(96, 70, 832, 628)
    if deckle:
        outer = wavy(outer_pts, 9, 5.5)
        inner = rect_pts(140, 112, 744, 544)
    elif burnt:
        outer = jagged(outer_pts, 20, 18, rng)
        inner = jagged(rect_pts(120, 94, 784, 580), 12, 13, rng)
    else:
        outer = jagged(outer_pts, 7, 12, rng)
        inner = jagged(rect_pts(112, 86, 800, 596), 4, 11, rng)
    od, idd = poly_d(outer), poly_d(inner)
    cv.add(masked(cv, [backdrop(cv, surface, colours), drop_shadow(od, 4, 8, 0.2, 16, layers=1) if not burnt else ""], [idd]))
    if burnt:
        char = cv.radial([(0, "#2a140a", 0.0), (0.7, "#3a1c0c", 0.35), (1, "#1a0c06", 0.9)], W / 2, H / 2, W * 0.56, sy=0.78)
        cv.add(path(FULL + idd, "#1b0d07", fill_rule="evenodd", fill_opacity=0.0))
        cv.add(ring(od, idd, "#22120a"))
        cv.add(path(idd, stroke="#ff8a2b", stroke_width=3, stroke_opacity=0.75, stroke_linejoin="round"))
        cv.add(path(idd, stroke="#ffcf6a", stroke_width=1, stroke_opacity=0.8, stroke_linejoin="round"))
        for k, op in ((26, 0.35), (50, 0.2), (90, 0.12)):
            cv.add(path(idd, stroke="#5a2a0e", stroke_width=k, stroke_opacity=op, stroke_linejoin="round"))
        cv.add(rect(0, 0, W, H, char))
        embers = Batch()
        for x, y in scatter(rng, 40, 100, 80, 924, 690):
            embers.add(circle_d(x, y, rng.uniform(0.8, 2.2)), "#ffb34a", fill_opacity=q(rng.uniform(0.4, 0.9), 0.25))
        cv.add(embers.svg())
    else:
        cv.add(ring(od, idd, paper))
        cv.add(path(idd, stroke="#000", stroke_opacity=0.08, stroke_width=2))
        if deckle:
            cv.add(path(rect_d(140, 112, 744, 544), stroke="#d9d2bf", stroke_width=2))
        fibres = Batch()
        for x, y in scatter(rng, 120, 96, 70, 928, 698, avoid=(130, 104, 764, 560)):
            fibres.add(f"M{n(x)} {n(y)}l{n(rng.uniform(-6, 6))} {n(rng.uniform(-6, 6))}", stroke="#b8b2a2", stroke_width=0.8,
                       stroke_opacity=0.5)
        cv.add(fibres.svg())
    if sepia:
        cv.add(path(idd, sepia[0], fill_opacity=sepia[1]))
    cv.add(inner_shadow(idd, 0.2, 6))


# ---------------------------------------------------------------------------------------------
# D: post


def perforated(x, y, w, h, r, pitch):
    """A stamp's outline: circles bitten out along every edge."""
    holes = []
    for cx in _steps(x + pitch / 2, x + w, pitch):
        holes += [(cx, y), (cx, y + h)]
    for cy in _steps(y + pitch / 2, y + h, pitch):
        holes += [(x, cy), (x + w, cy)]
    return holes


def stamp(cv, x, y, w, h, win_inset, value, country, ink="#b23a3a", envelope=True, deg=0):
    holes = perforated(x, y, w, h, 9, 26)
    body = rect_d(x, y, w, h)
    win = rect_d(x + win_inset, y + win_inset, w - 2 * win_inset, h - 2 * win_inset - 34)
    cx, cy = x + w / 2, y + h / 2
    m = cv.mask(path(body, "#fff"), "".join(circle(a, b, 9, "#000") for a, b in holes) + path(win, "#000"))
    art = [drop_shadow(body, 4, 6, 0.12, 10),
           rect(x, y, w, h, cv.linear([(0, "#fffdf8"), (1, "#f1ece0")], x, y, x, y + h)),
           path(rect_d(x + win_inset - 8, y + win_inset - 8, w - 2 * win_inset + 16, h - 2 * win_inset - 18), ink),
           text(x + w - win_inset, y + h - 18, value, 30, ink, family=SERIF, anchor="end", font_weight="bold"),
           text(x + win_inset, y + h - 20, country, 18, ink, family=SERIF, letter_spacing=3)]
    return group(art, mask=m, transform=f"rotate({n(deg)} {n(cx)} {n(cy)})"), win


def stamp_effect(cv):
    env = [backdrop(cv, "paper", ["#dfe8ef", "#b9c7d4", "#ffffff"])]
    art, win = stamp(cv, 190, 64, 644, 640, 44, "45c", "TINTA POST")
    cv.add(masked(cv, env, [win]))
    cv.add(art)
    cv.add(inner_shadow(win, 0.25, 6))
    # the postmark's wavy lines over the corner of the stamp
    for k in range(5):
        y = 120 + k * 22
        cv.add(path(f"M620 {y}q30 -14 60 0t60 0t60 0t60 0t60 0", stroke="#2b2b33", stroke_width=3, stroke_opacity=0.55))
    cv.add(circle(620, 150, 64, "none", stroke="#2b2b33", stroke_width=4, stroke_opacity=0.6))
    cv.add(text(620, 146, "TINTA", 18, "#2b2b33", family=MONO, anchor="middle", fill_opacity=0.6, letter_spacing=2))
    cv.add(text(620, 170, "23·XII", 16, "#2b2b33", family=MONO, anchor="middle", fill_opacity=0.6))


def postcard(cv):
    card = rect_d(40, 60, 944, 648, 6)
    hole = rect_d(68, 88, 560, 592, 4)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#5b6f7d"), (1, "#2f3b46")], 0, 0, W, H))]
    bg.append(drop_shadow(card, 6, 10, 0.25, 20))
    cv.add(masked(cv, bg, [hole]))
    cv.add(ring(card, hole, "#f7f1e3"))
    for y in (420, 480, 540, 600):
        cv.add(line(670, y, 950, y, "#9c8f78", 2))
    cv.add(line(650, 100, 650, 680, "#c7b99c", 2))
    cv.add(text(670, 130, "Greetings from", 26, "#6b5b43", family=SERIF, font_style="italic"))
    cv.add(text(670, 170, "somewhere lovely", 26, "#6b5b43", family=SERIF, font_style="italic"))
    cv.add(text(670, 230, "Wish you were here —", 20, "#3d4e8a", family=SERIF, font_style="italic"))
    cv.add(text(670, 262, "the light is golden,", 20, "#3d4e8a", family=SERIF, font_style="italic"))
    cv.add(text(670, 294, "the coffee strong.", 20, "#3d4e8a", family=SERIF, font_style="italic"))
    art, win = stamp(cv, 846, 300, 110, 90, 10, "", "", "#3a7ab2")
    cv.add(rect(856, 310, 90, 46, cv.linear([(0, "#8bc3e8"), (1, "#3a7ab2")], 0, 310, 0, 356)))
    cv.add(art)
    cv.add(circle(820, 330, 48, "none", stroke="#303040", stroke_width=3, stroke_opacity=0.55))
    for k in range(4):
        cv.add(path(f"M780 {372 + k * 14}q20 -10 40 0t40 0t40 0t40 0", stroke="#303040", stroke_width=2.5, stroke_opacity=0.5))
    cv.add(text(820, 336, "POST", 15, "#303040", family=MONO, anchor="middle", fill_opacity=0.6))
    cv.add(inner_shadow(hole, 0.2, 6))


def airmail(cv):
    env = rect_d(30, 40, 964, 688, 8)
    hole = rect_d(150, 190, 560, 420, 6)
    stripes = []
    for i in range(-40, 60):
        x = i * 44
        stripes.append(path(poly_d([(x, 0), (x + 22, 0), (x + 22 - H, H), (x - H, H)]), "#c8352e" if i % 2 else "#23408e"))
    border = clipped(cv, env + rect_d(62, 72, 900, 624, 4), stripes)
    base = [rect(0, 0, W, H, cv.linear([(0, "#3d3a36"), (1, "#201f1d")], 0, 0, 0, H)),
            drop_shadow(env, 5, 10, 0.3, 20),
            path(env, "#efe6d0"), border]
    cv.add(masked(cv, base, [hole]))
    cv.add(path(hole, stroke="#cdbf9f", stroke_width=3))
    cv.add(inner_shadow(hole, 0.3, 8))
    cv.add(rect(90, 100, 230, 56, "#23408e", 6))
    cv.add(text(205, 138, "PAR AVION", 26, "#fff", family=SERIF, anchor="middle", font_weight="bold", letter_spacing=2))
    art, win = stamp(cv, 770, 96, 160, 190, 16, "2€", "AIR", "#c8352e", deg=4)
    cv.add(group([rect(786, 112, 128, 124, cv.linear([(0, "#f7b15a"), (1, "#d9523b")], 0, 112, 0, 236)),
                  path("M800 210l40 -50 26 30 18 -18 30 38z", "#7b2d20", fill_opacity=0.7),
                  circle(880, 140, 14, "#fff3c4")], transform="rotate(4 850 191)"))
    cv.add(art)
    cv.add(circle(770, 300, 70, "none", stroke="#2a2a35", stroke_width=4, stroke_opacity=0.55))
    cv.add(circle(770, 300, 56, "none", stroke="#2a2a35", stroke_width=2, stroke_opacity=0.45))
    cv.add(text(770, 296, "AIR MAIL", 16, "#2a2a35", family=MONO, anchor="middle", fill_opacity=0.6))
    cv.add(text(770, 318, "23 DEC", 14, "#2a2a35", family=MONO, anchor="middle", fill_opacity=0.6))
    for k in range(5):
        cv.add(path(f"M610 {256 + k * 16}q24 -10 48 0t48 0t48 0t48 0", stroke="#2a2a35", stroke_width=2.5, stroke_opacity=0.45))
    for i, y in enumerate((660, 690)):
        cv.add(line(740, y - 20, 940, y - 20, "#8d7f62", 2))


# ---------------------------------------------------------------------------------------------
# E: framed


def moulding(cv, outer, inner, fill, bevel_light="#fff", bevel_dark="#000"):
    """A picture frame between two rectangles (x, y, w, h), with lit top and left bevels."""
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    od, idd = rect_d(*outer), rect_d(*inner)
    parts = [ring(od, idd, fill)]
    top = poly_d([(ox, oy), (ox + ow, oy), (ix + iw, iy), (ix, iy)])
    left = poly_d([(ox, oy), (ix, iy), (ix, iy + ih), (ox, oy + oh)])
    bottom = poly_d([(ox, oy + oh), (ix, iy + ih), (ix + iw, iy + ih), (ox + ow, oy + oh)])
    right = poly_d([(ox + ow, oy), (ox + ow, oy + oh), (ix + iw, iy + ih), (ix + iw, iy)])
    parts += [path(top, bevel_light, fill_opacity=0.18), path(left, bevel_light, fill_opacity=0.1),
              path(bottom, bevel_dark, fill_opacity=0.22), path(right, bevel_dark, fill_opacity=0.14)]
    for a, b in (((ox, oy), (ix, iy)), ((ox + ow, oy), (ix + iw, iy)), ((ox, oy + oh), (ix, iy + ih)), ((ox + ow, oy + oh), (ix + iw, iy + ih))):
        parts.append(line(*a, *b, bevel_dark, 1.5, stroke_opacity=0.35))
    return "".join(parts)


def gilt(cv):
    outer, inner = (0, 0, W, H), (96, 92, 832, 584)
    gold = cv.linear([(0, "#fff1b8"), (0.25, "#d9a441"), (0.5, "#8a5a16"), (0.75, "#e8bf5c"), (1, "#6e4512")], 0, 0, W, H)
    cv.add(moulding(cv, outer, inner, gold))
    cv.add(path(rect_d(24, 22, 976, 724), stroke="#6e4512", stroke_width=5, stroke_opacity=0.7))
    cv.add(path(rect_d(60, 56, 904, 656), stroke="#fff1b8", stroke_width=3, stroke_opacity=0.6))
    for d in (rect_d(40, 38, 944, 692),):
        cv.add(path(d, stroke="#f7d77a", stroke_width=9, stroke_dasharray="2 12", stroke_linecap="round"))
    for cx, cy, sx, sy in ((0, 0, 1, 1), (W, 0, -1, 1), (0, H, 1, -1), (W, H, -1, -1)):
        orn = [path("M10 10C70 10 120 30 150 70C110 52 70 56 52 86C40 60 20 50 10 10Z", gold, stroke="#5a3a0c", stroke_width=2),
               path("M20 20C20 80 36 118 74 150C56 110 60 76 88 56C60 44 46 28 20 20Z", gold, stroke="#5a3a0c", stroke_width=2),
               circle(60, 60, 16, "#fbe7a1", stroke="#7a5212", stroke_width=3),
               circle(56, 56, 5, "#fff", fill_opacity=0.7)]
        cv.add(group(orn, transform=f"translate({cx} {cy}) scale({sx} {sy})"))
    cv.add(path("".join(oval_d(x, y, 18, 8, 0) for x in range(180, 860, 110) for y in (46, H - 46)), "#fbe7a1", stroke="#7a5212",
                stroke_width=2))
    cv.add(path(rect_d(*inner), stroke="#3b2406", stroke_width=6))
    cv.add(path(rect_d(104, 100, 816, 568), stroke="#f2cf72", stroke_width=3))
    cv.add(inner_shadow(rect_d(107, 103, 810, 562), 0.45, 12))


def wood_frame(cv):
    outer, inner = (0, 0, W, H), (84, 84, 856, 600)
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    pieces = [(poly_d([(0, 0), (W, 0), (ix + iw, iy), (ix, iy)]), True), (poly_d([(0, H), (ix, iy + ih), (ix + iw, iy + ih), (W, H)]), True),
              (poly_d([(0, 0), (ix, iy), (ix, iy + ih), (0, H)]), False), (poly_d([(W, 0), (W, H), (ix + iw, iy + ih), (ix + iw, iy)]), False)]
    for d, horiz in pieces:
        cv.add(wood(cv, d, "#9b6a3f", "#5c3a1e", "#c4915f", horizontal=horiz, lines=45))
    cv.add(moulding(cv, outer, inner, "none"))
    cv.add(path(rect_d(66, 66, 892, 636), stroke="#3a2410", stroke_width=3, stroke_opacity=0.6))
    cv.add(path(rect_d(*inner), stroke="#2a180a", stroke_width=8))
    cv.add(inner_shadow(rect_d(88, 88, 848, 592), 0.5, 14))


def museum(cv):
    wall = [rect(0, 0, W, H, cv.linear([(0, "#2f4a43"), (1, "#1c2e2a")], 0, 0, 0, H))]
    for x in range(0, W, 8):
        wall.append(line(x, 0, x, H, "#000", 1, stroke_opacity=0.05))
    wall.append(rect(0, 0, W, H, cv.radial([(0, "#fff3d6", 0.35), (1, "#fff3d6", 0)], 512, 40, 520, sy=0.9)))
    frame_o = rect_d(212, 70, 600, 520)
    mat = rect_d(232, 90, 560, 480)
    hole = rect_d(300, 150, 424, 352)
    wall.append(drop_shadow(frame_o, 0, 24, 0.3, 40))
    cv.add(masked(cv, wall, [hole]))
    cv.add(ring(frame_o, mat, cv.linear([(0, "#3a3a3e"), (1, "#0d0d0f")], 0, 70, 0, 590)))
    cv.add(path(frame_o, stroke="#555", stroke_width=2))
    cv.add(ring(mat, hole, cv.linear([(0, "#fbfaf5"), (1, "#ecebe4")], 0, 90, 0, 570)))
    cv.add(path(hole, stroke="#d8d6cd", stroke_width=8, stroke_opacity=0.9))
    cv.add(inner_shadow(hole, 0.25, 6))
    # the plaque
    cv.add(drop_shadow(rect_d(412, 640, 200, 76, 3), 0, 4, 0.2, 8))
    cv.add(rect(412, 640, 200, 76, cv.linear([(0, "#e6d39a"), (0.5, "#b8954a"), (1, "#d9bf7a")], 412, 0, 612, 0), 3))
    cv.add(text(512, 670, "UNTITLED No. 74", 15, "#3a2a0c", family=SERIF, anchor="middle", font_weight="bold", letter_spacing=2))
    cv.add(text(512, 694, "photograph, 2026", 13, "#3a2a0c", family=SERIF, anchor="middle", font_style="italic"))
    cv.add(line(492, 4, 512, 70, "#999", 1.5, stroke_opacity=0.5))
    cv.add(line(532, 4, 512, 70, "#999", 1.5, stroke_opacity=0.5))


# ---------------------------------------------------------------------------------------------
# F: vignettes


def soft_oval(cv, colour, inner=0.55, strength=1.0, leak=None, rounded=False):
    if rounded:
        hole = rect_d(56, 48, 912, 672, 90)
        cv.add(frame("#fdfbf7", hole))
        cv.add(inner_shadow(hole, 0.12, 10))
        cv.add(path(hole, stroke="#fdfbf7", stroke_width=40, stroke_opacity=0.35))
    g = cv.radial([(0, colour, 0), (inner, colour, 0), (0.82, colour, strength * 0.75), (1, colour, strength)], W / 2, H / 2, W * 0.56,
                  sy=H / W * 1.08)
    cv.add(rect(0, 0, W, H, g))
    if leak:
        cv.add(rect(0, 0, W, H, cv.radial([(0, leak[0], 0.75), (0.45, leak[1], 0.35), (1, leak[1], 0)], 40, 120, 520)))
        cv.add(rect(0, 0, W, H, cv.radial([(0, "#fff3c8", 0.5), (1, "#fff3c8", 0)], 980, 700, 300)))


# ---------------------------------------------------------------------------------------------
# G, H: shaped windows


def shaped(cv, holes, bg, pattern=None, outline="#fff", outline_w=10, extras=None):
    """A window (or several) of any outline in a patterned backdrop, edged with a line."""
    base = [backdrop(cv, *bg)]
    if pattern:
        base.append(pattern(cv))
    cv.add(masked(cv, base, holes))
    for d in holes:
        cv.add(inner_shadow(d, 0.25, 10))
        if outline:
            cv.add(path(d, stroke=outline, stroke_width=outline_w, stroke_linejoin="round"))
    if extras:
        extras(cv)


def heart_pattern(colour, opacity=0.25, step=86, size=26):
    def draw(cv):
        out = Batch()
        for j, y in enumerate(range(20, H + 40, step // 2 + 12)):
            for x in range(-20 + (j % 2) * step // 2, W + 40, step):
                out.add(heart_d(x, y, size, cv.rng.uniform(-18, 18)), colour, fill_opacity=opacity)
        return out.svg()
    return draw


def dots_pattern(colour, opacity=0.2, step=36, r=4):
    def draw(cv):
        return path("".join(circle_d(x + (y // step % 2) * step / 2, y, r) for y in range(0, H + step, step)
                            for x in range(0, W + step, step)), colour, fill_opacity=opacity)
    return draw


def rings_pattern(cx, cy, colour, opacity=0.18):
    def draw(cv):
        return "".join(circle(cx, cy, r, "none", stroke=colour, stroke_width=10, stroke_opacity=opacity) for r in range(360, 760, 48))
    return draw


def stars_pattern(count=90, colour="#fff"):
    def draw(cv):
        out = Batch()
        for x, y in scatter(cv.rng, count, 0, 0, W, H):
            r = cv.rng.uniform(2, 9)
            if r > 6:
                out.add(sparkle(x, y, r * 1.4).split('"')[1], colour, fill_opacity=q(cv.rng.uniform(0.5, 0.9), 0.2))
            else:
                out.add(circle_d(x, y, r / 3), colour, fill_opacity=q(cv.rng.uniform(0.3, 0.9), 0.2))
        return out.svg()
    return draw


def clouds_pattern(cv):
    out = []
    for cx, cy, s, op in ((140, 120, 260, 0.8), (900, 650, 320, 0.85), (880, 110, 200, 0.6), (130, 660, 230, 0.7)):
        for c in cloud_shapes(cx, cy, s):
            if c[0] == "flat":
                out.append(rect(c[1], c[2], c[3], c[4], "#fff", fill_opacity=op))
            else:
                out.append(circle(c[0], c[1], c[2], "#fff", fill_opacity=op))
    return group(out, opacity=0.9)


def cloud_window(cx, cy, s):
    """A cloud's outline as one path: arcs of its circles around its flat bottom."""
    pts = []
    bumps = [(-0.40, 0.10, 0.16), (-0.26, -0.06, 0.2), (-0.04, -0.16, 0.24), (0.2, -0.1, 0.2), (0.38, 0.06, 0.16)]
    d = f"M{n(cx - 0.5 * s)} {n(cy + 0.24 * s)}"
    for bx, by, r in bumps:
        ex = cx + (bx + r * 0.9) * s
        d += f"A{n(r * s)} {n(r * s)} 0 0 1 {n(ex)} {n(cy + (by + 0.02) * s)}"
    d += f"A{n(0.14 * s)} {n(0.14 * s)} 0 0 1 {n(cx + 0.5 * s)} {n(cy + 0.24 * s)}Z"
    return d


def keyhole_door(cv):
    door = [wood(cv, FULL, "#6e3f22", "#3e2110", "#8f5732", horizontal=False, lines=70)]
    for x, y, w, h in ((80, 60, 380, 300), (564, 60, 380, 300), (80, 410, 380, 300), (564, 410, 380, 300)):
        door.append(path(rect_d(x, y, w, h, 4), stroke="#2a150a", stroke_width=10, stroke_opacity=0.5))
        door.append(path(rect_d(x + 10, y + 10, w - 20, h - 20, 4), stroke="#a46a40", stroke_width=3, stroke_opacity=0.5))
    plate = rect_d(382, 70, 260, 628, 130)
    door.append(drop_shadow(plate, 4, 8, 0.3, 14))
    door.append(path(plate, cv.linear([(0, "#f6dd8e"), (0.5, "#b58a33"), (1, "#e3c26a")], 382, 0, 642, 0)))
    door.append(path(rect_d(396, 84, 232, 600, 116), stroke="#7a5614", stroke_width=3))
    for cy in (120, 648):
        door.append(circle(512, cy, 10, "#7a5614"))
        door.append(line(504, cy, 520, cy, "#f6dd8e", 2))
    hole = keyhole_d(512, 384, 470)
    cv.add(masked(cv, door, [hole]))
    cv.add(inner_shadow(hole, 0.7, 22))
    cv.add(vignette(cv, "#000", 0.45, 0.5))


# ---------------------------------------------------------------------------------------------
# I: screens


def phone_in_hand(cv):
    room = [rect(0, 0, W, H, cv.linear([(0, "#d9c3a5"), (1, "#8d7a64")], 0, 0, W, H))]
    for cx, cy, r, c in ((160, 140, 120, "#f4e3c3"), (880, 200, 160, "#b4c7c9"), (700, 640, 140, "#c99b74")):
        room.append(circle(cx, cy, r, c, fill_opacity=0.35))
    body = rect_d(92, 132, 840, 470, 58)
    hole = rect_d(150, 158, 724, 418, 22)
    room.append(drop_shadow(body, 10, 18, 0.3, 30))
    room.append(path(body, cv.linear([(0, "#3a3b40"), (1, "#111114")], 0, 132, 0, 602)))
    room.append(path(rect_d(100, 140, 824, 454, 52), stroke="#6a6b72", stroke_width=3))
    # hands: a thumb and fingers on both sides
    skin = cv.linear([(0, "#f0c4a0"), (1, "#c98f6b")], 0, 300, 0, 768)
    for sx in (1, -1):
        hand = (f"M{n(512 - sx * 560)} 768C{n(512 - sx * 520)} 640 {n(512 - sx * 470)} 560 {n(512 - sx * 430)} 520"
                f"C{n(512 - sx * 400)} 480 {n(512 - sx * 380)} 470 {n(512 - sx * 350)} 500"
                f"C{n(512 - sx * 330)} 530 {n(512 - sx * 360)} 580 {n(512 - sx * 380)} 620"
                f"L{n(512 - sx * 330)} 768Z")
        room.append(path(hand, skin))
        room.append(path(hand, stroke="#a06a4a", stroke_width=2, stroke_opacity=0.5))
        thumb = ell(512 - sx * 385, 520, 44, 26, "#eab894", transform=f"rotate({-sx * 35} {512 - sx * 385} 520)")
        room.append(thumb)
    cv.add(masked(cv, room, [hole]))
    cv.add(circle(122, 367, 10, "#222", stroke="#444", stroke_width=2))
    cv.add(path(hole, stroke="#000", stroke_width=4))
    cv.add(path(poly_d([(150, 158), (560, 158), (330, 576), (150, 576)]), "#fff", fill_opacity=0.07))


def old_tv(cv):
    room = [rect(0, 0, W, H, cv.linear([(0, "#b88b5a"), (1, "#6f4f33")], 0, 0, 0, H))]
    for x in range(0, W, 40):
        room.append(rect(x, 0, 20, H, "#fff", fill_opacity=0.04))
    cab = rect_d(100, 70, 824, 630, 46)
    room.append(drop_shadow(cab, 8, 16, 0.35, 30))
    room.append(wood(cv, cab, "#7d4a24", "#4a2a12", "#a8693a", lines=50, bounds=(100, 70, 924, 700)))
    room.append(path(rect_d(130, 100, 560, 470, 60), "#1c1c1c"))
    room.append(path(rect_d(720, 100, 176, 570, 16), "#2b1a0d", fill_opacity=0.45))
    for i, cy in enumerate((180, 300)):
        room.append(circle(808, cy, 46, cv.linear([(0, "#ddd"), (1, "#777")], 0, cy - 46, 0, cy + 46)))
        room.append(line(808, cy, 808 + 32 * math.cos(i + 0.5), cy - 32 * math.sin(i + 0.5), "#333", 6, stroke_linecap="round"))
    for y in range(400, 640, 18):
        room.append(rect(744, y, 128, 8, "#1a0f07", 4))
    room.append(rect(200, 700, 60, 40, "#2b1a0d"))
    room.append(rect(764, 700, 60, 40, "#2b1a0d"))
    hole = rect_d(156, 126, 508, 418, 70)
    cv.add(masked(cv, room, [hole]))
    cv.add(path("".join(rect_d(156, y, 508, 1.6) for y in range(126, 544, 4)), "#000", fill_opacity=0.12))
    cv.add(path(hole, cv.radial([(0, "#fff", 0.0), (0.7, "#000", 0.1), (1, "#000", 0.55)], 410, 335, 330)))
    cv.add(path(hole, stroke="#0b0b0b", stroke_width=10))
    cv.add(path("M190 160Q300 136 420 150Q300 170 200 260Z", "#fff", fill_opacity=0.12))


def laptop(cv):
    desk = [rect(0, 0, W, H, cv.linear([(0, "#e8e4dc"), (1, "#cfc8bb")], 0, 0, 0, 560)),
            wood(cv, rect_d(0, 560, W, 208), "#b98a5d", "#7a5330", "#d5a97a", bounds=(0, 560, W, H), lines=40),
            rect(0, 560, W, 6, "#000", fill_opacity=0.15)]
    lid = rect_d(172, 40, 680, 470, 24)
    hole = rect_d(198, 66, 628, 400, 6)
    base = poly_d([(120, 522), (904, 522), (980, 596), (44, 596)])
    desk += [drop_shadow(base, 0, 14, 0.25, 24), path(lid, cv.linear([(0, "#2d2f35"), (1, "#15161a")], 0, 40, 0, 510)),
             path(base, cv.linear([(0, "#d6d8dd"), (1, "#a5a8ae")], 0, 522, 0, 596)),
             rect(120, 510, 784, 14, "#b9bcc2"), rect(440, 578, 144, 12, "#8d9096", 6)]
    desk.append(path("".join(rect_d(180 + k * 48 + r * 10, 532 + r * 14, 40, 9, 2) for r in range(3) for k in range(14)), "#4a4c52",
                     fill_opacity=0.6))
    # a cup and a plant on the desk
    desk += [drop_shadow(rect_d(880, 440, 96, 120, 14), 4, 6, 0.2, 12), rect(880, 440, 96, 120, "#f6f1e8", 14),
             path("M976 470c40 0 40 60 0 60", stroke="#f6f1e8", stroke_width=12),
             ell(928, 444, 44, 8, "#6b4630"), path("M910 420q10 -30 0 -60M940 420q10 -30 0 -60", stroke="#fff", stroke_width=3, stroke_opacity=0.5)]
    desk += [rect(40, 430, 90, 120, "#c0643e", 8)]
    for i in range(9):
        desk.append(leaf(85 + (i - 4) * 12, 380 - abs(i - 4) * 8, 42, (i - 4) * 18, "#3f8a4e" if i % 2 else "#2e6b3b"))
    cv.add(masked(cv, desk, [hole]))
    cv.add(circle(512, 54, 4, "#555"))
    cv.add(path(hole, stroke="#000", stroke_width=3))
    cv.add(path(poly_d([(198, 66), (520, 66), (330, 466), (198, 466)]), "#fff", fill_opacity=0.06))


# ---------------------------------------------------------------------------------------------
# J: outdoors


def city(cv, y0, colour, rng):
    blocks, lit = [], []
    x = -10
    while x < W:
        w = rng.uniform(50, 120)
        h = rng.uniform(80, 260)
        blocks.append(rect_d(x, y0 - h, w, h + 300))
        for wy in _steps(y0 - h + 16, y0 - 10, 26):
            for wx in _steps(x + 10, x + w - 14, 22):
                if rng.random() < 0.45:
                    lit.append(rect_d(wx, wy, 10, 12))
        x += w + rng.uniform(2, 10)
    return path("".join(blocks), colour) + path("".join(lit), "#ffe3a3", fill_opacity=0.55)


def billboard(cv):
    hole = rect_d(172, 92, 680, 400)
    sky = [rect(0, 0, W, H, cv.linear([(0, "#f4a66a"), (0.55, "#e8759a"), (1, "#5b4a8c")], 0, 0, 0, 620))]
    sky.append(city(cv, 640, "#3a3158", cv.rng))
    sky.append(rect(0, 640, W, 128, "#2a2538"))
    for x in range(0, W, 120):
        sky.append(rect(x + 20, 700, 60, 8, "#f1e6c8", fill_opacity=0.6))
    sky += [rect(330, 500, 26, 150, "#2b2b33"), rect(668, 500, 26, 150, "#2b2b33"),
            rect(150, 70, 724, 444, "#2b2b33", 4), rect(160, 514, 704, 14, "#3d3d47")]
    for x in (260, 512, 764):
        sky += [line(x, 514, x - 30, 470, "#3d3d47", 6), circle(x - 30, 470, 10, "#fff7d6")]
    sky.append(path("M900 640V380h10V640", "#222"))
    sky.append(ell(905, 372, 26, 10, "#333"))
    cv.add(masked(cv, sky, [hole]))
    cv.add(path(hole, cv.linear([(0, "#fff", 0.16), (0.5, "#fff", 0), (1, "#000", 0.1)], 0, 92, 0, 492)))


def bus_stop(cv):
    hole = rect_d(300, 110, 520, 430, 4)
    street = [rect(0, 0, W, H, cv.linear([(0, "#9fc3d8"), (1, "#d9e6ea")], 0, 0, 0, 500)),
              city(cv, 560, "#8aa2b3", cv.rng),
              rect(0, 560, W, 208, "#9a9a9a"), rect(0, 660, W, 108, "#5a5a60"), rect(0, 656, W, 8, "#d8d8d8"),
              rect(280, 60, 560, 30, "#1f5f8b"), rect(270, 90, 20, 560, "#c4c9cc"), rect(830, 90, 20, 560, "#c4c9cc"),
              rect(290, 92, 540, 468, "#1a1a1d"), rect(290, 560, 540, 40, "#c4c9cc")]
    street.append(text(560, 84, "CITY LINE  ·  STOP 52", 20, "#fff", anchor="middle", font_weight="bold", letter_spacing=2))
    street += [rect(120, 120, 14, 540, "#5e6a72"), circle(127, 120, 46, "#1f5f8b"), circle(127, 120, 38, "#fff"),
               text(127, 130, "BUS", 22, "#1f5f8b", anchor="middle", font_weight="bold")]
    street += [rect(880, 520, 30, 140, "#3a6b3a", 8), rect(900, 600, 100, 12, "#8d6a4a")]
    cv.add(masked(cv, street, [hole]))
    cv.add(path(hole, cv.linear([(0, "#fffbe6", 0.18), (1, "#fffbe6", 0)], 0, 110, 0, 540)))
    cv.add(path(hole, stroke="#e9edf0", stroke_width=8))
    cv.add(path(poly_d([(300, 110), (460, 110), (300, 360)]), "#fff", fill_opacity=0.1))


def cinema(cv):
    hole = rect_d(182, 82, 660, 380)
    hall = [rect(0, 0, W, H, "#120d14"),
            rect(0, 0, W, H, cv.radial([(0, "#6a5a7a", 0.6), (1, "#120d14", 0)], 512, 272, 520, sy=0.6))]
    for sx in (0, 1):
        x0 = 0 if sx == 0 else W - 150
        hall.append(rect(x0, 0, 150, H, cv.linear([(0, "#7a0f1c"), (0.5, "#b21f2d"), (1, "#5c0a14")], x0, 0, x0 + 150, 0)))
        for k in range(6):
            hall.append(line(x0 + 12 + k * 25, 0, x0 + 12 + k * 25, H, "#3a050b", 5, stroke_opacity=0.5))
    hall.append(rect(0, 0, W, 46, cv.linear([(0, "#5c0a14"), (1, "#b21f2d")], 0, 0, 0, 46)))
    for row, (y, r, colour) in enumerate(((560, 34, "#3a1a24"), (640, 40, "#2a121a"), (730, 46, "#1a0a10"))):
        x = -20 + row * 24
        seats, tops = [], []
        while x < W + 40:
            seats.append(rect_d(x - r, y - r, 2 * r, 2 * r + 60, r))
            tops.append(rect_d(x - r * 0.7, y - r, 1.4 * r, 6))
            x += 2 * r + 10
        hall += [path("".join(seats), colour), path("".join(tops), "#fff", fill_opacity=0.06)]
    cv.add(masked(cv, hall, [hole]))
    cv.add(path(hole, stroke="#fff", stroke_width=6, stroke_opacity=0.6))
    cv.add(path(poly_d([(182, 462), (842, 462), (1024, 768), (0, 768)]), cv.linear([(0, "#fff", 0.1), (1, "#fff", 0)], 0, 462, 0, 768)))
    cv.add(text(512, 520, "NOW SHOWING", 18, "#e9c46a", anchor="middle", letter_spacing=8, fill_opacity=0.8))


# ---------------------------------------------------------------------------------------------
# K: covers


def cover(cv, masthead, colour, lines, style):
    """A magazine cover over the photo, with its own masthead and lines of cover text."""
    shade = cv.linear([(0, "#000", 0.35), (0.3, "#000", 0), (0.7, "#000", 0), (1, "#000", 0.45)], 0, 0, 0, H)
    cv.add(rect(0, 0, W, H, shade))
    if style == "news":
        cv.add(frame(colour, rect_d(30, 30, 964, 708)))
        cv.add(rect(30, 30, 964, 130, colour))
        cv.add(text(60, 138, masthead, 120, "#fff", family=SERIF, weight="bold", letter_spacing=-2))
        cv.add(rect(30, 610, 520, 128, "#000", fill_opacity=0.72))
        cv.add(text(56, 662, lines[0], 40, "#fff", weight="bold"))
        cv.add(text(56, 708, lines[1], 24, "#f2f2f5"))
        cv.add(rect(800, 190, 170, 170, "#ffd23f"))
        cv.add(text(885, 262, "SPECIAL", 24, "#111", anchor="middle", weight="bold"))
        cv.add(text(885, 296, "ISSUE", 30, "#111", anchor="middle", weight="bold"))
        cv.add(text(960, 150, "DEC 2026  ·  $6.99", 18, "#fff", anchor="end"))
    elif style == "fashion":
        cv.add(text(512, 150, masthead, 168, "#fff", family=SERIF, anchor="middle", letter_spacing=18, fill_opacity=0.95))
        cv.add(text(512, 190, "THE STYLE ISSUE  ·  WINTER 2026", 18, "#fff", anchor="middle", letter_spacing=6))
        y = 300
        for i, s in enumerate(lines):
            cv.add(text(48, y, s, 30 if i % 2 == 0 else 20, colour if i % 2 == 0 else "#fff", weight="bold" if i % 2 == 0 else "normal"))
            y += 44 if i % 2 == 0 else 70
        cv.add(text(976, 690, "LOOK OF", 22, "#fff", anchor="end", letter_spacing=4))
        cv.add(text(976, 736, "THE YEAR", 44, colour, anchor="end", family=SERIF, weight="bold"))
    else:  # travel
        cv.add(frame("#fff", rect_d(22, 22, 980, 724)))
        cv.add(text(512, 132, masthead, 130, "#fff", family=SERIF, anchor="middle", weight="bold", letter_spacing=24))
        cv.add(line(300, 160, 724, 160, "#fff", 2))
        cv.add(text(512, 190, "47°22′N  8°32′E  ·  ISSUE 74", 18, "#fff", anchor="middle", letter_spacing=4, family=MONO))
        cv.add(circle(870, 300, 74, colour))
        cv.add(text(870, 296, "50", 52, "#fff", anchor="middle", weight="bold"))
        cv.add(text(870, 328, "PLACES", 18, "#fff", anchor="middle", letter_spacing=2))
        for i, s in enumerate(lines):
            cv.add(text(56, 560 + i * 44, s, 34 if i == 0 else 22, "#fff", weight="bold" if i == 0 else "normal"))
        cv.add(barcode(820, 640, 140, 56, cv.rng))
        cv.add(text(56, 720, "WANDER MORE, WORRY LESS", 14, "#fff", letter_spacing=4, fill_opacity=0.85))


# ---------------------------------------------------------------------------------------------
# L: light


def light_leak(cv, blobs):
    for cx, cy, r, colour, op in blobs:
        cv.add(rect(0, 0, W, H, cv.radial([(0, colour, op), (0.5, colour, op * 0.45), (1, colour, 0)], cx, cy, r)))


def bokeh(cv, colours, count=46):
    rng = cv.rng
    cv.add(rect(0, 0, W, H, cv.linear([(0, "#1a1030", 0.25), (1, "#1a1030", 0)], 0, 0, 0, H)))
    for x, y in scatter(rng, count, -40, -40, W + 40, H + 40):
        if 300 < x < 724 and 200 < y < 560 and rng.random() < 0.75:
            continue
        r = rng.uniform(14, 70)
        c = rng.choice(colours)
        op = rng.uniform(0.18, 0.45)
        cv.add(circle(x, y, r, cv.radial([(0, c, op * 0.6), (0.85, c, op), (1, c, 0)], x, y, r)))
        cv.add(circle(x, y, r * 0.96, "none", stroke=c, stroke_width=2, stroke_opacity=op * 0.8))


def sun_flare(cv):
    sx, sy = 860, 110
    cv.add(rect(0, 0, W, H, cv.radial([(0, "#fffbe8", 0.95), (0.08, "#fff2b8", 0.8), (0.3, "#ffb35a", 0.3), (1, "#ff8a3a", 0)], sx, sy, 700)))
    for k in range(16):
        a = math.radians(k * 22.5 + 7)
        cv.add(path(poly_d([(sx, sy), (sx + 900 * math.cos(a - 0.02), sy + 900 * math.sin(a - 0.02)),
                            (sx + 900 * math.cos(a + 0.02), sy + 900 * math.sin(a + 0.02))]), "#fff4d0", fill_opacity=0.07))
    # the ghosts along the line through the centre
    for t, r, c, op in ((0.45, 40, "#9fe3ff", 0.25), (0.7, 24, "#c7ffb0", 0.3), (1.05, 70, "#ffd0f0", 0.18), (1.3, 110, "#a0c8ff", 0.12),
                        (1.5, 18, "#fff", 0.35)):
        x, y = sx + (512 - sx) * t * 1.6, sy + (384 - sy) * t * 1.6
        cv.add(circle(x, y, r, cv.radial([(0, c, op * 0.3), (0.8, c, op), (1, c, 0)], x, y, r)))
    # a faint rainbow arc
    for i, c in enumerate(("#ff4b4b", "#ff9d3b", "#ffe94b", "#5bd46a", "#4ba3ff", "#8a5bff")):
        r = 640 - i * 14
        cv.add(path(f"M{n(sx - r)} {n(sy + 560)}A{n(r)} {n(r)} 0 0 1 {n(sx + r * 0.2)} {n(sy + 560 - r * 0.98)}", stroke=c,
                    stroke_width=14, stroke_opacity=0.09))


# ---------------------------------------------------------------------------------------------
# M: weather


def rain_glass(cv):
    rng = cv.rng
    cv.add(rect(0, 0, W, H, cv.linear([(0, "#6f8aa6", 0.35), (1, "#2d3e52", 0.4)], 0, 0, 0, H)))
    b = Batch()
    for _ in range(60):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        L = rng.uniform(60, 260)
        b.add(f"M{n(x)} {n(y)}q{n(rng.uniform(-8, 8))} {n(L / 2)} {n(rng.uniform(-6, 6))} {n(L)}", stroke="#dfeeff",
              stroke_width=q(rng.uniform(1.5, 4), 1), stroke_opacity=0.4, stroke_linecap="round")
    for _ in range(240):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(3, 13) if rng.random() < 0.85 else rng.uniform(14, 24)
        b.add(oval_d(x, y, r * 0.85, r, 0), "#0b1a2a", fill_opacity=0.28)
        b.add(oval_d(x, y - r * 0.1, r * 0.75, r * 0.85, 0), "#dfefff", fill_opacity=0.22)
        b.add(oval_d(x - r * 0.3, y - r * 0.4, r * 0.25, r * 0.2, 0), "#fff", fill_opacity=0.75)
        b.add(f"M{n(x - r * 0.6)} {n(y + r * 0.4)}q{n(r * 0.6)} {n(r * 0.6)} {n(r * 1.2)} 0", stroke="#fff", stroke_width=1.2,
              stroke_opacity=0.4)
    cv.add(b.svg())


def snow(cv, count=220, storm=False):
    rng = cv.rng
    if not storm:
        cv.add(rect(0, 0, W, H, cv.linear([(0, "#dfe9f5", 0.3), (0.5, "#dfe9f5", 0.0), (1, "#ffffff", 0.35)], 0, 0, 0, H)))
        cv.add(path(f"M0 {H}V700Q150 660 300 690T620 680T1024 670V{H}Z", "#fff", fill_opacity=0.9))
        cv.add(path("M0 720Q200 690 420 714T1024 700", stroke="#c8d8ea", stroke_width=3, stroke_opacity=0.7))
    b = Batch()
    for _ in range(count):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(1.5, 4.5) if rng.random() < 0.8 else rng.uniform(6, 11)
        if r > 6:
            b.add(circle_d(x, y, r), "#fff", fill_opacity=0.35)
            b.add(circle_d(x, y, r * 0.6), "#fff", fill_opacity=0.5)
        else:
            b.add(circle_d(x, y, r), "#fff", fill_opacity=q(rng.uniform(0.55, 0.95), 0.2))
    for _ in range(8 if not storm else 0):
        x, y, s = rng.uniform(40, W - 40), rng.uniform(40, H - 120), rng.uniform(10, 20)
        b.add("".join(f"M{n(x)} {n(y)}l{n(s * math.cos(a * math.pi / 3))} {n(s * math.sin(a * math.pi / 3))}" for a in range(6)),
              stroke="#fff", stroke_width=2, stroke_opacity=0.85, stroke_linecap="round")
    cv.add(b.svg())


def storm(cv):
    rng = cv.rng
    cv.add(rect(0, 0, W, H, cv.linear([(0, "#141a2e", 0.85), (0.45, "#263250", 0.35), (1, "#0e1220", 0.45)], 0, 0, 0, H)))
    for cx, cy, r in ((120, 30, 180), (420, 10, 220), (760, 40, 200), (980, 10, 160)):
        cv.add(circle(cx, cy, r, cv.radial([(0, "#0c1020", 0.8), (1, "#0c1020", 0)], cx, cy, r)))
    b = Batch()
    for _ in range(260):
        x, y = rng.uniform(-100, W), rng.uniform(-50, H)
        L = rng.uniform(20, 60)
        b.add(f"M{n(x)} {n(y)}l{n(L * 0.35)} {n(L)}", stroke="#cfd8ee", stroke_width=q(rng.uniform(0.8, 2), 0.6),
              stroke_opacity=q(rng.uniform(0.2, 0.5)))
    cv.add(b.svg())
    bolt = "M700 0L660 120L700 130L630 270L676 280L590 430"
    cv.add(rect(0, 0, W, H, cv.radial([(0, "#e8f0ff", 0.45), (1, "#e8f0ff", 0)], 650, 200, 380)))
    cv.add(glow_stroke(bolt, "#b9ccff", 5))
    cv.add(glow_stroke("M660 120L600 190M676 280L740 340", "#b9ccff", 2.5))


# ---------------------------------------------------------------------------------------------
# N: party


def balloons(cv):
    rng = cv.rng
    for x, y, r, c in ((90, 200, 78, "#ff5d73"), (210, 110, 64, "#ffc94b"), (120, 400, 58, "#4bc3ff"), (900, 160, 80, "#7b6bff"),
                       (800, 90, 56, "#3ecf8e"), (950, 380, 62, "#ff8a4b")):
        cv.add(path(f"M{n(x)} {n(y + r * 1.2)}c-20 60 30 120 {n(rng.uniform(-30, 30))} 260", stroke="#fff", stroke_width=2, stroke_opacity=0.7))
        cv.add(ell(x + 6, y + 8, r * 0.9, r * 1.15, "#000", fill_opacity=0.12))
        cv.add(ell(x, y, r * 0.9, r * 1.15, cv.radial([(0, "#fff", 0.9), (0.25, c), (1, c)], x - r * 0.35, y - r * 0.45, r * 1.6)))
        cv.add(path(poly_d([(x - 8, y + r * 1.22), (x + 8, y + r * 1.22), (x, y + r * 1.1)]), c))
        cv.add(ell(x - r * 0.35, y - r * 0.5, r * 0.16, r * 0.28, "#fff", fill_opacity=0.7, transform=f"rotate(-25 {n(x - r * 0.35)} {n(y - r * 0.5)})"))
    cv.add(confetti(cv, 40, ["#ff5d73", "#ffc94b", "#4bc3ff", "#3ecf8e"], avoid=(260, 160, 500, 460)))


def fireworks(cv):
    rng = cv.rng
    cv.add(rect(0, 0, W, H, cv.linear([(0, "#0a0c24", 0.8), (0.55, "#0a0c24", 0.25), (1, "#0a0c24", 0)], 0, 0, 0, H)))
    for cx, cy, R, c in ((200, 160, 150, "#ff5d73"), (820, 130, 170, "#ffd84b"), (540, 90, 100, "#7bdcff"), (960, 360, 90, "#b58bff"),
                         (70, 420, 90, "#7dffb0")):
        cv.add(circle(cx, cy, R, cv.radial([(0, c, 0.35), (1, c, 0)], cx, cy, R)))
        rays, sparks = [], []
        for k in range(28):
            a = k * math.tau / 28 + rng.uniform(-0.05, 0.05)
            r1 = R * rng.uniform(0.75, 1.0)
            x1, y1 = cx + r1 * math.cos(a), cy + r1 * math.sin(a) + r1 * 0.08
            rays.append(f"M{n(cx + R * 0.18 * math.cos(a))} {n(cy + R * 0.18 * math.sin(a))}Q{n(cx + r1 * 0.6 * math.cos(a))} "
                        f"{n(cy + r1 * 0.6 * math.sin(a))} {n(x1)} {n(y1)}")
            sparks.append(circle_d(x1, y1, 3))
        cv.add(path("".join(rays), stroke=c, stroke_width=2.2, stroke_opacity=0.8, stroke_linecap="round"))
        cv.add(path("".join(sparks), "#fff", fill_opacity=0.9))
        cv.add(circle(cx, cy, 8, "#fff", fill_opacity=0.8))
    cv.add(path(f"M0 {H}V700Q512 640 1024 700V{H}Z", "#000", fill_opacity=0.35))


# ---------------------------------------------------------------------------------------------
# O: texture


def grain(cv):
    rng = cv.rng
    cv.add(rect(0, 0, W, H, "#b0853f", fill_opacity=0.12))
    dots = Batch()
    for _ in range(2600):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        dots.add(rect_d(x, y, rng.uniform(0.8, 2.2), rng.uniform(0.8, 2.2)), "#000" if rng.random() < 0.6 else "#fff",
                 fill_opacity=q(rng.uniform(0.2, 0.45), 0.12))
    cv.add(dots.svg())
    for _ in range(14):
        x = rng.uniform(0, W)
        cv.add(path(f"M{n(x)} 0q{n(rng.uniform(-14, 14))} {n(H / 2)} {n(rng.uniform(-10, 10))} {H}", stroke="#fff" if rng.random() < 0.5 else "#000",
                    stroke_width=rng.uniform(0.6, 1.6), stroke_opacity=rng.uniform(0.2, 0.45)))
    for _ in range(6):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        cv.add(path(f"M{n(x)} {n(y)}c8 -6 14 4 22 -2s10 8 16 2", stroke="#111", stroke_width=1.4, stroke_opacity=0.5))
    cv.add(vignette(cv, "#1a1208", 0.55, 0.4))


def halftone(cv):
    """Printed dots, larger towards the edges, two inks at their own angles; each ink's dots
    are one path."""
    cv.add(rect(0, 0, W, H, "#fff4d8", fill_opacity=0.12))
    step = 28
    for colour, ang in (("#00a6d6", 15), ("#e0307a", 75)):
        a = math.radians(ang)
        out = []
        for j in range(-8, int(H / step) + 9):
            for i in range(-8, int(W / step) + 9):
                x0, y0 = i * step - W / 2, j * step - H / 2
                x = W / 2 + x0 * math.cos(a) - y0 * math.sin(a)
                y = H / 2 + x0 * math.sin(a) + y0 * math.cos(a)
                if not (-10 < x < W + 10 and -10 < y < H + 10):
                    continue
                d = math.hypot((x - W / 2) / W, (y - H / 2) / H)
                r = step * 0.44 * min(1, max(0, (d - 0.2) * 2.4)) ** 1.2  # clear in the middle
                if r > 2.4:
                    out.append(circle_d(x, y, r))
        cv.add(path("".join(out), colour, fill_opacity=0.36))


def old_paper(cv):
    rng = cv.rng
    cv.add(rect(0, 0, W, H, "#8a5a2a", fill_opacity=0.28))
    cv.add(rect(0, 0, W, H, cv.radial([(0, "#f1d9a8", 0.18), (0.6, "#b98a4a", 0.25), (1, "#4a2a10", 0.8)], W / 2, H / 2, W * 0.62, sy=0.8)))
    for cx, cy, r in ((780, 170, 90), (190, 600, 60), (860, 620, 40)):
        cv.add(circle(cx, cy, r, "none", stroke="#6b3f16", stroke_width=7, stroke_opacity=0.3))
        cv.add(circle(cx + 3, cy + 2, r - 6, "none", stroke="#6b3f16", stroke_width=2, stroke_opacity=0.35))
        cv.add(circle(cx, cy, r, cv.radial([(0, "#8a5a2a", 0.1), (1, "#8a5a2a", 0)], cx, cy, r)))
    b = Batch()
    for x, y in scatter(rng, 60, 0, 0, W, H):
        b.add(circle_d(x, y, rng.uniform(2, 9)), "#6b3f16", fill_opacity=q(rng.uniform(0.05, 0.18), 0.05))
    cv.add(b.svg())
    cv.add(line(W * 0.52, 0, W * 0.5, H, "#fff", 2, stroke_opacity=0.35))
    cv.add(line(W * 0.52 + 3, 0, W * 0.5 + 3, H, "#5a3010", 2, stroke_opacity=0.25))
    cv.add(line(0, H * 0.48, W, H * 0.5, "#fff", 2, stroke_opacity=0.3))
    cv.add(line(0, H * 0.48 + 3, W, H * 0.5 + 3, "#5a3010", 2, stroke_opacity=0.2))
    cv.add(path(poly_d(jagged([(0, 0), (W, 0), (W, 28), (0, 20)], 4, 12, rng)), "#3a2410", fill_opacity=0.35))


# ---------------------------------------------------------------------------------------------
# P: occasions and objects. Most are a window in a themed surround with a few props.


def card_window(cv, surround, hole, props=(), edge="#fff", edge_w=8, shadow=0.25):
    """A themed surround (a list of SVG pieces) with one window, then props over everything."""
    cv.add(masked(cv, surround, [hole]))
    cv.add(inner_shadow(hole, shadow, 10))
    if edge:
        cv.add(path(hole, stroke=edge, stroke_width=edge_w, stroke_linejoin="round"))
    for p in props:
        cv.add(p)


def birthday(cv):
    hole = rect_d(150, 150, 724, 500, 28)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#ffe1ea"), (1, "#ffd3a8")], 0, 0, W, H)), dots_pattern("#ff6b8a", 0.25, 40, 5)(cv),
          confetti(cv, 70, ["#ff5d73", "#ffc94b", "#4bc3ff", "#7b6bff", "#3ecf8e"], avoid=(140, 140, 744, 520))]
    props = [bunting(cv, 10, ["#ff5d73", "#ffc94b", "#4bc3ff", "#3ecf8e", "#7b6bff"], 36, 14),
             text(512, 718, "Happy Birthday!", 56, "#e0305a", family=SERIF, anchor="middle", font_weight="bold", font_style="italic",
                  stroke="#fff", stroke_width=3, paint_order="stroke")]
    for x, c in ((860, "#ff5d73"), (900, "#4bc3ff"), (940, "#ffc94b")):
        props += [rect(x - 7, 560, 14, 70, c, 3), ell(x, 548, 7, 14, "#ffb020"), ell(x, 552, 3, 7, "#fff6c4")]
    card_window(cv, bg, hole, props)


def love_letter(cv):
    hole = rect_d(230, 140, 564, 400, 6)
    env = poly_d([(60, 260), (512, 20), (964, 260), (964, 740), (60, 740)])
    bg = [rect(0, 0, W, H, cv.linear([(0, "#f6c6cf"), (1, "#e98da0")], 0, 0, 0, H)), heart_pattern("#fff", 0.25, 110, 22)(cv),
          path(env, "#c9506a"), path(poly_d([(60, 260), (512, 20), (964, 260), (512, 480)]), "#b23f5a"),
          drop_shadow(rect_d(190, 100, 644, 600, 4), 0, 8, 0.2, 16), rect(190, 100, 644, 600, "#fff8f2", 4)]
    for y in range(580, 690, 28):
        bg.append(line(240, y, 784, y, "#e8b8c2", 2))
    bg.append(text(240, 572, "My dearest,", 28, "#9a2c48", family=SERIF, font_style="italic"))
    props = [path(poly_d([(60, 740), (512, 430), (964, 740)]), "#d8607a"), path(poly_d([(60, 740), (512, 430), (964, 740)]), "none",
                                                                               stroke="#a8324e", stroke_width=2),
             circle(512, 520, 52, cv.radial([(0, "#e0455e"), (1, "#8e1a30")], 500, 505, 60)),
             path(heart_d(512, 520, 46), "#6e0f22", fill_opacity=0.55)]
    card_window(cv, bg, hole, props, edge="#f3d9de", edge_w=6)


def rings(cv):
    hole = ellipse_d(512, 360, 330, 270)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#fbf7ef"), (1, "#efe4cf")], 0, 0, 0, H))]
    b = Batch()
    for k in range(40):
        a = k * math.tau / 40
        b.add(leaf_d(512 + 372 * math.cos(a), 360 + 306 * math.sin(a), 16, math.degrees(a)), "#b9c9a8" if k % 2 else "#9fb38c")
    bg.append(b.svg())
    gold = cv.linear([(0, "#fff1b8"), (0.5, "#c9962f"), (1, "#f3d27a")], 0, 600, 0, 720)
    props = [path(hole, stroke="#d9b35c", stroke_width=4), path(ellipse_d(512, 360, 346, 286), stroke="#d9b35c", stroke_width=1.5),
             circle(470, 668, 48, "none", stroke=gold, stroke_width=14), circle(540, 668, 48, "none", stroke=gold, stroke_width=14),
             circle(470, 668, 48, "none", stroke="#fff", stroke_width=2, stroke_opacity=0.5), sparkle(470, 612, 16, "#fff"),
             text(120, 720, "forever", 40, "#b08a3c", family=SERIF, font_style="italic"),
             text(904, 720, "& always", 40, "#b08a3c", family=SERIF, font_style="italic", anchor="end")]
    for cx, cy in ((150, 110), (880, 110), (120, 420), (910, 430)):
        props.append(flower(cx, cy, 30, "#f6d6dc", "#e8c46a", 6, cv.rng.uniform(0, 60)))
    card_window(cv, bg, hole, props, edge=None, shadow=0.15)


def wreath(cv):
    hole = ellipse_d(512, 384, 250, 250)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#8e1b24"), (1, "#4c0b12")], 0, 0, 0, H)), stars_pattern(60, "#ffe9b0")(cv)]
    props = []
    rng = cv.rng
    b = Batch()
    for k in range(190):
        a = rng.uniform(0, math.tau)
        r = rng.uniform(262, 330)
        b.add(leaf_d(512 + r * math.cos(a), 384 + r * math.sin(a), rng.uniform(18, 30), math.degrees(a) + rng.uniform(60, 120)),
              rng.choice(["#1f5e30", "#2d7a3f", "#175026", "#3a8c4a"]))
    for k in range(26):
        a = rng.uniform(0, math.tau)
        r = rng.uniform(275, 320)
        x, y = 512 + r * math.cos(a), 384 + r * math.sin(a)
        b.add(circle_d(x, y, 9), "#d7263d")
        b.add(circle_d(x - 3, y - 3, 3), "#fff", fill_opacity=0.6)
    props.append(b.svg())
    props += [path("M452 690l-70 60l40 4l10 30l60 -78z", "#c4142c"), path("M572 690l70 60l-40 4l-10 30l-60 -78z", "#c4142c"),
              ell(472, 680, 54, 30, "#e02a40", transform="rotate(-20 472 680)"), ell(552, 680, 54, 30, "#e02a40", transform="rotate(20 552 680)"),
              circle(512, 684, 20, "#b01024")]
    card_window(cv, bg, hole, props, edge="#1a4a26", edge_w=6)


def snow_globe(cv):
    hole = ellipse_d(512, 330, 290, 290)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#2b4a7a"), (1, "#121d36")], 0, 0, 0, H)), stars_pattern(50)(cv)]
    base = path("M282 560C300 620 340 640 360 700H664C684 640 724 620 742 560Z", cv.linear([(0, "#8a4b22"), (1, "#4a240c")], 0, 560, 0, 700))
    props = [base, rect(330, 690, 364, 40, "#3a1c08", 8), path("M300 600H724", stroke="#d9b35c", stroke_width=6),
             text(512, 660, "Let it snow", 30, "#f3d27a", family=SERIF, anchor="middle", font_style="italic")]
    flakes = []
    for _ in range(70):
        a, r = cv.rng.uniform(0, math.tau), 280 * math.sqrt(cv.rng.random())
        flakes.append(circle_d(512 + r * math.cos(a), 330 + r * math.sin(a), cv.rng.uniform(1.5, 4.5)))
    props.append(path("".join(flakes), "#fff", fill_opacity=0.85))
    props += [path("M330 170A260 260 0 0 1 560 60", stroke="#fff", stroke_width=22, stroke_opacity=0.25, stroke_linecap="round"),
              path("M350 215A230 230 0 0 1 390 160", stroke="#fff", stroke_width=10, stroke_opacity=0.5, stroke_linecap="round"),
              path(ellipse_d(512, 330, 290, 290), cv.radial([(0, "#fff", 0), (0.85, "#bfe0ff", 0.05), (1, "#fff", 0.35)], 512, 330, 290))]
    card_window(cv, bg, hole, props, edge="#dff0ff", edge_w=4)


def halloween(cv):
    hole = "M250 700V330A262 262 0 0 1 774 330V700Z"
    bg = [rect(0, 0, W, H, cv.linear([(0, "#2a0f3a"), (0.7, "#5a1f4a"), (1, "#ff7a1a")], 0, 0, 0, H)),
          circle(860, 130, 80, "#ffe7a8")]
    for x, y, s in ((120, 120, 1.2), (200, 80, 0.8), (940, 300, 1), (90, 300, 0.9)):
        bg.append(path(f"M{x} {y}q-{20 * s} -{18 * s} -{44 * s} -{4 * s}q{12 * s} {4 * s} {14 * s} {14 * s}q{10 * s} -{8 * s} {30 * s} {6 * s}"
                       f"q{20 * s} -{14 * s} {30 * s} -{6 * s}q{2 * s} -{10 * s} {14 * s} -{14 * s}q-{24 * s} -{14 * s} -{44 * s} {4 * s}z", "#120618"))
    bg.append(path("M0 768V640Q120 600 250 640V768Z", "#120618"))
    bg.append(path("M1024 768V620Q900 600 774 640V768Z", "#120618"))
    props = []
    for cx, cy, r in ((150, 680, 66), (890, 690, 54)):
        props += [ell(cx, cy, r * 1.2, r, "#ff7a1a"), ell(cx, cy, r * 0.5, r, "#e0600a", fill_opacity=0.6), rect(cx - 6, cy - r - 18, 12, 22, "#3a5a1a", 3),
                  path(poly_d([(cx - r * 0.6, cy - r * 0.2), (cx - r * 0.25, cy - r * 0.2), (cx - r * 0.42, cy - r * 0.5)]), "#ffd35a"),
                  path(poly_d([(cx + r * 0.6, cy - r * 0.2), (cx + r * 0.25, cy - r * 0.2), (cx + r * 0.42, cy - r * 0.5)]), "#ffd35a"),
                  path(f"M{cx - r * 0.6} {cy + r * 0.2}Q{cx} {cy + r * 0.7} {cx + r * 0.6} {cy + r * 0.2}Q{cx} {cy + r * 0.45} {cx - r * 0.6} {cy + r * 0.2}Z", "#ffd35a")]
    props.append(text(512, 60, "Happy Halloween", 44, "#ffb340", family=SERIF, anchor="middle", font_weight="bold"))
    for x, y in ((260, 120), (300, 200), (760, 150)):
        props.append(path(f"M{x} {y}v-60", stroke="#ddd", stroke_width=1, stroke_opacity=0.6))
        props.append(ell(x, y + 8, 10, 12, "#111"))
    card_window(cv, bg, hole, props, edge="#ff9a3a", edge_w=6)


def beach(cv):
    hole = rect_d(170, 60, 684, 470, 30)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#8fd3f4"), (1, "#d8f1fb")], 0, 0, 0, 460)),
          rect(0, 420, W, 120, cv.linear([(0, "#1f8fbf"), (1, "#5fc4e0")], 0, 420, 0, 540)),
          path("M0 540Q256 510 512 540T1024 530V768H0Z", "#f1d7a2"),
          path("M0 540Q256 510 512 540T1024 530", stroke="#fff", stroke_width=10, stroke_opacity=0.8)]
    bg.append(speckle(cv, "M0 560H1024V768H0Z", "#efd39c", ["#c9a66a", "#fff4d6"], 300, (1, 2.5), bounds=(0, 540, W, H)))
    props = [path(hole, stroke="#f7efe0", stroke_width=14), path(hole, stroke="#c9a66a", stroke_width=4, stroke_dasharray="14 10")]
    props.append(path(poly_d(star_points(140, 660, 46, 20)), "#ff8a5b", stroke="#e0603a", stroke_width=3, stroke_linejoin="round"))
    props.append(path("M850 690c20-60 90-60 110 0z", "#f6c8c0", stroke="#d99a8f", stroke_width=3))
    for k in range(5):
        props.append(line(905, 690, 870 + k * 18, 645 + abs(k - 2) * 6, "#d99a8f", 2))
    for sx, x in ((1, 30), (-1, 994)):
        for k in range(6):
            props.append(leaf(x + sx * 40, 40 + k * 14, 70, sx * (40 + k * 12), "#2f8a4a" if k % 2 else "#3fa35a"))
    card_window(cv, bg, hole, props, edge=None)


def spring(cv):
    hole = rect_d(120, 90, 784, 588, 40)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#eaf7e2"), (1, "#d2eed9")], 0, 0, W, H))]
    props = []
    rng = cv.rng
    for cx, cy in ((70, 70), (954, 698), (60, 700), (964, 70)):
        for k in range(7):
            props.append(leaf(cx + rng.uniform(-80, 80), cy + rng.uniform(-60, 60), rng.uniform(22, 34), rng.uniform(0, 360), "#5aa35a"))
        for k in range(6):
            props.append(flower(cx + rng.uniform(-90, 90), cy + rng.uniform(-70, 70), rng.uniform(22, 40),
                                rng.choice(["#ffb3c7", "#fff", "#ffd36b", "#c7a3ff", "#ff8aa8"]), "#f6c944", rng.choice([5, 6, 8]), rng.uniform(0, 60)))
    props.append(path("".join(oval_d(x, y, 6, 3, rng.uniform(0, 180)) for x, y in scatter(rng, 24, 100, 20, 924, 748, avoid=(140, 110, 744, 548))),
                      "#ffc7d6"))
    card_window(cv, bg, hole, props)


def autumn(cv):
    rng = cv.rng
    cv.add(rect(0, 0, W, H, cv.linear([(0, "#7a2e0a", 0.25), (0.5, "#7a2e0a", 0), (1, "#7a2e0a", 0.3)], 0, 0, 0, H)))
    shade, b = [], Batch()
    for _ in range(70):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        if 200 < x < 824 and 150 < y < 600:
            continue
        s = rng.uniform(18, 40)
        deg = rng.uniform(0, 360)
        shape = maple_d if rng.random() < 0.35 else leaf_d
        shade.append(shape(x + 4, y + 6, s, deg))
        b.add(shape(x, y, s, deg), rng.choice(["#d9481c", "#f08a24", "#c22e14", "#e8b02a", "#a8401a"]))
        b.add(f"M{n(x)} {n(y)}l{n(s * 1.2 * math.sin(math.radians(-deg)))} {n(s * 1.2 * math.cos(math.radians(deg)))}",
              stroke="#8a3010", stroke_width=2.5)
    cv.add(path("".join(shade), "#000", fill_opacity=0.18))
    cv.add(b.svg())
    cv.add(vignette(cv, "#5a1e04", 0.35, 0.5))


def graduation(cv):
    hole = rect_d(100, 150, 560, 480, 10)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#1c2b5a"), (1, "#0d1530")], 0, 0, 0, H)), stars_pattern(40, "#f5c451")(cv),
          confetti(cv, 30, ["#f5c451", "#fff"], bounds=(660, 0, W, H))]
    gold = "#f5c451"
    props = [path(hole, stroke=gold, stroke_width=8), path(rect_d(84, 134, 592, 512, 14), stroke=gold, stroke_width=2),
             path("M700 200L860 140L1010 200L860 260Z", "#111"), path("M760 225V300Q860 340 960 300V225L860 262Z", "#1a1a1a"),
             path("M860 200L960 230V320", stroke=gold, stroke_width=4), circle(960, 330, 12, gold),
             text(840, 430, "Congrats", 58, gold, family=SERIF, anchor="middle", font_style="italic", font_weight="bold"),
             text(840, 490, "GRADUATE", 34, "#fff", anchor="middle", letter_spacing=8),
             text(840, 540, "CLASS OF 2026", 22, gold, anchor="middle", letter_spacing=4),
             rect(720, 600, 240, 60, "#f3ead4", 30), rect(830, 596, 20, 68, "#b0203a"),
             circle(720, 630, 30, "#e6dcc2"), circle(960, 630, 30, "#e6dcc2")]
    card_window(cv, bg, hole, props, edge=None)


def new_baby(cv):
    hole = rect_d(160, 120, 704, 500, 60)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#dff1ff"), (1, "#ffe4ef")], 0, 0, W, H)), stars_pattern(40, "#ffd36b")(cv), clouds_pattern(cv)]
    props = [path(hole, stroke="#fff", stroke_width=16), path(hole, stroke="#a9d3f5", stroke_width=4, stroke_dasharray="2 14", stroke_linecap="round"),
             text(512, 710, "Welcome, little one", 50, "#6a8fc8", family=SERIF, anchor="middle", font_style="italic", stroke="#fff",
                  stroke_width=4, paint_order="stroke"),
             circle(90, 120, 36, "#ffb3c7"), rect(84, 150, 12, 70, "#ffd36b", 6), circle(90, 230, 16, "#ffb3c7"),
             path("M900 40Q940 20 980 60Q940 120 900 40Z", "#ffe9a8")]
    for x, y in ((70, 400), (960, 260), (950, 560), (60, 600)):
        props.append(path(poly_d(star_points(x, y, 20, 9)), "#ffd36b"))
    card_window(cv, bg, hole, props, edge=None)


def passport(cv):
    hole = rect_d(80, 90, 440, 560, 6)
    bg = [rect(0, 0, W, H, cv.linear([(0, "#e3efe6"), (1, "#c9ddd0")], 0, 0, W, H))]
    bg.append(path("".join(f"M0 {k * 22}Q256 {k * 22 - 30} 512 {k * 22}T1024 {k * 22}" for k in range(40)), stroke="#7aa88a",
                   stroke_width=1, stroke_opacity=0.3))
    bg += [line(512, 0, 512, H, "#9ab8a4", 3), rect(506, 0, 12, H, "#000", fill_opacity=0.05)]
    props = [path(hole, stroke="#f7f7f2", stroke_width=10)]
    for cx, cy, deg, c, label, kind in ((700, 180, -12, "#b0203a", "ARRIVED", "circle"), (860, 360, 8, "#1f4f9a", "TOKYO", "rect"),
                                          (660, 520, 14, "#2a7a3a", "LISBOA", "circle"), (880, 620, -8, "#7a2a9a", "ENTRY", "rect"),
                                          (430, 620, -18, "#b0203a", "DEPARTED", "rect")):
        g = []
        if kind == "circle":
            g += [circle(0, 0, 84, "none", stroke=c, stroke_width=5), circle(0, 0, 66, "none", stroke=c, stroke_width=2)]
        else:
            g += [path(rect_d(-110, -56, 220, 112, 12), stroke=c, stroke_width=5), path(rect_d(-98, -44, 196, 88, 8), stroke=c, stroke_width=2)]
        g += [text(0, -6, label, 22, c, family=MONO, anchor="middle", font_weight="bold"), text(0, 24, "23 DEC 2026", 16, c, family=MONO, anchor="middle")]
        props.append(group(g, transform=f"translate({cx} {cy}) rotate({deg})", opacity=0.72))
    props.append(text(96, 690, "P<TNTPHOTO<<SPECIAL<EFFECTS<<<<<<<<<<<<<<<<<", 20, "#3a5a44", family=MONO))
    props.append(text(96, 720, "7402649<8TNT2612230<<<<<<<<<<<<<<<<<<<<<02", 20, "#3a5a44", family=MONO))
    card_window(cv, bg, hole, props, edge=None)


def map_pin(cv):
    rng = cv.rng
    hole = rect_d(260, 150, 504, 380, 4)
    sea = [rect(0, 0, W, H, "#a9d6e8")]
    for cx, cy, s in ((200, 200, 260), (800, 560, 300), (760, 130, 180), (160, 620, 200)):
        pts = [(cx + s * (0.6 + 0.4 * rng.random()) * math.cos(a * math.tau / 14), cy + s * 0.7 * (0.6 + 0.4 * rng.random()) * math.sin(a * math.tau / 14))
               for a in range(14)]
        sea.append(path(rounded_poly_d(pts, 40), "#e9e1c4", stroke="#c9b98a", stroke_width=3))
        sea.append(path(rounded_poly_d([(cx + (x - cx) * 0.6, cy + (y - cy) * 0.6) for x, y in pts], 30), "#cfe0b0", fill_opacity=0.8))
    for x in range(0, W, 128):
        sea.append(line(x, 0, x, H, "#5a7a8a", 1, stroke_opacity=0.35))
    for y in range(0, H, 128):
        sea.append(line(0, y, W, y, "#5a7a8a", 1, stroke_opacity=0.35))
    sea.append(path("M60 700C200 560 180 420 300 380M740 400C860 330 900 260 960 120", stroke="#c0392b", stroke_width=4, stroke_dasharray="10 10"))
    card = rect_d(240, 130, 544, 420, 6)
    sea += [drop_shadow(card, 6, 12, 0.3, 20), path(card, "#fff")]
    props = [path(hole, stroke="#ddd", stroke_width=2),
             path("M512 170c-30 0-52 22-52 50c0 40 52 90 52 90s52-50 52-90c0-28-22-50-52-50z", "#000", fill_opacity=0.2, transform="translate(8 12)"),
             path("M512 100c-30 0-52 22-52 50c0 40 52 90 52 90s52-50 52-90c0-28-22-50-52-50z", "#e0483e"), circle(512, 148, 18, "#fff"),
             circle(900, 660, 70, "#fff", fill_opacity=0.6), path("M900 600L914 660L900 720L886 660Z", "#c0392b"),
             path("M840 660L900 646L960 660L900 674Z", "#3a4a5a"), text(900, 596, "N", 20, "#3a4a5a", anchor="middle", font_weight="bold")]
    card_window(cv, sea, hole, props, edge=None, shadow=0.15)


def comic(cv):
    hole = poly_d([(40, 40), (700, 40), (660, 728), (40, 728)])
    bg = [rect(0, 0, W, H, "#fff3b0")]
    bg.append(path("".join(circle_d(x + (y // 24 % 2) * 12, y, 2.5 + (x - 640) / 70) for y in range(0, H, 24) for x in range(640, W, 24)),
                   "#ff5d3a", fill_opacity=0.55))
    bg.append(path(poly_d([(720, 40), (984, 40), (984, 360), (700, 360)]), "#4bc3ff"))
    bg.append(path(poly_d([(700, 380), (984, 380), (984, 728), (680, 728)]), "#ffd23f"))
    burst = star_points(842, 200, 130, 80, 14)
    bg += [path(poly_d(burst), "#fff", stroke="#111", stroke_width=6, stroke_linejoin="round"),
           text(842, 220, "POW!", 56, "#e0303a", anchor="middle", font_weight="bold", stroke="#111", stroke_width=3, paint_order="stroke")]
    for k in range(8):
        a = -0.6 + k * 0.15
        bg.append(line(832 + 60 * math.cos(a), 560 + 60 * math.sin(a), 832 + 150 * math.cos(a), 560 + 150 * math.sin(a), "#111", 4))
    bg.append(text(832, 690, "MEANWHILE…", 30, "#111", anchor="middle", font_weight="bold"))
    props = [path(hole, stroke="#111", stroke_width=12, stroke_linejoin="round"),
             path(poly_d([(720, 40), (984, 40), (984, 360), (700, 360)]), stroke="#111", stroke_width=12),
             path(poly_d([(700, 380), (984, 380), (984, 728), (680, 728)]), stroke="#111", stroke_width=12),
             path("M120 80H480Q520 80 520 120V200Q520 240 480 240H300L240 300L250 240H120Q80 240 80 200V120Q80 80 120 80Z", "#fff",
                  stroke="#111", stroke_width=6, stroke_linejoin="round"),
             text(300, 150, "WHAT A", 34, "#111", anchor="middle", font_weight="bold"),
             text(300, 196, "DAY!", 44, "#111", anchor="middle", font_weight="bold")]
    card_window(cv, bg, hole, props, edge=None, shadow=0.1)


def neon(cv):
    hole = rect_d(180, 130, 664, 470, 48)
    wall = [rect(0, 0, W, H, "#2a1a22")]
    b = Batch()
    for j, y in enumerate(range(0, H, 40)):
        for x in range(-60 + (j % 2) * 50, W, 100):
            b.add(rect_d(x + 2, y + 2, 96, 36, 3), "#4a2a30" if (x + y) % 3 else "#3e2228")
    wall.append(b.svg())
    wall.append(rect(0, 0, W, H, cv.radial([(0, "#ff3fa4", 0.25), (1, "#000", 0.6)], 512, 384, 620, sy=0.8)))
    cv.add(masked(cv, wall, [hole]))
    cv.add(glow_stroke(rect_d(160, 110, 704, 510, 62), "#ff3fa4", 8))
    cv.add(glow_stroke(rect_d(136, 86, 752, 558, 76), "#3fd7ff", 5))
    cv.add(glow_stroke("M370 696H660", "#ffe14a", 6))
    cv.add(text(512, 60, "OPEN  ·  ALL NIGHT", 34, "#ffe14a", anchor="middle", font_weight="bold", letter_spacing=6))
    cv.add(path(hole, cv.linear([(0, "#ff3fa4", 0.14), (1, "#3fd7ff", 0.14)], 180, 0, 844, 0)))


def retro_grid(cv):
    hole = rect_d(212, 40, 600, 400, 8)
    sky = [rect(0, 0, W, H, cv.linear([(0, "#1b0b3a"), (0.55, "#6a1b7a"), (0.7, "#ff4f9a")], 0, 0, 0, 520))]
    sky.append(circle(512, 470, 200, cv.linear([(0, "#ffe46a"), (1, "#ff3f8a")], 0, 270, 0, 670)))
    for k in range(6):
        sky.append(rect(300, 430 + k * 16, 424, 4 + k * 1.5, "#6a1b7a"))
    sky.append(stars_pattern(50)(cv))
    floor = [rect(0, 520, W, 248, "#1b0b3a")]
    grid = [f"M{512 + k * 40} 520L{512 + k * 210} {H}" for k in range(-12, 13)]
    y, step = 524, 6
    while y < H:
        grid.append(f"M0 {n(y)}H{W}")
        step *= 1.35
        y += step
    floor.append(path("".join(grid), stroke="#ff3fa4", stroke_width=2.5, stroke_opacity=0.85))
    sky += floor
    sky.append(line(0, 520, W, 520, "#ff9ad5", 4))
    props = [glow_stroke(hole, "#3fd7ff", 4)]
    card_window(cv, sky, hole, props, edge=None)
    cv.add(text(512, 500, "NIGHT DRIVE", 40, "#fff", anchor="middle", font_style="italic", font_weight="bold", letter_spacing=6,
                stroke="#ff3fa4", stroke_width=2, paint_order="stroke"))


def watercolour(cv):
    rng = cv.rng
    outline = []
    for k in range(28):
        a = k * math.tau / 28
        r = rng.uniform(0.9, 1.06)
        outline.append((512 + 380 * r * math.cos(a), 384 + 290 * r * math.sin(a)))
    hole = rounded_poly_d(outline, 40)
    paper = [speckle(cv, FULL, "#fbf8f1", ["#e8e0cf"], 400, (0.6, 1.6))]
    for _ in range(26):
        a = rng.uniform(0, math.tau)
        cx, cy = 512 + 440 * math.cos(a), 384 + 340 * math.sin(a)
        c = rng.choice(["#7fb8e0", "#f2a0b4", "#a0d8b8", "#f6cf7a", "#b8a0e0"])
        pts = [(cx + rng.uniform(60, 150) * math.cos(t * math.tau / 9), cy + rng.uniform(50, 130) * math.sin(t * math.tau / 9)) for t in range(9)]
        paper.append(path(rounded_poly_d(pts, 30), c, fill_opacity=0.28))
        paper.append(path(rounded_poly_d(pts, 30), stroke=c, stroke_width=3, stroke_opacity=0.35))
    cv.add(masked(cv, paper, [hole]))
    for k in (1, 2, 3):
        cv.add(path(hole, stroke="#7fb8e0", stroke_width=6 * k, stroke_opacity=0.12))


def chalkboard(cv):
    hole = rect_d(300, 120, 520, 400, 4)
    board = [rect(0, 0, W, H, "#6a4426"), rect(40, 40, 944, 688, cv.radial([(0, "#35483f"), (1, "#1e2a25")], 512, 384, 620)),
             speckle(cv, rect_d(40, 40, 944, 688), "#000", ["#fff"], 300, (0.8, 2.5), bounds=(40, 40, 984, 728), opacity=(0.03, 0.09))]
    board += [path("M60 100Q200 60 260 150", stroke="#fff", stroke_width=3, stroke_opacity=0.15)]
    chalk = {"stroke": "#f4f4ee", "stroke_width": 4, "stroke_opacity": 0.85, "stroke_linecap": "round", "stroke_linejoin": "round"}
    props = [path(rect_d(292, 112, 536, 416, 4), **chalk), text(160, 620, "Today was", 44, "#f4f4ee", family=SERIF, font_style="italic", fill_opacity=0.9),
             text(420, 680, "a good day", 56, "#ffd36b", family=SERIF, font_style="italic", fill_opacity=0.9),
             path(poly_d(star_points(160, 180, 50, 22)), **chalk), path(heart_d(900, 180, 80), **chalk),
             path("M120 360Q160 300 200 360T280 360", **chalk), path("M860 420l40 40l40-40M900 460V360", **chalk),
             rect(760, 720, 180, 16, "#e8e0cf", 4), rect(600, 722, 40, 12, "#f7f3e8", 4), rect(660, 722, 30, 12, "#ffb3c7", 4)]
    card_window(cv, board, hole, props, edge="#f4f4ee", edge_w=2)


def notebook(cv):
    hole = poly_d(box(560, 350, 520, 390, -3))
    page = [rect(0, 0, W, H, "#fdfcf6")]
    page.append(path("".join(f"M0 {y}H{W}" for y in range(110, H, 36)), stroke="#a8c8e8", stroke_width=2))
    page.append(line(150, 0, 150, H, "#f08a8a", 3))
    page += [drop_shadow(poly_d(box(560, 350, 560, 430, -3)), 3, 6, 0.18, 10), path(poly_d(box(560, 350, 560, 430, -3)), "#fff")]
    for y in range(40, H, 64):
        page += [circle(64, y, 16, "#2a2a30"), path(f"M40 {y - 4}Q64 {y - 26} 90 {y - 4}", stroke="#b0b0b8", stroke_width=5)]
    props = [tape(330, 160, 150, 44, -40, "#f6d37a", 0.75), tape(800, 560, 150, 44, -40, "#9ad3c9", 0.75),
             text(180, 700, "note to self: more days like this", 30, "#2a4a9a", family=SERIF, font_style="italic"),
             path("M850 120l16 30l32 4l-24 22l6 32l-30-16l-30 16l6-32l-24-22l32-4z", "none", stroke="#f08a8a", stroke_width=3)]
    card_window(cv, page, hole, props, edge=None, shadow=0.15)


def easel(cv):
    hole = rect_d(300, 110, 440, 330, 2)
    studio = [rect(0, 0, W, H, cv.linear([(0, "#e9e1d2"), (1, "#c9bca4")], 0, 0, 0, H)), rect(0, 620, W, 148, "#a8896a"),
              line(0, 620, W, 620, "#7a5a3a", 4),
              path("M370 60L300 740M670 60L740 740M520 40V700", stroke="#8a5a2a", stroke_width=22, stroke_linecap="round"),
              rect(250, 470, 540, 26, "#7a4a1a", 4)]
    studio += [drop_shadow(rect_d(282, 92, 476, 366, 2), 4, 8, 0.3, 12), rect(282, 92, 476, 366, "#f7f4ee", 2)]
    props = [path("M60 700c-10-60 60-110 130-90c60 16 70 60 40 80c-20 14-6 30-30 36c-60 16-130 20-140-26z", "#d9b07a", stroke="#a8804a", stroke_width=3),
             circle(100, 660, 12, "#e0303a"), circle(140, 640, 12, "#3a7ae0"), circle(180, 650, 12, "#f6c944"), circle(150, 680, 12, "#3ecf8e"),
             path("M860 740L940 560", stroke="#8a5a2a", stroke_width=8, stroke_linecap="round"), path("M936 566L950 530L944 572Z", "#e0303a")]
    card_window(cv, studio, hole, props, edge="#e8e0d2", edge_w=4)


def oval_mirror(cv):
    hole = ellipse_d(512, 384, 250, 320)
    wall = [rect(0, 0, W, H, "#e6d7dc")]
    for x in range(0, W, 64):
        wall.append(rect(x, 0, 28, H, "#d3bcc4", fill_opacity=0.7))
        wall.append(line(x + 46, 0, x + 46, H, "#c9a9b4", 2))
    gold = cv.linear([(0, "#fff1b8"), (0.4, "#c9962f"), (0.7, "#8a5a16"), (1, "#f3d27a")], 0, 40, W, 728)
    wall += [drop_shadow(ellipse_d(512, 384, 300, 370), 8, 14, 0.25, 26), path(ellipse_d(512, 384, 300, 370), gold)]
    props = [path(ellipse_d(512, 384, 280, 350), stroke="#6e4512", stroke_width=4), path(ellipse_d(512, 384, 262, 332), stroke="#fff1b8", stroke_width=4)]
    for k in range(24):
        a = k * math.tau / 24
        props.append(circle(512 + 290 * math.cos(a), 384 + 360 * math.sin(a), 9, "#fbe7a1", stroke="#7a5212", stroke_width=2))
    props += [path("M470 20C490 -6 534 -6 554 20C540 40 484 40 470 20Z", gold),
              path(poly_d([(330, 200), (420, 110), (450, 130), (350, 240)]), "#fff", fill_opacity=0.16),
              path(poly_d([(340, 290), (470, 160), (480, 176), (350, 310)]), "#fff", fill_opacity=0.1),
              path(hole, cv.radial([(0, "#fff", 0), (0.8, "#d8e8ff", 0.05), (1, "#8aa0b8", 0.3)], 512, 384, 320, sy=1.28))]
    card_window(cv, wall, hole, props, edge=None, shadow=0.3)


def curtains(cv):
    hole = rect_d(190, 110, 644, 480, 2)
    room = [rect(0, 0, W, H, "#efe6d6"), rect(0, 600, W, 168, cv.linear([(0, "#d9c9ad"), (1, "#b8a37f")], 0, 600, 0, H))]
    room += [rect(166, 86, 692, 528, "#fdfbf6"), rect(150, 590, 724, 30, "#e8dcc4", 4)]
    cv.add(masked(cv, room, [hole]))
    cv.add(path(hole, stroke="#fdfbf6", stroke_width=8))
    cv.add(rect(505, 110, 14, 480, "#fdfbf6"))
    cv.add(rect(190, 343, 644, 14, "#fdfbf6"))
    cv.add(inner_shadow(hole, 0.2, 8))
    for sx in (0, 1):
        x0 = 40 if sx == 0 else 754
        d = (f"M{x0} 40H{x0 + 230}C{x0 + 200 - sx * 140} 300 {x0 + 120 + sx * 40} 420 {x0 + 130 - sx * 40} 768H{x0 - 40 + sx * 40}Z" if sx == 0
             else f"M{x0} 40H{x0 + 230}V768H{x0 + 60}C{x0 + 80} 420 {x0 + 10} 300 {x0} 40Z")
        cv.add(path(d, cv.linear([(0, "#c8505a"), (0.5, "#e07a80"), (1, "#a03a44")], x0, 0, x0 + 230, 0)))
        for k in range(5):
            cv.add(line(x0 + 30 + k * 40, 40, x0 + 30 + k * 40 + (60 if sx == 0 else -10), 768, "#7a1a24", 4, stroke_opacity=0.25))
    cv.add(rect(20, 26, 984, 22, "#8a5a2a", 11))
    cv.add(rect(380, 530, 90, 70, "#c0643e", 6))
    for i in range(7):
        cv.add(leaf(425 + (i - 3) * 14, 500 - abs(i - 3) * 8, 30, (i - 3) * 20, "#3f8a4e"))


def newspaper(cv):
    rng = cv.rng
    hole = rect_d(60, 250, 600, 420)
    page = [rect(0, 0, W, H, "#efeadf")]
    page += [text(512, 86, "The Daily Tinta", 80, "#1a1a1a", family=SERIF, anchor="middle", font_weight="bold"),
             line(40, 110, 984, 110, "#1a1a1a", 3), line(40, 118, 984, 118, "#1a1a1a", 1),
             text(40, 140, "VOL. LXXIV   ·   WEDNESDAY, DECEMBER 23, 2026   ·   ONE DOLLAR", 14, "#1a1a1a", family=SERIF),
             text(60, 212, "LOCAL PHOTO STUNS THE WORLD", 46, "#1a1a1a", family=SERIF, font_weight="bold"),
             line(40, 232, 984, 232, "#1a1a1a", 1)]
    col_lines = [rect_d(690 + col * 150, y, rng.uniform(90, 138), 5) for col in range(2) for y in range(260, 740, 14)]
    col_lines += [rect_d(60, y, rng.uniform(500, 600), 5) for y in range(700, 745, 14)]
    page.append(path("".join(col_lines), "#6a6a66", fill_opacity=0.55))
    page.append(text(60, 686, "Our photographer captured the moment on a Tuesday.", 15, "#1a1a1a", family=SERIF, font_style="italic"))
    card_window(cv, page, hole, [path(hole, "#5a4a30", fill_opacity=0.12)], edge="#1a1a1a", edge_w=2, shadow=0.1)
    cv.add(rect(0, 0, W, H, cv.radial([(0, "#fff", 0), (1, "#6a5a3a", 0.25)], 512, 384, 700)))


def wanted(cv):
    rng = cv.rng
    hole = rect_d(262, 200, 500, 380)
    poster = poly_d(jagged(rect_pts(110, 20, 804, 728), 4, 14, rng))
    wall = [wood(cv, FULL, "#6e4a2c", "#3e2612", "#8f6640", horizontal=False, lines=50)]
    for x in range(0, W, 128):
        wall.append(line(x, 0, x, H, "#2a180a", 4, stroke_opacity=0.5))
    wall += [drop_shadow(poster, 6, 10, 0.35, 20), path(poster, cv.radial([(0, "#f3dfae"), (1, "#c99a5a")], 512, 384, 520))]
    wall += [text(512, 150, "WANTED", 130, "#3a1e0a", family=SERIF, anchor="middle", font_weight="bold", letter_spacing=6),
             text(512, 190, "DEAD OR ALIVE", 26, "#3a1e0a", family=SERIF, anchor="middle", letter_spacing=10),
             text(512, 650, "REWARD", 44, "#3a1e0a", family=SERIF, anchor="middle", font_weight="bold", letter_spacing=8),
             text(512, 716, "$ 5,000", 56, "#7a1a0a", family=SERIF, anchor="middle", font_weight="bold")]
    wall.append(path("".join(circle_d(x, y, rng.uniform(4, 14)) for x, y in scatter(rng, 30, 120, 30, 900, 740, avoid=(262, 200, 500, 380))),
                     "#8a5a2a", fill_opacity=0.12))
    props = [path(hole, "#7a4a1a", fill_opacity=0.2), circle(150, 60, 8, "#555"), circle(874, 60, 8, "#555"), circle(150, 710, 8, "#555"), circle(874, 710, 8, "#555")]
    card_window(cv, wall, hole, props, edge="#3a1e0a", edge_w=6)


def trading_card(cv):
    card = rect_d(262, 24, 500, 720, 28)
    hole = rect_d(300, 110, 424, 360, 8)
    holo = cv.linear([(0, "#ff7ad9"), (0.25, "#7ad9ff"), (0.5, "#c8ff7a"), (0.75, "#ffd97a"), (1, "#b87aff")], 262, 24, 762, 744)
    table = [rect(0, 0, W, H, cv.radial([(0, "#3a3f5a"), (1, "#14161f")], 512, 384, 620)), stars_pattern(40, "#fff")(cv),
             drop_shadow(card, 8, 14, 0.4, 26), path(card, holo), path(rect_d(282, 44, 460, 680, 20), "#1c2340")]
    table += [rect(300, 56, 424, 44, "#f5c451", 8), text(316, 88, "THE PHOTO", 26, "#1c2340", font_weight="bold"),
              text(708, 88, "★ 74", 24, "#1c2340", anchor="end", font_weight="bold"),
              rect(300, 486, 424, 36, "#f5c451", 6), text(512, 512, "LEGENDARY · FIRST EDITION", 16, "#1c2340", anchor="middle", font_weight="bold",
                                                           letter_spacing=2)]
    for i, (label, v) in enumerate((("STYLE", 0.95), ("LIGHT", 0.8), ("MOOD", 0.88))):
        y = 560 + i * 46
        table += [text(310, y + 16, label, 18, "#f2f2f5", font_weight="bold"), rect(410, y, 300, 20, "#2c3560", 10), rect(410, y, 300 * v, 20, holo, 10)]
    table.append(text(512, 712, "No. 074 / 100", 16, "#9a9cab", anchor="middle", family=MONO))
    props = [path(hole, stroke="#f5c451", stroke_width=6), path(card, cv.linear([(0, "#fff", 0.0), (0.45, "#fff", 0.22), (0.55, "#fff", 0.0)], 262, 24, 762, 744))]
    card_window(cv, table, hole, props, edge=None)


def gallery_wall(cv):
    hole = rect_d(282, 120, 460, 340)
    room = [rect(0, 0, W, H, cv.linear([(0, "#f4f1ec"), (1, "#ddd6cc")], 0, 0, 0, 600)),
            rect(0, 0, W, H, cv.radial([(0, "#fff8e0", 0.8), (1, "#fff8e0", 0)], 512, 240, 420, sy=0.9)),
            wood(cv, rect_d(0, 600, W, 168), "#c9a47a", "#8a6a4a", "#e0c098", bounds=(0, 600, W, H), lines=30),
            rect(0, 596, W, 8, "#fff"), drop_shadow(rect_d(262, 100, 500, 380), 0, 18, 0.3, 30), rect(262, 100, 500, 380, "#111"),
            rect(272, 110, 480, 360, "#fafafa"),
            drop_shadow(rect_d(60, 150, 120, 160), 0, 10, 0.2, 16), rect(60, 150, 120, 160, "#2a2a2a"), rect(70, 160, 100, 140, "#d9c3a5"),
            drop_shadow(rect_d(850, 170, 110, 110), 0, 10, 0.2, 16), rect(850, 170, 110, 110, "#c9a04a"), rect(862, 182, 86, 86, "#7a9ab8"),
            rect(482, 500, 60, 30, "#fff", 2), rect(380, 660, 264, 30, "#3a3a3a", 6), rect(400, 690, 16, 60, "#2a2a2a"), rect(608, 690, 16, 60, "#2a2a2a")]
    props = [path(poly_d([(472, 0), (552, 0), (780, 500), (244, 500)]), cv.linear([(0, "#fffbe6", 0.3), (1, "#fffbe6", 0)], 0, 0, 0, 500))]
    card_window(cv, room, hole, props, edge=None, shadow=0.2)


def night_sky(cv):
    hole = ellipse_d(450, 400, 300, 300)
    sky = [rect(0, 0, W, H, cv.linear([(0, "#070b24"), (0.7, "#1b2a5a"), (1, "#3a3a7a")], 0, 0, 0, H)), stars_pattern(160)(cv),
           path("M0 768V660Q200 600 360 660T700 640T1024 620V768Z", "#0a0e1c")]
    for x, y in ((620, 40), (700, 70), (760, 120), (800, 190)):
        sky.append(line(x, y, x + 14, y + 14, "#fff", 1, stroke_opacity=0.4))
    moon = f"M860 80A110 110 0 1 0 960 250A90 90 0 1 1 860 80Z"
    props = [circle(880, 180, 180, cv.radial([(0, "#fff7d6", 0.3), (1, "#fff7d6", 0)], 880, 180, 180)), path(moon, "#fff3c4"),
             circle(880, 150, 10, "#e8d9a0", fill_opacity=0.6), circle(850, 200, 6, "#e8d9a0", fill_opacity=0.6),
             path(hole, stroke="#cfd8ff", stroke_width=3, stroke_opacity=0.6), path(ellipse_d(450, 400, 318, 318), stroke="#cfd8ff", stroke_width=1, stroke_opacity=0.35)]
    card_window(cv, sky, hole, props, edge=None, shadow=0.35)


def aquarium(cv):
    rng = cv.rng
    cv.add(rect(0, 0, W, H, cv.linear([(0, "#3fb8e0", 0.28), (1, "#0a3a6a", 0.45)], 0, 0, 0, H)))
    for k in range(7):
        x = 40 + k * 160
        cv.add(path(poly_d([(x, 0), (x + 60, 0), (x - 120, H), (x - 200, H)]), "#fff", fill_opacity=0.05))
    for x0 in (30, 120, 860, 960, 700):
        for k in range(3):
            cv.add(path(f"M{x0 + k * 16} 768C{x0 - 30 + k * 16} 680 {x0 + 40 + k * 16} 620 {x0 + k * 16} {520 + rng.uniform(0, 80)}", stroke="#2f8a4a",
                        stroke_width=12, stroke_opacity=0.85, stroke_linecap="round"))
    cv.add(path(f"M0 {H}V730Q300 700 600 730T1024 720V{H}Z", "#e0c890"))
    for x, y, s, c, d in ((140, 220, 1, "#ff8a3a", 1), (860, 320, 0.8, "#ffd23f", -1), (760, 140, 0.6, "#ff5d73", -1), (220, 560, 0.7, "#4bc3ff", 1)):
        body = f"M{x} {y}q{40 * s * d} -{30 * s} {80 * s * d} 0q-{40 * s * d} {30 * s} -{80 * s * d} 0z"
        tail = poly_d([(x, y), (x - 30 * s * d, y - 22 * s), (x - 30 * s * d, y + 22 * s)])
        cv.add(path(tail, c) + path(body, c) + circle(x + 60 * s * d, y - 4 * s, 4 * s, "#111"))
    rings_, glints = [], []
    for _ in range(40):
        x, y, r = rng.uniform(0, W), rng.uniform(0, H), rng.uniform(3, 12)
        rings_.append(circle_d(x, y, r))
        glints.append(circle_d(x - r * 0.3, y - r * 0.3, r * 0.25))
    cv.add(path("".join(rings_), stroke="#fff", stroke_width=1.6, stroke_opacity=0.6) + path("".join(glints), "#fff", fill_opacity=0.7))
    cv.add(frame("#1a2a3a", rect_d(16, 16, 992, 736, 10)))


def stage_lights(cv):
    hole = rect_d(232, 120, 560, 420, 4)
    hall = [rect(0, 0, W, H, "#120608"), rect(0, 560, W, 208, cv.linear([(0, "#6a3a1a"), (1, "#2a1408")], 0, 560, 0, H))]
    for k in range(10):
        hall.append(line(0, 570 + k * 20, W, 570 + k * 20, "#000", 2, stroke_opacity=0.3))
    for sx in (0, 1):
        x0 = 0 if sx == 0 else W - 210
        hall.append(rect(x0, 0, 210, 640, cv.linear([(0, "#6a0a14"), (0.5, "#c21f2d"), (1, "#5a0a12")], x0, 0, x0 + 210, 0)))
        for k in range(7):
            hall.append(line(x0 + 14 + k * 30, 0, x0 + 14 + k * 30, 640, "#3a050b", 6, stroke_opacity=0.5))
    hall.append(path("M0 0H1024V90Q512 140 0 90Z", cv.linear([(0, "#8a1020"), (1, "#c21f2d")], 0, 0, 0, 120)))
    for x in range(0, W, 64):
        hall.append(path(f"M{x} 88Q{x + 32} 120 {x + 64} 92", stroke="#e8b84a", stroke_width=4))
    cv.add(masked(cv, hall, [hole]))
    cv.add(path(hole, stroke="#e8b84a", stroke_width=6))
    for sx, c in ((150, "#fff7d0"), (874, "#d0e8ff")):
        cv.add(path(poly_d([(sx - 20, 0), (sx + 20, 0), (512 + (sx - 512) * -0.1 + 220, 700), (512 + (sx - 512) * -0.1 - 220, 700)]),
                    cv.linear([(0, c, 0.5), (1, c, 0.05)], 0, 0, 0, 700)))
        cv.add(ell(sx, 10, 40, 20, "#222"))
    cv.add(ell(512, 640, 300, 40, "#fff7d0", fill_opacity=0.18))
