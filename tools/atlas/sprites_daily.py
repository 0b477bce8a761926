"""Sprites of the check-in panel: the day cell (cream, and gold once checked in), the gold coin
with a red tick of a checked-in day, and the check-in button (gold "notCheck", grey "hasChecked")."""
from make_atlas import Img, cover, hexc, mix, sd_circle, sd_segment, with_alpha

import math

from sprites_purse import card


def checked_coin(size):
    """A gold coin with a red tick pressed into it: a day checked in."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 4)
        a = cover(d)
        shadow = cover(sd_circle(x, y, c, c + 4, c - 4))
        if a <= 0:
            return (0.45, 0.2, 0.02, 0.3 * shadow) if shadow > 0 else None
        col = mix(hexc("fff0a6"), hexc("f0a11b"), y / size)
        col = mix(col, hexc("c97d0f"), cover(abs(sd_circle(x, y, c, c, c * 0.78)) - 1.8) * 0.8)
        tick = min(sd_segment(x, y, c - size * 0.2, c + size * 0.01, c - size * 0.05,
                              c + size * 0.16, size * 0.06),
                   sd_segment(x, y, c - size * 0.05, c + size * 0.16, c + size * 0.22,
                              c - size * 0.14, size * 0.06))
        col = mix(col, hexc("d8321f"), cover(tick))
        gloss = max(0.0, 1 - math.hypot(x - c * 0.7, y - c * 0.55) / (c * 0.6))
        return with_alpha(mix(col, (1, 1, 1, 1), gloss * 0.3), a)

    img.paint(shade)
    return img


def add(b, p):
    b["day_cell"] = (card(120, 120, 30, hexc("fffaf2"), hexc("ffeedb"), hexc("f3c98a"), 3, 2.2),
                     (36, 36, 36, 36))
    b["day_cell_on"] = (card(120, 120, 30, hexc("fff1c4"), hexc("ffd98a"), hexc("f0a11b"), 3, 2.2),
                        (36, 36, 36, 36))
    b["day_checked"] = (checked_coin(112), (0, 0, 0, 0))
    # The gold button of the packet and a grey one: the same pixels under these names.
    b["notCheck"] = b["btn_gold"]
    b["hasChecked"] = b["btn_disabled"]
