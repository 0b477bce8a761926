"""Sprites of the withdrawal captcha: the three pictures ("Image1" .. "Image3", small landscapes),
the three jigsaw shapes ("Jigsaw1" .. "Jigsaw3"), the slider's handle and the panel's shield.

A jigsaw sprite serves as the hole, the piece's backing and its shadow: a white rim around a
half-dark inside (the hole darkens the picture under it; under the piece only the rim shows).
The picture inside the piece is clipped to the shape row by row, so write() also puts the rows
of each shape (inside the rim) into jigsaw_shapes.json next to the atlases:

    {"Jigsaw1": {"size": [150, 150], "rows": [[y, h, x, w], ...]}, ...}

in sprite pixels, y from the top, one rectangle per run of rows with the same span."""
import json
import math
import os

from make_atlas import Img, cover, hexc, mix, rounded, sd_circle, sd_round_rect, sd_segment, \
    with_alpha

PICTURE = (600, 340)
# The piece is as wide as the part of the picture the track leaves (the picture's width minus
# the track's length).
JIGSAW = 150
RIM = 4.0

# Knob (+1), socket (-1) or flat (0) on the top, right, bottom and left side. Tops and bottoms
# have no sockets, so every row of a shape is one span.
SHAPES = {
    "Jigsaw1": (1, 1, 0, -1),
    "Jigsaw2": (0, -1, 1, 1),
    "Jigsaw3": (1, -1, 1, 0),
}


# ---------------------------------------------------------------- pictures

def noise1(x, seed):
    return (math.sin(x * 0.021 + seed) * 0.5 + math.sin(x * 0.047 + seed * 2.3) * 0.3 +
            math.sin(x * 0.11 + seed * 5.1) * 0.12)


def landscape(w, h, sky_top, sky_bottom, sun, layers, water=None, clouds=()):
    img = Img(w, h)
    sx, sy, sr, sun_col = sun

    def shade(x, y):
        col = mix(sky_top, sky_bottom, y / h)
        glow = max(0.0, 1 - math.hypot(x - sx, y - sy) / (sr * 3.2))
        col = mix(col, sun_col, glow * 0.35)
        col = mix(col, sun_col, cover(sd_circle(x, y, sx, sy, sr)))
        for cx, cy, cr in clouds:
            # A cloud: three overlapping puffs on a flat base.
            d = min(sd_circle(x, y, cx, cy, cr), sd_circle(x, y, cx - cr * 0.9, cy + cr * 0.35,
                                                           cr * 0.7),
                    sd_circle(x, y, cx + cr * 0.95, cy + cr * 0.3, cr * 0.75))
            d = max(d, y - (cy + cr * 0.75))
            col = mix(col, mix((1, 1, 1, 1), hexc("e4eefc"), (y - cy + cr) / (cr * 2)),
                      cover(d) * 0.92)
        for base, amp, seed, near, far in layers:
            ridge = h * base + noise1(x, seed) * h * amp
            a = max(0.0, min(1.0, y - ridge + 0.5))
            if a > 0:
                c = mix(far, near, (y - ridge) / (h - ridge + 1))
                # Light speckles: grass, trees and rocks catch the light.
                c = mix(c, (1, 1, 1, 1), 0.06 * (math.sin(x * 0.9 + seed) * math.sin(y * 0.7) > 0.6))
                col = mix(col, c, a)
        if water:
            wy, wtop, wbottom = water
            if y > h * wy:
                t = (y - h * wy) / (h * (1 - wy))
                wc = mix(wtop, wbottom, t)
                # The sun's glitter on the water, and soft ripples.
                glitter = max(0.0, 1 - abs(x - sx) / (sr * 1.6)) * (0.5 + 0.5 * math.sin(y * 1.3))
                ripple = 0.06 * math.sin(y * 0.9 + math.sin(x * 0.05) * 2)
                wc = mix(wc, (1, 1, 1, 1), max(0.0, glitter * 0.45 * (1 - t) + ripple))
                col = wc
        return col

    img.paint(shade)
    return img


