"""Sprites of the red-packet panel: the gold open button, the opened envelope with its letter
card, and the soft gold glow behind an opened packet."""
from make_atlas import *  # noqa: F401,F403


def open_button(size):
    """A gold coin button with a raised rim, for the seal of the unopened packet."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        d = sd_circle(x, y, c, c + 3, c - 6)
        shadow = cover(sd_circle(x, y, c, c + 9, c - 6))
        if cover(d) <= 0:
            return (0.35, 0.05, 0.02, 0.35 * shadow) if shadow > 0 else None
        col = mix(hexc("fff1b0"), hexc("f2a81d"), (y - 6) / size)
        rim = abs(sd_circle(x, y, c, c + 3, c * 0.8)) - size * 0.02
        col = mix(col, hexc("c98212"), cover(rim) * 0.75)
        inner = cover(sd_circle(x, y, c, c + 3, c * 0.78))
        col = mix(col, mix(hexc("ffe07a"), hexc("f7b52c"), y / size), inner * 0.6)
        gloss = max(0.0, 1 - math.hypot(x - c * 0.75, y - c * 0.55) / (c * 0.7))
        col = mix(col, (1, 1, 1, 1), gloss * 0.35)
        return with_alpha(col, cover(d))

    img.paint(shade)
    return img


def opened_packet(w, h):
    """An opened red envelope: a cream letter card rising out of the red pocket."""
    img = Img(w, h)
    pocket_top = h * 0.52
    card = (w * 0.07, h * 0.02, w * 0.93, h * 0.78)

    def shade(x, y):
        col = None
        # The back of the envelope, behind the card.
        back = sd_round_rect(x, y, 0, h * 0.18, w, h, 40)
        if cover(back) > 0:
            col = with_alpha(mix(hexc("c92a20"), hexc("a81c15"), y / h), cover(back))
        # The letter card.
        cd = sd_round_rect(x, y, *card, 30)
        ca = cover(cd)
        if ca > 0:
            paper = mix(hexc("fffaf0"), hexc("ffeccc"), (y - card[1]) / (card[3] - card[1]))
            edge = cover(cd + 8)
            paper = mix(hexc("f3c56a"), paper, edge)
            col = paper if col is None else mix(col, paper, ca)
        # The front pocket with its V-shaped lip.
        lip = pocket_top + abs(x - w / 2) / (w / 2) * -h * 0.06 + h * 0.06
        front = sd_round_rect(x, y, 0, pocket_top - h * 0.1, w, h, 40)
        if cover(front) > 0 and y > lip:
            f = mix(hexc("f5473a"), hexc("d62b22"), (y - pocket_top) / (h - pocket_top))
            f = mix(f, hexc("ffd26b"), cover(abs(y - lip - 3) - 2.5) * 0.9)
            a = cover(front) * min(1.0, y - lip)
            col = with_alpha(f, a) if col is None else mix(col, f, a)
        return col

    img.paint(shade)
    return img


def glow(size):
    """A soft gold burst with faint rays."""
    img = Img(size, size)
    c = size / 2

    def shade(x, y):
        r = math.hypot(x - c, y - c) / c
        if r >= 1:
            return None
        ang = math.atan2(y - c, x - c)
        rays = 0.5 + 0.5 * math.cos(ang * 12)
        a = (1 - r) ** 1.6 * (0.55 + 0.45 * rays * (1 - r))
        return with_alpha(hexc("ffd76a"), a * 0.85)

    img.paint(shade)
    return img


def add(b, p):
    b["packet_open_btn"] = (open_button(300), (0, 0, 0, 0))
    b["packet_opened"] = (opened_packet(520, 650), (0, 0, 0, 0))
    b["packet_glow"] = (glow(360), (0, 0, 0, 0))
