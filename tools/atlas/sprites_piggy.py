"""Sprites of the piggy bank: the pink piggy bank with a gold coin going into its slot, and the
take button (gold "recieve_Y" when something can be taken, grey "recoeve_N" otherwise)."""
from make_atlas import Img, cover, hexc, mix, sd_circle, sd_round_rect, sd_segment, with_alpha

import math


def sd_ellipse(x, y, cx, cy, rx, ry):
    # Near the edge this is close to the distance in pixels, which is all the edges need.
    k = math.hypot((x - cx) / rx, (y - cy) / ry)
    return (k - 1) * min(rx, ry)


def piggy(w, h):
    img = Img(w, h)
    cx, cy, rx, ry = w * 0.5, h * 0.58, w * 0.4, h * 0.33
    pink_top, pink_bottom, line = hexc("ffb3c7"), hexc("f47a9c"), hexc("d9557d")
    coin_c, coin_r = (w * 0.52, h * 0.13), w * 0.09

    def shade(x, y):
        col = None

        def over(c, a):
            nonlocal col
            if a <= 0:
                return
            col = with_alpha(c, a) if col is None else mix(col, c, a)

        # Soft shadow on the ground.
        ground = sd_ellipse(x, y, cx, h * 0.95, rx * 0.85, h * 0.04)
        over((0.45, 0.1, 0.2, 1), max(0.0, min(1.0, -ground / 10)) * 0.25)
        # Legs.
        for lx in (-0.5, -0.18, 0.18, 0.5):
            leg = sd_round_rect(x, y, cx + lx * rx - w * 0.055, cy + ry * 0.6, cx + lx * rx + w * 0.055,
                                h * 0.94, w * 0.04)
            over(mix(pink_bottom, line, 0.3), cover(leg))
        # Ears.
        for ex in (-1, 1):
            ear = sd_segment(x, y, cx + ex * rx * 0.35, cy - ry * 0.75, cx + ex * rx * 0.58,
                             cy - ry * 1.12, w * 0.05)
            over(mix(pink_bottom, line, 0.2), cover(ear))
        # The body with a gloss and an outline.
        d = sd_ellipse(x, y, cx, cy, rx, ry)
        a = cover(d)
        if a > 0:
            body = mix(pink_top, pink_bottom, (y - cy + ry) / (2 * ry))
            gloss = max(0.0, 1 - math.hypot((x - cx + rx * 0.35) / rx, (y - cy + ry * 0.45) / ry) / 0.45)
            body = mix(body, (1, 1, 1, 1), gloss * 0.45)
            body = mix(body, line, cover(abs(d + 2.5) - 2) * 0.7)
            # The coin slot on its back.
            slot = sd_round_rect(x, y, cx - rx * 0.22, cy - ry * 0.82, cx + rx * 0.22, cy - ry * 0.7,
                                 h * 0.02)
            body = mix(body, hexc("9c2f52"), cover(slot))
            # The snout with two nostrils, the eye and a cheek.
            sn = sd_ellipse(x, y, cx + rx * 0.82, cy + ry * 0.05, rx * 0.2, ry * 0.27)
            if cover(sn) > 0:
                snout = mix(hexc("ff9fb9"), hexc("ee6f92"), (y - cy) / ry + 0.5)
                snout = mix(snout, line, cover(abs(sn + 1.5) - 1.5) * 0.7)
                for ny in (-0.09, 0.12):
                    snout = mix(snout, hexc("b43a62"),
                                cover(sd_ellipse(x, y, cx + rx * 0.84, cy + ry * ny, rx * 0.04,
                                                 ry * 0.07)))
                body = mix(body, snout, cover(sn))
            body = mix(body, hexc("3a2030"), cover(sd_circle(x, y, cx + rx * 0.45, cy - ry * 0.3,
                                                              w * 0.028)))
            body = mix(body, (1, 1, 1, 1), cover(sd_circle(x, y, cx + rx * 0.46, cy - ry * 0.34,
                                                            w * 0.009)))
            body = mix(body, hexc("ff7a9a"), max(0.0, 1 - math.hypot(
                (x - cx - rx * 0.5) / (rx * 0.13), (y - cy - ry * 0.12) / (ry * 0.12))) * 0.6)
            # The tail curl.
            over(body, a)
        tail = abs(sd_circle(x, y, cx - rx * 1.02, cy - ry * 0.1, w * 0.035)) - w * 0.012
        over(line, cover(tail) if x < cx - rx * 0.96 else 0)
        # A gold coin going into the slot.
        cd = sd_circle(x, y, coin_c[0], coin_c[1], coin_r)
        if cover(cd) > 0:
            gold = mix(hexc("ffe58a"), hexc("f0a81e"), (y - coin_c[1] + coin_r) / (2 * coin_r))
            gold = mix(gold, hexc("c98212"), cover(abs(cd + coin_r * 0.25) - 1.5) * 0.8)
            diamond = abs(x - coin_c[0]) + abs(y - coin_c[1]) - coin_r * 0.35
            gold = mix(gold, hexc("fff3c4"), cover(diamond))
            over(gold, cover(cd))
        return col

    img.paint(shade)
    return img


def add(b, p):
    b["piggy_big"] = (piggy(360, 296), (0, 0, 0, 0))
    # The gold button of the packet and a grey one: the same pixels under these names.
    b["recieve_Y"] = b["btn_gold"]
    b["recoeve_N"] = b["btn_disabled"]
