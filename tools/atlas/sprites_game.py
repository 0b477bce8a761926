"""Sprites of the game screen and the level select: the three level-cell states, the round icon
buttons (home, skip, restart, wallet, tasks, check-in, piggy bank, settings)."""
import math

from make_atlas import (Img, cover, hexc, mix, rounded, sd_circle, sd_round_rect, sd_segment,
                        with_alpha)


def _cell(size, top, bottom, glyph, ink=(1, 1, 1)):
    img = rounded(size, size, 44, top, bottom, lip=mix(bottom, (0, 0, 0, 1), 0.2), lip_h=12,
                  gloss=0.16)
    for y in range(img.h):
        for x in range(img.w):
            v = glyph(x + 0.5, y + 0.5) if glyph else 0
            if v > 0 and img.px[y * img.w + x][3] > 0:
                img.blend(x, y, *ink, v * 0.96)
    return img


def _lock_small(size):
    # A small padlock under the number of a locked level.
    cx, cy = size / 2, size * 0.8

    def g(x, y):
        body = sd_round_rect(x, y, cx - 17, cy - 6, cx + 17, cy + 16, 5)
        shackle = abs(sd_circle(x, y, cx, cy - 8, 11)) - 3.5
        if y > cy - 6:
            shackle = 1e9
        return cover(min(body, shackle)) * 0.85
    return g


def _play(size):
    c = size / 2

    def g(x, y):
        # A rounded triangle pointing right.
        d = max(-(x - (c - 24)), (y - c) * 0.88 + (x - c) * 0.5 - 22,
                -(y - c) * 0.88 + (x - c) * 0.5 - 22)
        return cover(d - 4)
    return g


def _check(size):
    c = size / 2

    def g(x, y):
        return cover(min(sd_segment(x, y, c - 40, c - 2, c - 12, c + 26, 12),
                         sd_segment(x, y, c - 12, c + 26, c + 42, c - 30, 12)))
    return g


