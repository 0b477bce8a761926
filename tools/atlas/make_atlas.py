#!/usr/bin/env python3
"""Draws the interface sprites of rollpaint and packs them into the two atlases of data/ui:

    atlasmain_bilinear.png + .sa   smooth sprites (panels, buttons, icons, pictures)
    atlasmain_point.png + .sa      small pixel-art icons drawn with point filtering

Everything is drawn here from shapes (signed distances for smooth, anti-aliased edges); nothing
is copied from elsewhere. Run once after changing a sprite and commit the outputs:

    python3 tools/atlas/make_atlas.py data/ui
"""
import json
import math
import os
import struct
import sys
import zlib


# ---------------------------------------------------------------- canvas and PNG

class Img:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied? no: straight

    def blend(self, x, y, r, g, b, a):
        """Source-over of a straight-alpha colour at (x, y), y from the top."""
        if a <= 0:
            return
        p = self.px[y * self.w + x]
        da = p[3]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = (c * a + p[i] * da * (1 - a)) / oa
        p[3] = oa

    def paint(self, shade):
        """shade(x, y) -> (r, g, b, a) or None, at pixel centres."""
        for y in range(self.h):
            for x in range(self.w):
                c = shade(x + 0.5, y + 0.5)
                if c:
                    self.blend(x, y, *c)


def write_png(path, img):
    raw = bytearray()
    for y in range(img.h):
        raw.append(0)
        for x in range(img.w):
            r, g, b, a = img.px[y * img.w + x]
            raw += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", img.w, img.h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- shapes

def hexc(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def cover(d):
    """Coverage of a pixel whose centre is d pixels outside a shape's edge."""
    return max(0.0, min(1.0, 0.5 - d))


def sd_round_rect(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    out = math.hypot(max(qx, 0), max(qy, 0))
    return out + min(max(qx, qy), 0) - r


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_segment(x, y, ax, ay, bx, by, r):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t) - r


def with_alpha(c, a):
    return (c[0], c[1], c[2], c[3] * a)


# ---------------------------------------------------------------- sprites

def flat(w, h, color=(1, 1, 1, 1)):
    img = Img(w, h)
    img.paint(lambda x, y: color)
    return img


def rounded(w, h, r, top, bottom=None, lip=None, lip_h=0, gloss=0.0):
    """A rounded rectangle with a vertical gradient, an optional darker lip along its bottom
    (a raised, pressable look) and an optional soft gloss on its upper half."""
    bottom = bottom or top
    img = Img(w, h)

    def shade(x, y):
        d = sd_round_rect(x, y, 0, 0, w, h, r)
        a = cover(d)
        if a <= 0:
            return None
        if lip and y > h - lip_h - r * 0.2:
            # The face sits lip_h above the bottom; below it shows the lip.
            face = sd_round_rect(x, y, 0, 0, w, h - lip_h, r)
            if face > 0:
                return with_alpha(lip, a)
            c = mix(top, bottom, y / (h - lip_h))
            return with_alpha(mix(lip, c, cover(face)), a)
        c = mix(top, bottom, y / (h - lip_h if lip else h))
        if gloss > 0 and y < h * 0.45:
            g = gloss * (1 - y / (h * 0.45))
            c = mix(c, (1, 1, 1, 1), g)
        return with_alpha(c, a)

    img.paint(shade)
    return img


def circle_button(size, fill, ring, glyph):
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 2)
        a = cover(d)
        if a <= 0:
            return None
        col = fill
        if ring:
            col = mix(ring, fill, cover(-(d + 7)))
        g = glyph(x, y)
        if g > 0:
            col = mix(col, (1, 1, 1, 1), g)
        return with_alpha(col, a)

    img.paint(shade)
    return img


def close_glyph(size):
    c, k = size / 2, size * 0.2

    def g(x, y):
        d = min(sd_segment(x, y, c - k, c - k, c + k, c + k, size * 0.045),
                sd_segment(x, y, c - k, c + k, c + k, c - k, size * 0.045))
        return cover(d)

    return g


def handle(size):
    img = Img(size, size)
    c = size / 2
    orange = hexc("ff7a2f")

    def shade(x, y):
        # A white knob with a soft shadow under it and an orange centre.
        shadow = math.hypot(x - c, y - c - 3) - (c - 8)
        sa = max(0.0, min(1.0, 1 - shadow / 7)) * 0.28 if shadow > 0 else 0.28
        d = sd_circle(x, y, c, c, c - 9)
        a = cover(d)
        col = (1, 1, 1, 1)
        inner = cover(sd_circle(x, y, c, c, c * 0.36))
        col = mix(col, orange, inner)
        if a <= 0:
            return (0.1, 0.12, 0.25, sa) if sa > 0 else None
        return mix((0.1, 0.12, 0.25, sa), col, a)

    img.paint(shade)
    return img