def sailboat(img, x0, y0, s):
    """A small boat with a white sail on the water of a picture."""
    def shade(x, y):
        hull = max(sd_round_rect(x, y, x0 - s, y0, x0 + s, y0 + s * 0.35, s * 0.15),
                   -(y - y0))
        sail = max(-(x - x0 - 2), (x - x0) - (y - y0 + s * 1.5) / 1.5, -(y - (y0 - s * 1.5)),
                   y - y0 + 2)
        if cover(hull) > 0:
            return with_alpha(hexc("7a3b2e"), cover(hull))
        if cover(sail) > 0:
            return with_alpha(hexc("fffaf0"), cover(sail))
        return None

    for y in range(max(0, int(y0 - s * 1.6)), min(img.h, int(y0 + s * 0.5))):
        for x in range(max(0, int(x0 - s - 2)), min(img.w, int(x0 + s + 2))):
            c = shade(x + 0.5, y + 0.5)
            if c:
                img.blend(x, y, *c)


# ---------------------------------------------------------------- jigsaws

def smooth_min(a, b, k):
    h = max(k - abs(a - b), 0.0) / k
    return min(a, b) - h * h * k * 0.25


def jigsaw_distance(size, knobs):
    """Signed distance (pixels, negative inside) of a jigsaw piece filling a size x size box."""
    m = size * 0.18
    x0, y0, x1, y1 = m, m, size - m, size - m
    kr = size * 0.107
    centres = [((x0 + x1) / 2, y0), (x1, (y0 + y1) / 2), ((x0 + x1) / 2, y1), (x0, (y0 + y1) / 2)]
    outward = [(0, -1), (1, 0), (0, 1), (-1, 0)]

    def d(x, y):
        v = sd_round_rect(x, y, x0, y0, x1, y1, size * 0.045)
        for (cx, cy), (ox, oy), k in zip(centres, outward, knobs):
            if k > 0:
                # Joined with a fillet, so the knob's neck has no notch.
                v = smooth_min(v, sd_circle(x, y, cx + ox * kr * 0.35, cy + oy * kr * 0.35, kr),
                               size * 0.06)
            elif k < 0:
                v = max(v, -sd_circle(x, y, cx - ox * kr * 0.35, cy - oy * kr * 0.35, kr))
        return v

    return d


def jigsaw(size, knobs):
    img = Img(size, size)
    dist = jigsaw_distance(size, knobs)

    def shade(x, y):
        d = dist(x, y)
        a = cover(d)
        if a <= 0:
            return None
        inner = cover(d + RIM)
        col = mix((1, 1, 1, 1), (0.04, 0.06, 0.14, 0.5), inner)
        return with_alpha(col, a)

    img.paint(shade)
    return img


def shape_rows(size, knobs):
    """The spans inside the rim, row by row, merged into rectangles [y, h, x, w]."""
    dist = jigsaw_distance(size, knobs)
    spans = []
    for y in range(size):
        inside = [x for x in range(size) if dist(x + 0.5, y + 0.5) <= -RIM]
        if not inside:
            spans.append(None)
            continue
        assert inside == list(range(inside[0], inside[-1] + 1)), "a row of two spans"
        spans.append((inside[0], inside[-1] + 1 - inside[0]))
    rows = []
    for y, span in enumerate(spans):
        if span is None:
            continue
        if rows and rows[-1][0] + rows[-1][1] == y and (rows[-1][2], rows[-1][3]) == span:
            rows[-1][1] += 1
        else:
            rows.append([y, 1, span[0], span[1]])
    return rows


# ---------------------------------------------------------------- controls