def _disc(size, top, bottom, glyph):
    """A round icon button: a gradient disc with a darker rim, a soft gloss and a white glyph."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 3)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(top, bottom, y / size)
        col = mix(col, mix(bottom, (0, 0, 0, 1), 0.2), cover(-(d + 6)) * 0 + (1 - cover(d + 6)))
        if y < size * 0.5:
            col = mix(col, (1, 1, 1, 1), 0.14 * (1 - y / (size * 0.5)))
        g = glyph(x, y)
        if g > 0:
            col = mix(col, (1, 1, 1, 1), g)
        return with_alpha(col, a)

    img.paint(shade)
    return img


def _home(s):
    c = s / 2

    def g(x, y):
        roof = max(sd_segment(x, y, c - 34, c - 2, c, c - 34, 7), -1e9)
        roof = min(roof, sd_segment(x, y, c, c - 34, c + 34, c - 2, 7))
        body = sd_round_rect(x, y, c - 24, c - 8, c + 24, c + 30, 5)
        door = sd_round_rect(x, y, c - 8, c + 8, c + 8, c + 31, 3)
        return max(cover(roof), cover(body) * (1 - cover(door)))
    return g


def _skip(s):
    c = s / 2

    def tri(x, y, ox):
        return max(-(x - (ox - 16)), (y - c) * 0.9 + (x - ox) * 0.55 - 12,
                   -(y - c) * 0.9 + (x - ox) * 0.55 - 12)

    def g(x, y):
        return cover(min(tri(x, y, c - 12), tri(x, y, c + 14)) - 3)
    return g


def _restart(s):
    c = s / 2

    def g(x, y):
        ang = math.atan2(y - c, x - c)
        ring = abs(sd_circle(x, y, c, c, 26)) - 6.5
        if -math.pi / 2 < ang < -math.pi / 5:
            ring = 1e9
        # The arrowhead at the top end of the ring, pointing clockwise.
        tip = max(-(x - (c - 4)), abs(y - (c - 26)) * 1.25 + (x - (c + 14)))
        return max(cover(ring), cover(tip))
    return g


def _wallet(s):
    c = s / 2

    def g(x, y):
        body = sd_round_rect(x, y, c - 32, c - 20, c + 32, c + 26, 8)
        flap = sd_round_rect(x, y, c + 6, c - 4, c + 36, c + 12, 5)
        dot = sd_circle(x, y, c + 20, c + 4, 4)
        return cover(body) * (1 - cover(flap) * 0.55) * (1 - cover(dot))
    return g


def _task(s):
    c = s / 2

    def g(x, y):
        board = sd_round_rect(x, y, c - 26, c - 30, c + 26, c + 32, 7)
        inner = sd_round_rect(x, y, c - 18, c - 20, c + 18, c + 24, 3)
        clip = sd_round_rect(x, y, c - 12, c - 38, c + 12, c - 26, 4)
        lines = min(sd_segment(x, y, c - 10, c - 6, c + 10, c - 6, 3.5),
                    sd_segment(x, y, c - 10, c + 6, c + 10, c + 6, 3.5),
                    sd_segment(x, y, c - 10, c + 17, c + 4, c + 17, 3.5))
        frame = cover(board) * (1 - cover(inner))
        return max(frame, cover(clip), cover(lines))
    return g


def _daily(s):
    c = s / 2

    def g(x, y):
        body = sd_round_rect(x, y, c - 30, c - 24, c + 30, c + 30, 8)
        inner = sd_round_rect(x, y, c - 22, c - 8, c + 22, c + 22, 3)
        rings = min(sd_segment(x, y, c - 14, c - 34, c - 14, c - 20, 4),
                    sd_segment(x, y, c + 14, c - 34, c + 14, c - 20, 4))
        tick = min(sd_segment(x, y, c - 10, c + 6, c - 2, c + 14, 3.5),
                   sd_segment(x, y, c - 2, c + 14, c + 12, c - 1, 3.5))
        return max(cover(body) * (1 - cover(inner)), cover(rings), cover(tick))
    return g


def _piggy(s):
    c = s / 2

    def g(x, y):
        body = sd_circle(x, y, c - 2, c + 4, 28)
        snout = sd_round_rect(x, y, c + 20, c - 2, c + 36, c + 14, 5)
        ear = sd_segment(x, y, c - 14, c - 24, c - 6, c - 32, 5)
        legs = min(sd_segment(x, y, c - 14, c + 26, c - 14, c + 34, 5),
                   sd_segment(x, y, c + 10, c + 26, c + 10, c + 34, 5))
        slot = sd_segment(x, y, c - 10, c - 14, c + 6, c - 14, 2.5)
        eye = sd_circle(x, y, c + 12, c - 4, 3.2)
        shape = cover(min(body, snout, ear, legs))
        return shape * (1 - cover(slot)) * (1 - cover(eye))
    return g


def _gear(s):
    c = s / 2

    def g(x, y):
        ang = math.atan2(y - c, x - c)
        r = math.hypot(x - c, y - c)
        teeth = 27 + 7 * (1 if math.cos(ang * 8) > 0.2 else 0)
        outer = r - teeth
        hole = sd_circle(x, y, c, c, 11)
        return cover(outer) * (1 - cover(hole))
    return g


def add(b, p):
    size = 232
    b["cell_locked"] = (_cell(size, hexc("eef1f7"), hexc("d5dbe8"), _lock_small(size),
                              hexc("a3abbf")[:3]),
                        (0, 0, 0, 0))
    b["cell_current"] = (_cell(size, hexc("ffa94a"), hexc("f5572d"), _play(size)), (0, 0, 0, 0))
    b["cell_done"] = (_cell(size, hexc("7fdc98"), hexc("35b368"), _check(size)), (0, 0, 0, 0))
    d = 144
    blue = (hexc("6fb6ff"), hexc("3a7bf0"))
    orange = (hexc("ffb14f"), hexc("f4672c"))
    green = (hexc("6fdc8e"), hexc("26ad5c"))
    pink = (hexc("ff9ab8"), hexc("f0577f"))
    purple = (hexc("b49bff"), hexc("7a5cf0"))
    b["btn_home"] = (_disc(d, *blue, _home(d)), (0, 0, 0, 0))
    b["btn_skip"] = (_disc(d, *orange, _skip(d)), (0, 0, 0, 0))
    b["btn_restart"] = (_disc(d, *green, _restart(d)), (0, 0, 0, 0))
    b["btn_wallet"] = (_disc(d, hexc("ffd25e"), hexc("f29b1d"), _wallet(d)), (0, 0, 0, 0))
    b["btn_task"] = (_disc(d, *purple, _task(d)), (0, 0, 0, 0))
    b["btn_daily"] = (_disc(d, *green, _daily(d)), (0, 0, 0, 0))
    b["btn_piggy"] = (_disc(d, *pink, _piggy(d)), (0, 0, 0, 0))
    b["btn_setting"] = (_disc(d, hexc("a7b4cc"), hexc("6f7f9e"), _gear(d)), (0, 0, 0, 0))
