"""Sprites of the real-name panel: the identity card of the form's header, the entry field's
box, the moon-and-clock of the play-time notice and the shield of the privacy line."""
import math

from make_atlas import Img, cover, hexc, mix, sd_circle, sd_round_rect, sd_segment, with_alpha


def id_card(w, h):
    """A blue identity card with a portrait, three text lines and a gold chip."""
    img = Img(w, h)

    def shade(x, y):
        body = sd_round_rect(x, y, 4, 8, w - 4, h - 2, 22)
        shadow = cover(sd_round_rect(x, y, 8, 16, w - 2, h, 22))
        a = cover(body)
        if a <= 0:
            return (0.08, 0.2, 0.45, 0.22 * shadow) if shadow > 0 else None
        col = mix(hexc("5aa8ff"), hexc("2f6fe0"), (y + x * 0.3) / (h + w * 0.3))
        band = cover(sd_round_rect(x, y, 4, 8, w - 4, h * 0.3, 22)) * (y < h * 0.3)
        col = mix(col, hexc("8cc4ff"), band * 0.45)
        portrait = min(sd_circle(x, y, w * 0.27, h * 0.5, h * 0.15),
                       sd_circle(x, y, w * 0.27, h * 0.95, h * 0.3))
        frame = sd_round_rect(x, y, w * 0.1, h * 0.3, w * 0.44, h * 0.86, 14)
        col = mix(col, hexc("e8f2ff"), cover(frame))
        if frame < 0:
            col = mix(col, hexc("7fa8e6"), cover(portrait))
        for i, length in enumerate((0.34, 0.28, 0.22)):
            yy = h * (0.42 + i * 0.17)
            col = mix(col, (1, 1, 1, 1), cover(sd_segment(x, y, w * 0.54, yy, w * (0.54 + length),
                                                           yy, h * 0.035)) * 0.9)
        chip = sd_round_rect(x, y, w * 0.74, h * 0.12, w * 0.9, h * 0.26, 6)
        col = mix(col, hexc("ffd25e"), cover(chip))
        return with_alpha(col, a)

    img.paint(shade)
    return img


def entry_box(w, h, r):
    """The entry field: a pale fill inside a soft grey border."""
    img = Img(w, h)

    def shade(x, y):
        d = sd_round_rect(x, y, 1, 1, w - 1, h - 1, r)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("cfd6e4"), hexc("f6f8fc"), cover(d + 3))
        return with_alpha(col, a)

    img.paint(shade)
    return img


def moon_clock(size):
    """A night-blue disc with a crescent moon and a small clock: play time is over."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 3)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("5b6ee1"), hexc("3a3f9e"), y / size)
        moon = max(sd_circle(x, y, c * 0.9, c * 0.9, c * 0.5), -sd_circle(x, y, c * 1.15, c * 0.72, c * 0.42))
        col = mix(col, hexc("ffe27a"), cover(moon))
        cx, cy, r = c * 1.3, c * 1.3, c * 0.36
        face = sd_circle(x, y, cx, cy, r)
        col = mix(col, (1, 1, 1, 1), cover(face))
        col = mix(col, hexc("ff7a45"), cover(abs(face + r * 0.12) - r * 0.07))
        hands = min(sd_segment(x, y, cx, cy, cx, cy - r * 0.6, r * 0.09),
                    sd_segment(x, y, cx, cy, cx + r * 0.45, cy, r * 0.09))
        col = mix(col, hexc("2f3a5f"), cover(hands))
        for i in range(3):
            ang = 0.6 + i * 0.9
            sx, sy = c * (0.42 + 0.3 * math.cos(ang * 2.1)), c * (0.5 + i * 0.36)
            if i == 2:
                sx, sy = c * 1.55, c * 0.5
            col = mix(col, (1, 1, 1, 1), cover(sd_circle(x, y, sx, sy, size * 0.018)) * 0.9)
        return with_alpha(col, a)

    img.paint(shade)
    return img


def shield(size):
    """A small green shield with a tick, for the privacy line of the form."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        top = size * 0.1
        # Upper half: a rounded box; lower half narrows to a point.
        if y < size * 0.55:
            d = sd_round_rect(x, y, size * 0.14, top, size * 0.86, size * 0.7, size * 0.12)
        else:
            t = (y - size * 0.55) / (size * 0.38)
            half = size * 0.36 * max(0.0, 1 - t * t)
            d = max(abs(x - c) - half, y - size * 0.93)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("45d07a"), hexc("1fa65a"), y / size)
        tick = min(sd_segment(x, y, size * 0.33, size * 0.5, size * 0.46, size * 0.63, size * 0.055),
                   sd_segment(x, y, size * 0.46, size * 0.63, size * 0.7, size * 0.36, size * 0.055))
        return with_alpha(mix(col, (1, 1, 1, 1), cover(tick)), a)

    img.paint(shade)
    return img


def add(b, p):
    b["audit_idcard"] = (id_card(240, 160), (0, 0, 0, 0))
    b["audit_entry"] = (entry_box(96, 96, 30), (36, 36, 36, 36))
    b["audit_night"] = (moon_clock(200), (0, 0, 0, 0))
    b["audit_shield"] = (shield(64), (0, 0, 0, 0))
