#!/usr/bin/env python3
"""Draws the slider bitmaps of Controls.lrc (channels and thumbs) as PNG files
beside this script. Run it again after changing a look; the PNGs are kept in
the tree so that the build needs nothing but the resource compiler."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FACE = (240, 240, 240)
FLAT = (246, 246, 246)
FRAME = (160, 160, 160)
WHITE = (255, 255, 255)
ACCENT = (51, 153, 255)


def png(name, rows):
    h = len(rows)
    w = len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def png_rgba(name, rows):
    h = len(rows)
    w = len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def canvas(w, h, colour):
    return [[colour] * w for _ in range(h)]


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t + 0.5) for i in range(3))


def frame(rows, x0, y0, x1, y1, colour):
    for x in range(x0, x1):
        rows[y0][x] = colour
        rows[y1 - 1][x] = colour
    for y in range(y0, y1):
        rows[y][x0] = colour
        rows[y][x1 - 1] = colour


def track(w, h, fill, background=FACE, ramp=None):
    """A horizontal channel: a framed band 6 pixels high across the middle."""
    rows = canvas(w, h, background)
    top = 3 + (h - 3 - 6) // 2
    for y in range(top + 1, top + 5):
        for x in range(3, w - 3):
            t = (x - 3) / max(1, w - 7)
            rows[y][x] = ramp(t) if ramp else mix(fill, mix(fill, WHITE, 0.5), (y - top - 1) / 3)
    frame(rows, 2, top, w - 2, top + 6, FRAME)
    return rows


def column(w, h, ramp):
    """A vertical channel: a framed colour ramp, the top for the maximum."""
    rows = canvas(w, h, FACE)
    for y in range(1, h - 1):
        c = ramp(1 - (y - 1) / max(1, h - 3))
        for x in range(12, w - 2):
            rows[y][x] = c
    frame(rows, 11, 0, w - 1, h, FRAME)
    return rows


def thumb(w, h, body, edge):
    """A rounded upright thumb on black (the mask colour)."""
    rows = canvas(w, h, (0, 0, 0))
    for y in range(h):
        for x in range(w):
            corner = (x in (0, w - 1)) and (y in (0, h - 1))
            if corner:
                continue
            if x in (0, w - 1) or y in (0, h - 1):
                rows[y][x] = edge
            else:
                rows[y][x] = mix(mix(body, WHITE, 0.6), body, y / (h - 1))
    return rows


def marker(w, h, body):
    """A right-pointing triangle on black for the vertical channels."""
    rows = canvas(w, h, (0, 0, 0))
    mid = h // 2
    for y in range(h):
        reach = w - 1 - abs(y - mid) * (w - 1) // max(1, mid)
        for x in range(reach + 1):
            rows[y][x] = body
    return rows


def hue(t):
    h = t * 6
    i = int(h) % 6
    f = h - int(h)
    q, p = int(255 * (1 - f)), int(255 * f)
    return [(255, p, 0), (q, 255, 0), (0, 255, p), (0, q, 255), (p, 0, 255), (255, 0, q)][i]


def ramp(a, b):
    return lambda t: mix(a, b, t)


GREY = (128, 128, 128)
BLACK = (16, 16, 16)

# Plain horizontal channels and their active (filled) looks.
for name, w, h in ((3602, 170, 24), (3608, 105, 16), (3610, 105, 17), (3612, 105, 17), (3618, 170, 24),
                   (3624, 170, 17), (7023, 170, 24), (7025, 170, 24), (7027, 170, 24)):
    png("slider-%d.png" % name, track(w, h, WHITE))
for name, w, h in ((3603, 170, 24), (3606, 105, 16), (3609, 105, 17), (3611, 105, 17), (3619, 170, 24),
                   (3625, 170, 17), (7022, 170, 24), (7024, 170, 24), (7026, 170, 24)):
    png("slider-%d.png" % name, track(w, h, ACCENT))

# Flat channels of the framed styles.
for name, w, h, fill in ((7043, 170, 24, WHITE), (7044, 170, 24, WHITE), (7045, 170, 24, WHITE),
                         (7046, 170, 24, ACCENT), (7047, 105, 24, WHITE), (7048, 105, 24, ACCENT)):
    png("slider-%d.png" % name, track(w, h, fill, FLAT))

# Colour ramps of the framed styles: temperature, tint, brightness, hue.
ramps = {7049: ramp((60, 110, 255), (255, 200, 40)), 7050: ramp((40, 200, 60), (230, 60, 230)),
         7051: ramp(BLACK, WHITE), 7052: hue}
for name, r in ramps.items():
    png("slider-%d.png" % name, track(170, 24, WHITE, FLAT, r))
    png("slider-%d.png" % (name + 4), track(170, 24, WHITE, FLAT, lambda t, r=r: mix(r(t), ACCENT, 0.35)))

# Vertical channels: grey, the primaries and their opposites, hue and more.
columns = {3626: ramp(BLACK, WHITE), 19013: ramp(BLACK, WHITE), 19014: ramp(BLACK, (255, 0, 0)),
           19015: ramp(BLACK, (0, 255, 0)), 19016: ramp(BLACK, (0, 0, 255)), 19017: ramp((0, 255, 255), (255, 0, 0)),
           19018: ramp((255, 0, 255), (0, 255, 0)), 19019: ramp((255, 255, 0), (0, 0, 255)), 19020: hue,
           7029: ramp(GREY, (255, 0, 0)), 7030: ramp(GREY, (255, 128, 0)), 7031: ramp(GREY, (255, 255, 0)),
           7032: ramp(GREY, (0, 255, 0)), 7033: ramp(GREY, (0, 255, 255)), 7034: ramp(GREY, (0, 0, 255)),
           7035: ramp(GREY, (255, 0, 255)), 7036: ramp(BLACK, (255, 230, 200)), 7037: ramp(WHITE, BLACK),
           7042: ramp((200, 200, 255), (255, 255, 200))}
for name, r in columns.items():
    png("slider-%d.png" % name, column(105, 35, r))
for name, r in ((7039, hue), (7040, ramp(BLACK, WHITE)), (7041, ramp((60, 110, 255), (255, 200, 40)))):
    png("slider-%d.png" % name, column(220, 35, r))

# Thumbs: upright for the horizontal channels, a marker for the vertical ones.
png("slider-3604.png", thumb(11, 18, (200, 200, 200), (90, 90, 90)))
png("slider-3605.png", thumb(11, 18, ACCENT, (20, 80, 160)))
png("slider-3628.png", marker(9, 9, (90, 90, 90)))
png("slider-3629.png", marker(9, 9, (20, 80, 160)))

# The fancy slider's cursor: a double arrow left and right, black with a white
# rim on transparency, its hot spot in the middle (16, 16).
grip = [[(0, 0, 0, 0)] * 32 for _ in range(32)]
def arrow_pixel(x, y):
    dy = abs(y - 16)
    if 8 <= x <= 24 and dy <= 1:
        return True
    return (4 <= x <= 10 and dy <= x - 4) or (22 <= x <= 28 and dy <= 28 - x)
for y in range(32):
    for x in range(32):
        if arrow_pixel(x, y):
            grip[y][x] = (0, 0, 0, 255)
        elif any(arrow_pixel(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            grip[y][x] = (255, 255, 255, 255)
png_rgba("grip.png", grip)
