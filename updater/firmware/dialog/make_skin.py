"""Writes the firmware updater's skin pictures, plain PNGs and the program icon, into
the folder given on the command line. The build runs it; the resource script takes
the pictures from there.

The dialog (500 x 450) has a title bar (labels at y 3), its texts and bars between
y 58 and 290, its buttons at y 311 to 332 and the banner's place at (9, 341) to
(489, 441): the background separates the buttons from the texts above them and
frames the banner's place as the dialog's foot, which the banner covers when it
shows. Edges are anti-aliased from the shapes' distances.
"""
import os
import struct
import sys
import zlib


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)"""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    if path:
        with open(os.path.join(OUT, path), "wb") as f:
            f.write(data)
    return data


def clamp(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def over(under, colour, alpha):
    """colour (r, g, b) laid over under (r, g, b, a) with alpha 0..1."""
    if alpha <= 0:
        return under
    r, g, b, a = under
    a0 = a / 255.0
    out = alpha + a0 * (1 - alpha)
    if out <= 0:
        return (0, 0, 0, 0)
    mix = [(colour[i] * alpha + (r, g, b)[i] * a0 * (1 - alpha)) / out for i in range(3)]
    return (int(mix[0] + 0.5), int(mix[1] + 0.5), int(mix[2] + 0.5), int(out * 255 + 0.5))


def inside_rounded(x, y, box, radius):
    """How much of pixel (x, y) lies inside the rounded rectangle box (l, t, r, b)."""
    l, t, r, b = box
    px, py = x + 0.5, y + 0.5
    cx = min(max(px, l + radius), r - radius)
    cy = min(max(py, t + radius), b - radius)
    if radius <= 0:
        return clamp(min(px - l + 0.5, r - px + 0.5, py - t + 0.5, b - py + 0.5))
    d = ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5
    edge = min(px - l, r - px, py - t, b - py) + 0.5 if (cx == px or cy == py) else radius - d + 0.5
    return clamp(edge)


def gradient(top, bottom, y0, y1, y):
    t = clamp((y - y0) / max(1, y1 - y0))
    return tuple(int(top[i] + (bottom[i] - top[i]) * t + 0.5) for i in range(3))


TITLE = ((48, 84, 140), (30, 58, 104))
BODY = ((248, 249, 252), (236, 239, 244))
FOOT = ((34, 64, 112), (24, 46, 84))
EDGE = (20, 40, 76)
W, H = 500, 450
FOOT_TOP = 338
BANNER = (9, 341, 489, 441)


def background(x, y):
    if y < 30:
        colour = gradient(TITLE[0], TITLE[1], 0, 30, y)
    elif y < FOOT_TOP:
        colour = gradient(BODY[0], BODY[1], 30, FOOT_TOP, y)
        if 9 <= x < W - 9:
            if y == 299:  # an engraved line between the texts and the buttons
                colour = (210, 215, 224)
            elif y == 300:
                colour = (255, 255, 255)
    else:
        colour = gradient(FOOT[0], FOOT[1], FOOT_TOP, H, y)
        if y == FOOT_TOP:
            colour = (16, 34, 64)
        # The banner's place: a well a shade lighter with a fine light rim and faint
        # diagonal lines, a finished foot whether or not a banner shows there.
        well = inside_rounded(x, y, BANNER, 6)
        if well > 0:
            rim = well - inside_rounded(x, y, (BANNER[0] + 1, BANNER[1] + 1, BANNER[2] - 1, BANNER[3] - 1), 5)
            colour = over(colour + (255,), gradient((50, 86, 142), (38, 68, 118), BANNER[1], BANNER[3], y), well)[:3]
            if (x + y) % 14 == 0:
                colour = over(colour + (255,), (255, 255, 255), 0.06 * well)[:3]
            colour = over(colour + (255,), (96, 132, 186), rim)[:3]
    pixel = colour + (255,)
    # Rounded corners with a dark rim, as the download manager's dialog has.
    shape = inside_rounded(x, y, (0, 0, W, H), 8)
    rim = shape - inside_rounded(x, y, (1, 1, W - 1, H - 1), 7)
    pixel = over(pixel, EDGE, rim)
    return pixel[:3] + (int(pixel[3] * shape + 0.5),)


def cross(size, ink, width=1.6, margin=4.5):
    """Coverage of a cross (two diagonals) in a size x size square."""
    def cover(x, y):
        px, py = x + 0.5, y + 0.5
        if not (margin - 1 <= px <= size - margin + 1 and margin - 1 <= py <= size - margin + 1):
            return 0.0
        d1 = abs(px - py) / 2 ** 0.5
        d2 = abs(px + py - size) / 2 ** 0.5
        along = clamp(min(px, py, size - px, size - py) - margin + 1)
        return clamp(width / 2 - min(d1, d2) + 0.5) * along
    return cover


def close_button(fill, ink):
    """The close box: a cross on a rounded square (fill None: on the title bar itself)."""
    mark = cross(16, ink)

    def pixel(x, y):
        base = (0, 0, 0, 0)
        if fill:
            base = over(base, fill, inside_rounded(x, y, (0, 0, 16, 16), 3))
        return over(base, ink, mark(x, y))
    return pixel


def button(top, bottom, edge):
    def pixel(x, y):
        shape = inside_rounded(x, y, (0, 0, 73, 21), 4)
        rim = shape - inside_rounded(x, y, (1, 1, 72, 20), 3)
        colour = over(gradient(top, bottom, 0, 21, y) + (255,), edge, rim)
        if y == 1 and 3 <= x < 70:  # a light top edge
            colour = over(colour, (255, 255, 255), 0.25)
        return colour[:3] + (int(255 * shape + 0.5),)
    return pixel


def stage(colour):
    def pixel(x, y):
        d = ((x + 0.5 - 32) ** 2 + (y + 0.5 - 32) ** 2) ** 0.5
        disc = clamp(30 - d + 0.5)
        hole = clamp(10 - d + 0.5)
        ring = clamp(d - 26 + 0.5) * disc
        p = over((0, 0, 0, 0), colour, disc)
        p = over(p, (255, 255, 255), hole)
        return over(p, tuple(int(c * 0.8) for c in colour), ring)
    return pixel


def bar(fill, edge):
    def pixel(x, y):
        shape = inside_rounded(x, y, (0, 0, 356, 13), 4)
        rim = shape - inside_rounded(x, y, (1, 1, 355, 12), 3)
        colour = over(fill + (255,), edge, rim)
        return colour[:3] + (int(255 * shape + 0.5),)
    return pixel


OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)
png("background.png", W, H, background)
png("close_normal.png", 16, 16, close_button(None, (236, 242, 250)))
png("close_hover.png", 16, 16, close_button((204, 64, 56), (255, 255, 255)))
png("close_pressed.png", 16, 16, close_button((150, 40, 36), (255, 255, 255)))
png("stage_download.png", 64, 64, stage((60, 120, 200)))
png("stage_flash.png", 64, 64, stage((230, 150, 40)))
png("stage_done.png", 64, 64, stage((60, 170, 90)))
png("bar_track.png", 356, 13, bar((222, 226, 234), (176, 182, 196)))
png("bar_fill.png", 356, 13, bar((60, 120, 200), (40, 90, 160)))
png("button_normal.png", 73, 21, button((74, 132, 206), (42, 94, 168), (28, 60, 112)))
png("button_hover.png", 73, 21, button((98, 156, 226), (58, 114, 190), (28, 60, 112)))
png("button_pressed.png", 73, 21, button((40, 88, 160), (30, 66, 124), (20, 44, 86)))
png("button_disabled.png", 73, 21, button((214, 218, 225), (196, 201, 209), (170, 176, 186)))


def program_icon(x, y):
    shape = inside_rounded(x, y, (0, 0, 32, 32), 6)
    rim = shape - inside_rounded(x, y, (1.5, 1.5, 30.5, 30.5), 4.5)
    return over(over((0, 0, 0, 0), (40, 70, 120), shape), (230, 150, 40), rim)


icon = png(None, 32, 32, program_icon)
# An icon file holding the 32 x 32 PNG.
with open(os.path.join(OUT, "QvVerMng.ico"), "wb") as f:
    f.write(struct.pack("<HHH", 0, 1, 1))
    f.write(struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(icon), 6 + 16))
    f.write(icon)
