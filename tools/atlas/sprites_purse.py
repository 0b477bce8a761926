"""Sprites of the wallet and the withdrawal records: the red header and the red envelope card of
the balance with its gold seal, the tier cards ("canGet" usable, "canotGet" greyed), the tier's
count badge (orange, grey when none is left) and progress bar, the back button and the glassy
buttons on the red header."""
from make_atlas import Img, circle_button, cover, hexc, mix, rounded, sd_circle, sd_round_rect, \
    sd_segment, with_alpha

GOLD = hexc("ffd36b")


def card(w, h, r, top, bottom, edge, inset, width, sheen=None):
    """A rounded card with a vertical gradient, a line of the edge colour inset from its border
    and, optionally, a faint sheen of another colour over its top third."""
    img = Img(w, h)

    def shade(x, y):
        d = sd_round_rect(x, y, 0, 0, w, h, r)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(top, bottom, y / h)
        if sheen:
            col = mix(col, sheen, max(0.0, 0.18 * (1 - y / (h * 0.35))))
        col = mix(col, edge, cover(abs(d + inset) - width) * 0.9)
        return with_alpha(col, a)

    img.paint(shade)
    return img


def seal(size):
    """The envelope's gold seal: a coin with a raised rim and a ¥ pressed into it."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c, c - 4)
        a = cover(d)
        shadow = cover(sd_circle(x, y, c, c + 6, c - 4))
        if a <= 0:
            return (0.35, 0.03, 0.02, 0.35 * shadow) if shadow > 0 else None
        col = mix(hexc("fff0a6"), hexc("f0a11b"), y / size)
        col = mix(col, hexc("c97d0f"), cover(abs(sd_circle(x, y, c, c, c * 0.78)) - size * 0.02) * 0.8)
        k = size * 0.045
        glyph = min(sd_segment(x, y, c - size * 0.17, c - size * 0.22, c, c - size * 0.02, k),
                    sd_segment(x, y, c + size * 0.17, c - size * 0.22, c, c - size * 0.02, k),
                    sd_segment(x, y, c, c - size * 0.02, c, c + size * 0.25, k),
                    sd_segment(x, y, c - size * 0.14, c + size * 0.03, c + size * 0.14,
                               c + size * 0.03, k * 0.8),
                    sd_segment(x, y, c - size * 0.14, c + size * 0.13, c + size * 0.14,
                               c + size * 0.13, k * 0.8))
        col = mix(col, hexc("c4410f"), cover(glyph) * 0.9)
        gloss = max(0.0, 1 - ((x - c * 0.7) ** 2 + (y - c * 0.5) ** 2) ** 0.5 / (c * 0.6))
        col = mix(col, (1, 1, 1, 1), gloss * 0.3)
        return with_alpha(col, a)

    img.paint(shade)
    return img


def back_glyph(size):
    c, k = size / 2, size * 0.16

    def g(x, y):
        return cover(min(sd_segment(x, y, c + k * 0.45, c - k, c - k * 0.55, c, size * 0.045),
                         sd_segment(x, y, c - k * 0.55, c, c + k * 0.45, c + k, size * 0.045)))

    return g


def add(b, p):
    b["purse_header"] = (rounded(256, 256, 80, hexc("ff6a45"), hexc("ea3a2b")), (88, 88, 88, 88))
    # The balance card: a deep red envelope with a gold line inside its edge.
    b["purse_card"] = (card(256, 256, 56, hexc("e3352a"), hexc("b81d16"), GOLD, 14, 1.8,
                            sheen=hexc("ff8a4a")), (72, 72, 72, 72))
    b["purse_seal"] = (seal(200), (0, 0, 0, 0))
    b["canGet"] = (card(160, 160, 36, hexc("fffdf8"), hexc("fff0dc"), hexc("f5bf5c"), 2.5, 2.5),
                   (48, 48, 48, 48))
    b["canotGet"] = (card(160, 160, 36, hexc("f5f6f9"), hexc("e8eaef"), hexc("d3d7df"), 2.5, 2.5),
                     (48, 48, 48, 48))
    b["tier_badge"] = (rounded(120, 64, 32, hexc("ff9a3c"), hexc("f5532d")), (34, 0, 34, 0))
    b["tier_badge_off"] = (rounded(120, 64, 32, hexc("c4c9d4"), hexc("aab0be")), (34, 0, 34, 0))
    b["prog_track"] = (rounded(64, 48, 24, hexc("f8e4d0")), (26, 0, 26, 0))
    b["prog_fill"] = (rounded(64, 48, 24, hexc("ffc24d"), hexc("ff7a2f")), (26, 0, 26, 0))
    b["btn_back"] = (circle_button(140, (1, 1, 1, 0.24), None, back_glyph(140)), (0, 0, 0, 0))
    b["pill_glass"] = (rounded(200, 128, 64, (1, 1, 1, 0.22)), (64, 0, 64, 0))