def wifi_icon(size):
    """The network-error picture: grey wifi arcs crossed out by a red badge."""
    img = Img(size, size)
    cx, cy = size * 0.46, size * 0.78
    arcs = (0.62, 0.44, 0.26)
    blue = hexc("9aa6c4")

    def shade(x, y):
        col = None
        dx, dy = x - cx, y - cy
        ang = math.atan2(-dy, dx)
        dist = math.hypot(dx, dy)
        if math.radians(45) <= ang <= math.radians(135):
            for r in arcs:
                d = abs(dist - r * size) - size * 0.045
                a = cover(d)
                if a > 0:
                    col = with_alpha(blue, a)
        dot = cover(sd_circle(x, y, cx, cy, size * 0.07))
        if dot > 0:
            col = with_alpha(blue, dot)
        bx, by, br = size * 0.76, size * 0.72, size * 0.2
        bd = sd_circle(x, y, bx, by, br)
        ba = cover(bd)
        if ba > 0:
            red = mix(hexc("ff6b5a"), hexc("e8392b"), (y - (by - br)) / (2 * br))
            mark = max(cover(sd_segment(x, y, bx, by - br * 0.5, bx, by + br * 0.08, br * 0.13)),
                       cover(sd_circle(x, y, bx, by + br * 0.45, br * 0.13)))
            red = mix(red, (1, 1, 1, 1), mark)
            ring = cover(bd + size * 0.03)
            badge = mix((1, 1, 1, 1), red, ring)
            col = with_alpha(badge, ba) if col is None else mix(col, badge, ba)
        return col

    img.paint(shade)
    return img


