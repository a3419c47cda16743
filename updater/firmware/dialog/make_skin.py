"""Writes the firmware updater's skin pictures, plain PNGs and the program icon, into
the folder given on the command line. The build runs it; the resource script takes
the pictures from there.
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


def rounded(width, height, fill, edge, radius=4):
    def pixel(x, y):
        cx = min(max(x, radius), width - 1 - radius)
        cy = min(max(y, radius), height - 1 - radius)
        if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius:
            return (0, 0, 0, 0)
        if x in (0, width - 1) or y in (0, height - 1):
            return edge
        return fill
    return pixel


def background(x, y):
    if y < 30:
        return (40, 70, 120, 255)          # title bar
    if 330 <= y < 336:
        return (200, 205, 215, 255)
    return (245, 246, 250, 255)


def stage(colour):
    def pixel(x, y):
        d = ((x - 32) ** 2 + (y - 32) ** 2) ** 0.5
        if d > 30:
            return (0, 0, 0, 0)
        if d > 26:
            return colour + (255,)
        return (255, 255, 255, 255) if d < 10 else colour + (255,)
    return pixel


OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)
png("background.png", 500, 450, background)
png("close_normal.png", 16, 16, rounded(16, 16, (70, 100, 150, 255), (230, 230, 240, 255), 3))
png("close_hover.png", 16, 16, rounded(16, 16, (200, 60, 60, 255), (230, 230, 240, 255), 3))
png("close_pressed.png", 16, 16, rounded(16, 16, (150, 40, 40, 255), (230, 230, 240, 255), 3))
png("stage_download.png", 64, 64, stage((60, 120, 200)))
png("stage_flash.png", 64, 64, stage((230, 150, 40)))
png("stage_done.png", 64, 64, stage((60, 170, 90)))
png("bar_track.png", 356, 13, rounded(356, 13, (220, 224, 232, 255), (170, 175, 190, 255), 3))
png("bar_fill.png", 356, 13, rounded(356, 13, (60, 120, 200, 255), (40, 90, 160, 255), 3))
png("button_normal.png", 73, 21, rounded(73, 21, (60, 100, 160, 255), (40, 70, 120, 255)))
png("button_hover.png", 73, 21, rounded(73, 21, (80, 130, 200, 255), (40, 70, 120, 255)))
png("button_pressed.png", 73, 21, rounded(73, 21, (40, 70, 120, 255), (30, 50, 90, 255)))
png("button_disabled.png", 73, 21, rounded(73, 21, (190, 195, 205, 255), (160, 165, 175, 255)))
icon = png(None, 32, 32, rounded(32, 32, (40, 70, 120, 255), (230, 150, 40, 255), 6))
# An icon file holding the 32 x 32 PNG.
with open(os.path.join(OUT, "QvVerMng.ico"), "wb") as f:
    f.write(struct.pack("<HHH", 0, 1, 1))
    f.write(struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(icon), 6 + 16))
    f.write(icon)
