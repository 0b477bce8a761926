"""Sprites of the task panel, shared by the check-in and the piggy bank: the red header of the
reward popups with its gold line, the two tab pills (gold selected, cream not), the red dot of a
tab with something to claim, the small red envelope of a daily task and the gold medal of an
achievement."""
from make_atlas import Img, circle_button, cover, hexc, mix, rounded, sd_circle, sd_round_rect, sd_segment, \
    with_alpha

import math


def reward_header(w, h, r):
    """A red header with rounded top corners, a soft sheen and a gold line along its bottom."""
    img = Img(w, h)

    def shade(x, y):
        # Rounded at the top only: the rectangle runs on below the picture.
        d = sd_round_rect(x, y, 0, 0, w, h + r * 2, r)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("ff6b47"), hexc("e2352a"), y / h)
        col = mix(col, hexc("ff9a6a"), max(0.0, 0.22 * (1 - y / (h * 0.4))))
        gold = cover(abs(y - (h - 14)) - 3)
        col = mix(col, hexc("ffd36b"), gold * 0.95)
        if y > h - 11:
            col = mix(col, hexc("c8241c"), 0.5)
        return with_alpha(col, a)

    img.paint(shade)
    return img


def small_envelope(size):
    """A small red envelope with its flap and a gold seal, for a daily task's row."""
    img = Img(size, size)
    x0, x1, y0, y1 = size * 0.16, size * 0.84, size * 0.08, size * 0.92
    seal_y = size * 0.42

    def shade(x, y):
        shadow = cover(sd_round_rect(x, y, x0 + 2, y0 + 6, x1 + 2, y1 + 6, size * 0.1))
        d = sd_round_rect(x, y, x0, y0, x1, y1, size * 0.1)
        a = cover(d)
        if a <= 0:
            return (0.4, 0.05, 0.03, 0.25 * shadow) if shadow > 0 else None
        col = mix(hexc("f8503f"), hexc("d42a20"), (y - y0) / (y1 - y0))
        u = (x - size / 2) / ((x1 - x0) / 2)
        flap = seal_y - (1 - u * u) * -size * 0.02 - u * u * size * 0.14
        if y < flap:
            col = mix(hexc("ff6a55"), hexc("ea3c2d"), (y - y0) / (flap - y0))
        col = mix(col, hexc("b31d16"), cover(abs(y - flap) - 1.2) * 0.55)
        sd = sd_circle(x, y, size / 2, seal_y + size * 0.03, size * 0.11)
        if cover(sd) > 0:
            gold = mix(hexc("ffe78c"), hexc("f0a81e"), (y - seal_y) / (size * 0.25) + 0.5)
            gold = mix(gold, hexc("c98212"), cover(abs(sd + size * 0.03) - 1.2) * 0.7)
            col = mix(col, gold, cover(sd))
        return with_alpha(col, a)

    img.paint(shade)
    return img


def medal(size):
    """A gold medal with a star on a red ribbon, for an achievement's row."""
    img = Img(size, size)
    c = size / 2
    cy = size * 0.6
    r = size * 0.3

    def star(x, y):
        # Distance-like value of a five-pointed star around (c, cy).
        ang = math.atan2(y - cy, x - c) + math.pi / 2
        k = (ang % (2 * math.pi / 5)) / (2 * math.pi / 5)
        edge = r * 0.62 * (0.55 + 0.45 * abs(1 - 2 * k) ** 1.6)
        return math.hypot(x - c, y - cy) - edge

    def shade(x, y):
        col = None
        # The ribbon: two red bands from the top down to the medal.
        for sx in (-1, 1):
            band = sd_segment(x, y, c + sx * size * 0.2, size * 0.05, c + sx * size * 0.05,
                              cy - r * 0.4, size * 0.075)
            if cover(band) > 0:
                rib = mix(hexc("ff5a45"), hexc("c8261d"), y / size)
                col = with_alpha(rib, cover(band)) if col is None else mix(col, rib, cover(band))
        d = sd_circle(x, y, c, cy, r)
        a = cover(d)
        if a > 0:
            gold = mix(hexc("fff0a6"), hexc("efa21c"), (y - cy + r) / (2 * r))
            gold = mix(gold, hexc("c97d0f"), cover(abs(d + r * 0.18) - 1.6) * 0.8)
            gold = mix(gold, hexc("ffffff"), cover(star(x, y)) * 0.85)
            gloss = max(0.0, 1 - math.hypot(x - c + r * 0.35, y - cy + r * 0.4) / (r * 0.7))
            gold = mix(gold, (1, 1, 1, 1), gloss * 0.3)
            col = with_alpha(gold, a) if col is None else mix(col, gold, a)
        return col

    img.paint(shade)
    return img


def add(b, p):
    b["reward_header"] = (reward_header(240, 200, 48), (60, 36, 60, 60))
    b["tab_on"] = (rounded(200, 128, 56, hexc("ffe680"), hexc("f7b52c"), lip=hexc("cf8a17"),
                           lip_h=8, gloss=0.2), (64, 0, 64, 0))
    b["tab_off"] = (rounded(200, 128, 56, hexc("fff6ea"), hexc("ffe8d2"), lip=hexc("f0cfae"),
                            lip_h=8), (64, 0, 64, 0))
    # A red dot with a white ring: something here can be claimed.
    b["tip_dot"] = (circle_button(64, (1, 1, 1, 1), hexc("f03a2c"), lambda x, y: 0), (0, 0, 0, 0))
    b["task_icon"] = (small_envelope(128), (0, 0, 0, 0))
    b["achieve_icon"] = (medal(128), (0, 0, 0, 0))