def tip_icon(size):
    """A friendly round notice badge with an exclamation mark."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 3)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("ffd25e"), hexc("ffa726"), y / size)
        mark = max(cover(sd_segment(x, y, c, size * 0.26, c, size * 0.56, size * 0.07)),
                   cover(sd_circle(x, y, c, size * 0.73, size * 0.075)))
        return with_alpha(mix(col, (1, 1, 1, 1), mark), a)

    img.paint(shade)
    return img


def coin(size):
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 3)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("ffe27a"), hexc("f0a81e"), y / size)
        ring = abs(sd_circle(x, y, c, c, c * 0.72)) - size * 0.03
        col = mix(col, hexc("c9821a"), cover(ring) * 0.8)
        diamond = abs(x - c) + abs(y - c) - size * 0.2
        col = mix(col, hexc("fff3c4"), cover(diamond))
        return with_alpha(col, a)

    img.paint(shade)
    return img


def red_packet(w, h):
    """A red envelope with a darker curved flap and a gold seal."""
    img = Img(w, h)
    seal_y = h * 0.36

    def shade(x, y):
        d = sd_round_rect(x, y, 0, 0, w, h, 48)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("f5473a"), hexc("d62b22"), y / h)
        # The flap: an arc bulging down to the seal.
        flap_edge = seal_y - (1 - ((x - w / 2) / (w / 2)) ** 2) * -h * 0.06
        curve = seal_y + (((x - w / 2) / (w * 0.5)) ** 2) * -h * 0.12 + h * 0.02
        if y < curve:
            col = mix(hexc("ff6150"), hexc("e8392b"), y / curve)
        col = mix(col, hexc("b81f18"), cover(abs(y - curve) - 2) * 0.6)
        sd = sd_circle(x, y, w / 2, seal_y + h * 0.02, w * 0.15)
        sa = cover(sd)
        if sa > 0:
            gold = mix(hexc("ffe58a"), hexc("f2ac22"), (y - seal_y + w * 0.15) / (w * 0.3))
            inner = abs(sd + w * 0.035) - 2.5
            gold = mix(gold, hexc("d08a14"), cover(inner) * 0.7)
            col = mix(col, gold, sa)
        _ = flap_edge
        return with_alpha(col, a)

    img.paint(shade)
    return img


def level_cell(size, top, bottom, mark):
    img = rounded(size, size, 36, top, bottom, lip=mix(bottom, (0, 0, 0, 1), 0.18), lip_h=10)
    if mark == "check":
        c = size / 2

        def g(x, y):
            return cover(min(sd_segment(x, y, c - 30, c - 2, c - 8, c + 20, 9),
                             sd_segment(x, y, c - 8, c + 20, c + 32, c - 24, 9)))
    elif mark == "lock":
        c = size / 2

        def g(x, y):
            body = sd_round_rect(x, y, c - 26, c - 6, c + 26, c + 30, 8)
            shackle = abs(sd_circle(x, y, c, c - 10, 17)) - 5
            if y > c - 6:
                shackle = 1e9
            return cover(min(body, shackle))
    else:
        def g(x, y):
            return 0

    for y in range(img.h):
        for x in range(img.w):
            v = g(x + 0.5, y + 0.5)
            if v > 0 and img.px[y * img.w + x][3] > 0:
                img.blend(x, y, 1, 1, 1, v * 0.95)
    return img


# ---- pixel-art icons for the point atlas

PIXEL_ICONS = {
    "px_check": [
        "..........",
        ".........#",
        "........##",
        "#......##.",
        "##....##..",
        ".##..##...",
        "..####....",
        "...##.....",
    ],
    "px_lock": [
        "..####..",
        ".#....#.",
        ".#....#.",
        "########",
        "###..###",
        "###..###",
        "########",
        "########",
    ],
    "px_star": [
        "....#....",
        "...###...",
        "#########",
        ".#######.",
        "..#####..",
        ".###.###.",
        ".##...##.",
    ],
    "px_heart": [
        ".##.##.",
        "#######",
        "#######",
        ".#####.",
        "..###..",
        "...#...",
    ],
}


def pixel_icon(rows, color):
    h, w = len(rows), len(rows[0])
    img = Img(w, h)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == "#":
                img.blend(x, y, *color)
    return img


# ---------------------------------------------------------------- packing

def switch_pill(w, h, on):
    """A settings switch: a green track with the knob on the right, or a grey one with it on
    the left."""
    img = Img(w, h)
    r = h / 2
    track = hexc("3fc26b") if on else hexc("cfd5e2")
    kx = w - r if on else r

    def shade(x, y):
        a = cover(sd_round_rect(x, y, 0, 0, w, h, r))
        if a <= 0:
            return None
        col = track
        shadow = sd_circle(x, y, kx, r + 3, r - 6)
        if shadow < 6:
            col = mix(col, (0.1, 0.12, 0.25, 1), 0.18 * (1 - max(0.0, shadow) / 6))
        col = mix(col, (1, 1, 1, 1), cover(sd_circle(x, y, kx, r, r - 7)))
        return with_alpha(col, a)

    img.paint(shade)
    return img


def check_box(size, on):
    """The agreement checkbox: a green rounded square with a white tick, or an empty grey ring."""
    img = Img(size, size)
    green, grey = hexc("2fbf5b"), hexc("a9b1c4")
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 2)
        a = cover(d)
        if a <= 0:
            return None
        if on:
            tick = min(sd_segment(x, y, size * 0.27, size * 0.52, size * 0.44, size * 0.69, size * 0.06),
                       sd_segment(x, y, size * 0.44, size * 0.69, size * 0.74, size * 0.34, size * 0.06))
            return with_alpha(mix(green, (1, 1, 1, 1), cover(tick)), a)
        inner = cover(d + size * 0.08)  # 1 inside the grey ring
        return with_alpha(mix(grey, (1, 1, 1, 1), inner), a)

    img.paint(shade)
    return img


def avatar_default(size):
    """The default avatar: a soft person silhouette on a pale blue disc."""
    img = Img(size, size)
    c = size / 2
    bg, fg = hexc("dfe8fb"), hexc("8fa6d6")

    def shade(x, y):
        a = cover(sd_circle(x, y, c, c, c - 1))
        if a <= 0:
            return None
        head = sd_circle(x, y, c, size * 0.4, size * 0.17)
        body = sd_circle(x, y, c, size * 0.98, size * 0.36)
        return with_alpha(mix(bg, fg, cover(min(head, body))), a)

    img.paint(shade)
    return img


def avatar_frame(size, ring):
    """A ring laid over the avatar: transparent inside, a white band with a coloured edge, and
    white corners, so a square picture under it shows round on a white panel."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 2)
        a = cover(d)
        if a <= 0:
            return (1, 1, 1, 1)
        band = cover(d + size * 0.06)  # 1 inside the band's inner edge
        col = mix((1, 1, 1, 1), ring, cover(-(d + size * 0.025)) * (1 - band))
        return mix((1, 1, 1, 1), with_alpha(col, 1 - band), a) if a < 1 else with_alpha(col, 1 - band)

    img.paint(shade)
    return img


