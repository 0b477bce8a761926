"""Sprites of the update panel: the rocket that rises out of the panel's header, and the
header's warm band with soft clouds."""
import math

from make_atlas import Img, cover, hexc, mix, sd_circle, sd_round_rect, sd_segment, with_alpha


def rocket(size):
    """A white rocket with a red nose, a round window and an orange flame, tilted up right."""
    img = Img(size, size)
    c = size / 2
    ang = math.radians(40)
    ca, sa = math.cos(ang), math.sin(ang)

    def local(x, y):
        # Into the rocket's frame: u along its axis (nose at negative u), v across.
        dx, dy = x - c, y - c
        return dx * sa + dy * ca, dx * ca - dy * sa

    def shade(x, y):
        u, v = local(x, y)
        L, W = size * 0.34, size * 0.13
        col = None
        # The flame behind the tail.
        flame = math.hypot(v / (W * 0.8), (u - L * 1.05) / (L * 0.55)) - 1
        if flame < 0:
            t = max(0.0, min(1.0, (u - L * 0.75) / (L * 0.8)))
            col = with_alpha(mix(hexc("ffe07a"), hexc("ff6a2f"), t), min(1.0, -flame * 4) * (1 - t * 0.4))
        # Fins.
        fin = max(abs(v) - W * 1.75, -(abs(v) - W * 0.6), u - L * 0.95, -(u - L * 0.35) - (abs(v) - W) * 0.9)
        if cover(fin) > 0:
            f = with_alpha(hexc("f5473a"), cover(fin))
            col = f if col is None else mix(col, f, cover(fin))
        # The body: a pointed ellipse.
        body = math.hypot(v / W, u / L) - 1
        if u < -L * 0.2:
            body = max(body, abs(v) / W - (1 - ((-u - L * 0.2) / (L * 0.8)) ** 1.6) * 1.0)
        ba = cover(body * W)
        if ba > 0:
            shade_c = mix(hexc("ffffff"), hexc("d7deee"), (v / W + 1) / 2)
            nose = cover((-(u + L * 0.55)) * -1) if u < -L * 0.55 else 0
            shade_c = mix(shade_c, hexc("f5473a"), 1.0 if u < -L * 0.55 else 0.0)
            win = math.hypot(u + L * 0.12, v) - W * 0.48
            shade_c = mix(shade_c, hexc("3a86ff"), cover(win))
            shade_c = mix(shade_c, hexc("9fd0ff"), cover(math.hypot(u + L * 0.2, v + W * 0.15) - W * 0.16))
            shade_c = mix(shade_c, hexc("aab4c8"), cover(abs(win) - 3) * 0.8)
            col = with_alpha(shade_c, ba) if col is None else mix(col, shade_c, ba)
        return col

    img.paint(shade)
    return img


def header(w, h):
    """The panel's header: a warm orange gradient with rounded top corners and two soft clouds."""
    img = Img(w, h)
    r = 48

    def shade(x, y):
        d = sd_round_rect(x, y, 0, 0, w, h + r, r)
        a = cover(d)
        if a <= 0:
            return None
        col = mix(hexc("ffb347"), hexc("ff6a3d"), y / h)
        cloud = min(sd_circle(x, y, w * 0.16, h * 0.78, h * 0.16), sd_circle(x, y, w * 0.26, h * 0.72, h * 0.2),
                    sd_circle(x, y, w * 0.35, h * 0.82, h * 0.14),
                    sd_circle(x, y, w * 0.78, h * 0.8, h * 0.15), sd_circle(x, y, w * 0.87, h * 0.72, h * 0.19))
        col = mix(col, (1, 1, 1, 1), cover(cloud) * 0.35)
        for sx, sy in ((0.1, 0.25), (0.55, 0.15), (0.92, 0.3), (0.68, 0.45)):
            col = mix(col, (1, 1, 1, 1), cover(sd_circle(x, y, w * sx, h * sy, 3)) * 0.85)
        return with_alpha(col, a)

    img.paint(shade)
    return img


def add(b, p):
    b["update_rocket"] = (rocket(300), (0, 0, 0, 0))
    b["update_header"] = (header(480, 300), (60, 0, 60, 0))