def slider_handle(w, h):
    """The captcha's handle: a white pill with a soft shadow and two orange chevrons."""
    img = Img(w, h)
    orange = hexc("ff7a2f")
    r = (h - 12) / 2

    def shade(x, y):
        body = sd_round_rect(x, y, 4, 2, w - 4, h - 10, r)
        shadow = sd_round_rect(x, y, 6, 8, w - 6, h - 2, r)
        sa = 0.25 * cover(shadow / 3)
        if cover(body) <= 0:
            return (0.1, 0.12, 0.25, sa) if sa > 0 else None
        col = mix((1, 1, 1, 1), hexc("f1f3f8"), y / h)
        cx, cy = w / 2, (h - 8) / 2
        k = h * 0.16
        g = min(sd_segment(x, y, cx - k * 1.6, cy - k, cx - k * 0.6, cy, 5),
                sd_segment(x, y, cx - k * 0.6, cy, cx - k * 1.6, cy + k, 5),
                sd_segment(x, y, cx + k * 0.2, cy - k, cx + k * 1.2, cy, 5),
                sd_segment(x, y, cx + k * 1.2, cy, cx + k * 0.2, cy + k, 5))
        col = mix(col, orange, cover(g))
        return mix((0.1, 0.12, 0.25, sa), col, cover(body))

    img.paint(shade)
    return img


def shield(size):
    """The safety check's badge: a blue shield with a white tick."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        top = size * 0.12
        # Flat-topped shield: a rounded box narrowing to a point at the bottom.
        t = max(0.0, (y - size * 0.45) / (size * 0.45))
        half = size * 0.36 * (1 - t * t * 0.85)
        d = max(abs(x - c) - half, top - y, y - size * 0.9)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("5fb2ff"), hexc("2f6fe0"), y / size)
        tick = min(sd_segment(x, y, c - size * 0.15, c, c - size * 0.03, c + size * 0.12, size * 0.045),
                   sd_segment(x, y, c - size * 0.03, c + size * 0.12, c + size * 0.17, c - size * 0.1,
                              size * 0.045))
        col = mix(col, (1, 1, 1, 1), cover(tick))
        return with_alpha(col, a)

    img.paint(shade)
    return img


def add(b, p):
    w, h = PICTURE
    b["Image1"] = (landscape(w, h, hexc("7ec8ff"), hexc("d9f1ff"), (470, 80, 34, hexc("fff4b0")),
                             [(0.45, 0.16, 1.0, hexc("8fa9d6"), hexc("b7c8e8")),
                              (0.62, 0.1, 4.0, hexc("4f9d5b"), hexc("7cc47a")),
                              (0.8, 0.06, 7.0, hexc("2f7a45"), hexc("4f9d5b"))],
                             clouds=((120, 70, 26), (300, 110, 20))), (0, 0, 0, 0))
    image2 = landscape(w, h, hexc("ff9e7a"), hexc("ffe0a8"), (150, 150, 46, hexc("fff1c2")),
                       [(0.55, 0.12, 2.0, hexc("b0607a"), hexc("d4869a")),
                        (0.72, 0.08, 5.5, hexc("6a3f6e"), hexc("8d5a8a"))],
                       water=(0.82, hexc("f3a07e"), hexc("a35f7a")))
    b["Image2"] = (image2, (0, 0, 0, 0))
    image3 = landscape(w, h, hexc("4fb4e8"), hexc("bfe9ff"), (90, 70, 30, hexc("ffffff")),
                       [(0.5, 0.05, 3.0, hexc("f2dca0"), hexc("f6e7bd"))],
                       water=(0.6, hexc("2fa6c9"), hexc("17698f")),
                       clouds=((330, 60, 24), (520, 95, 18)))
    sailboat(image3, 420, 262, 26)
    b["Image3"] = (image3, (0, 0, 0, 0))
    for name, knobs in SHAPES.items():
        b[name] = (jigsaw(JIGSAW, knobs), (0, 0, 0, 0))
    b["captcha_handle"] = (slider_handle(240, 128), (0, 0, 0, 0))
    b["captcha_track"] = (rounded(128, 112, 56, hexc("eef1f7"), hexc("e4e8f1")), (56, 0, 56, 0))
    b["captcha_fill"] = (rounded(128, 112, 56, hexc("ffe2c2"), hexc("ffd0a1")), (56, 0, 56, 0))
    b["icon_shield"] = (shield(128), (0, 0, 0, 0))


def write(out_dir):
    shapes = {name: {"size": [JIGSAW, JIGSAW], "rows": shape_rows(JIGSAW, knobs)}
              for name, knobs in SHAPES.items()}
    with open(os.path.join(out_dir, "jigsaw_shapes.json"), "w") as f:
        json.dump(shapes, f, separators=(",", ":"))
        f.write("\n")