def wechat_glyph(size):
    """Two speech bubbles, white, for the WeChat login button."""
    def g(x, y):
        big = sd_circle(x, y, size * 0.42, size * 0.44, size * 0.26)
        small = sd_circle(x, y, size * 0.64, size * 0.6, size * 0.2)
        eyes = min(sd_circle(x, y, size * 0.34, size * 0.4, size * 0.035),
                   sd_circle(x, y, size * 0.5, size * 0.4, size * 0.035))
        ring = small + size * 0.03
        shape = cover(min(big, small))
        cut = cover(eyes)
        if big < 0 and small > -size * 0.03 and ring > 0 and small < size * 0.03:
            return shape * 0.55
        return shape * (1 - cut)

    return g


def icon_disc(size, fill, glyph):
    img = Img(size, size)

    def shade(x, y):
        gv = glyph(x, y)
        if gv <= 0:
            return None
        return with_alpha(fill, gv)

    img.paint(shade)
    return img


def pack(sprites, width, pad=2):
    """Skyline packing, tallest first: each sprite goes where it sits lowest.
    sprites: name -> (Img, border). Returns (atlas, rects)."""
    order = sorted(sprites, key=lambda n: (-sprites[n][0].h, -sprites[n][0].w, n))
    sky = [0] * width
    rects = {}
    placed = {}  # id of a picture -> its rectangle: names sharing one picture share its pixels
    for name in order:
        img = sprites[name][0]
        if id(img) in placed:
            rects[name] = placed[id(img)]
            continue
        w, h = img.w + pad, img.h + pad
        best = None
        for x in range(0, width - w + 1, 2):
            top = max(sky[x:x + w])
            if best is None or top < best[1]:
                best = (x, top)
        x, top = best
        rects[name] = placed[id(img)] = (x + pad, top + pad, img.w, img.h)
        for i in range(x, x + w):
            sky[i] = top + h
    height = max(sky) + pad
    h = 1
    while h < height:
        h *= 2
    atlas = Img(width, h)
    for name, (rx, ry, w, hh) in rects.items():
        img = sprites[name][0]
        for yy in range(hh):
            atlas.px[(ry + yy) * width + rx:(ry + yy) * width + rx + w] = \
                [list(p) for p in img.px[yy * w:(yy + 1) * w]]
        # The edge pixels repeated one pixel out into the padding: smooth sampling at a sprite's
        # edge (a stretched or scaled picture) then mixes the edge with itself, not with the
        # transparent black around it, which showed as a grey line along opaque edges.
        for yy in range(-1, hh + 1):
            sy = min(max(yy, 0), hh - 1)
            for xx in (-1, w) if 0 <= yy < hh else range(-1, w + 1):
                sx = min(max(xx, 0), w - 1)
                ax, ay = rx + xx, ry + yy
                if 0 <= ax < width and 0 <= ay < h:
                    atlas.px[ay * width + ax] = list(img.px[sy * w + sx])
    return atlas, rects


def emit(out_dir, name, filt, sprites, width):
    atlas, rects = pack(sprites, width)
    png = name + ".png"
    write_png(os.path.join(out_dir, png), atlas)
    manifest = {"image": png, "filter": filt, "sprites": {}}
    for sname in sorted(rects):
        x, y, w, h = rects[sname]
        manifest["sprites"][sname] = {"x": x, "y": y, "w": w, "h": h,
                                      "border": list(sprites[sname][1])}
    with open(os.path.join(out_dir, name + ".sa"), "w") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(f"{name}: {len(rects)} sprites, {atlas.w}x{atlas.h}")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "data/ui"
    os.makedirs(out_dir, exist_ok=True)
    white = (1, 1, 1, 1)
    orange_top, orange_bottom = hexc("ff9a3c"), hexc("f5532d")
    b = {}
    b["white"] = (flat(8, 8), (3, 3, 3, 3))
    b["panel"] = (rounded(128, 128, 44, white), (48, 48, 48, 48))
    b["panel_tint"] = (rounded(128, 128, 44, hexc("fff7ef"), hexc("ffe9d6")), (48, 48, 48, 48))
    b["toast"] = (rounded(96, 96, 36, (0.16, 0.18, 0.26, 0.86)), (40, 40, 40, 40))
    b["btn_primary"] = (rounded(200, 160, 72, orange_top, orange_bottom, lip=hexc("c8401f"),
                                lip_h=10, gloss=0.18), (80, 0, 80, 0))
    b["btn_secondary"] = (rounded(200, 160, 72, hexc("ffffff"), hexc("eef1f8"), lip=hexc("c9cfdd"),
                                  lip_h=10), (80, 0, 80, 0))
    b["btn_gold"] = (rounded(200, 160, 72, hexc("ffe680"), hexc("f7b52c"), lip=hexc("cf8a17"),
                             lip_h=10, gloss=0.2), (80, 0, 80, 0))
    # Grey: what cannot be pressed yet (a check-in done, an empty piggy bank).
    b["btn_disabled"] = (rounded(200, 160, 72, hexc("e9ebf0"), hexc("d5d9e2"), lip=hexc("b9bfcc"),
                                 lip_h=10), (80, 0, 80, 0))
    b["btn_close"] = (circle_button(120, (0.2, 0.22, 0.3, 0.55), None, close_glyph(120)), (0, 0, 0, 0))
    b["slider_track"] = (rounded(64, 40, 20, hexc("e3e7f0")), (22, 0, 22, 0))
    b["slider_fill"] = (rounded(64, 40, 20, hexc("ffb04a"), hexc("ff6a2f")), (22, 0, 22, 0))
    b["slider_handle"] = (handle(112), (0, 0, 0, 0))
    b["icon_network"] = (wifi_icon(220), (0, 0, 0, 0))
    b["icon_tip"] = (tip_icon(140), (0, 0, 0, 0))
    b["coin"] = (coin(120), (0, 0, 0, 0))
    b["red_packet"] = (red_packet(560, 720), (0, 0, 0, 0))
    b["level_locked"] = (level_cell(160, hexc("e6e9f0"), hexc("cfd5e2"), "lock"), (0, 0, 0, 0))
    b["level_current"] = (level_cell(160, orange_top, orange_bottom, ""), (0, 0, 0, 0))
    b["level_done"] = (level_cell(160, hexc("6fd08c"), hexc("38b46a"), "check"), (0, 0, 0, 0))
    green_top, green_bottom = hexc("34d26a"), hexc("07b04a")
    b["btn_wechat"] = (rounded(200, 160, 72, green_top, green_bottom, lip=hexc("058a3a"),
                               lip_h=10, gloss=0.16), (80, 0, 80, 0))
    b["icon_wechat"] = (icon_disc(96, (1, 1, 1, 1), wechat_glyph(96)), (0, 0, 0, 0))
    b["switch_on"] = (switch_pill(168, 96, True), (0, 0, 0, 0))
    b["switch_off"] = (switch_pill(168, 96, False), (0, 0, 0, 0))
    b["check_on"] = (check_box(72, True), (0, 0, 0, 0))
    b["check_off"] = (check_box(72, False), (0, 0, 0, 0))
    b["avatar_default"] = (avatar_default(200), (0, 0, 0, 0))
    b["avatar_frame"] = (avatar_frame(232, hexc("ffb04a")), (0, 0, 0, 0))
    # Each screen may draw its own sprites in a sprites_<screen>.py next to this file, with
    # add(b, p) putting them into the smooth (b) and pixel (p) sets.
    p = {"px_white": (flat(4, 4), (1, 1, 1, 1))}
    # A module may also write data files that belong with its sprites (next to the atlases)
    # with write(out_dir).
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    modules = []
    for fname in sorted(os.listdir(here)):
        if fname.startswith("sprites_") and fname.endswith(".py"):
            modules.append(__import__(fname[:-3]))
            modules[-1].add(b, p)
    emit(out_dir, "atlasmain_bilinear", "bilinear", b, 1024)
    for module in modules:
        if hasattr(module, "write"):
            module.write(out_dir)

    p["px_check"] = (pixel_icon(PIXEL_ICONS["px_check"], hexc("38b46a")), (0, 0, 0, 0))
    p["px_lock"] = (pixel_icon(PIXEL_ICONS["px_lock"], hexc("8a93a8")), (0, 0, 0, 0))
    p["px_star"] = (pixel_icon(PIXEL_ICONS["px_star"], hexc("ffc21f")), (0, 0, 0, 0))
    p["px_heart"] = (pixel_icon(PIXEL_ICONS["px_heart"], hexc("f5473a")), (0, 0, 0, 0))
    emit(out_dir, "atlasmain_point", "point", p, 64)


if __name__ == "__main__":
    main()
