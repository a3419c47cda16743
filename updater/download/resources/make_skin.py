#!/usr/bin/env python3
"""Writes the download and copy managers' skin pictures (PNG) and program icon into
a folder: plain shapes in the product's colours, drawn here so that no binary
picture is kept in the sources.

usage: make_skin.py <output folder>
"""
import os
import struct
import sys
import zlib


def png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)
    return data


def rounded(width, height, radius, fill, border=None):
    def pixel(x, y):
        cx = min(max(x, radius), width - 1 - radius)
        cy = min(max(y, radius), height - 1 - radius)
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        if d > radius:
            return (0, 0, 0, 0)
        if border and (d > radius - 1.5 or x < 1 or y < 1 or x >= width - 1 or y >= height - 1):
            return border
        return fill(x, y)
    return pixel


def vertical(top, bottom, height):
    def fill(x, y):
        t = y / max(1, height - 1)
        return tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
    return fill


def background(width, height, title_height=32):
    body = vertical((246, 248, 251), (226, 231, 238), height)
    bar = vertical((40, 96, 170), (22, 62, 122), title_height)

    def fill(x, y):
        return bar(x, y) if y < title_height else body(x, y)
    return rounded(width, height, 8, fill, (20, 50, 100, 255))


def button(width, height, top, bottom):
    return rounded(width, height, 4, vertical(top, bottom, height), (20, 40, 80, 255))


def close_glyph(size, colour):
    def pixel(x, y):
        on = abs(x - y) <= 1 or abs(x - (size - 1 - y)) <= 1
        inside = 3 <= x <= size - 4 and 3 <= y <= size - 4
        return colour if on and inside else (0, 0, 0, 0)
    return pixel


def stage(size, colour):
    def fill(x, y):
        return colour
    return rounded(size, size, size // 2 - 1, fill, (255, 255, 255, 255))


def icon(path, size=32):
    """A 32-bit icon with one image: a blue rounded square."""
    shape = rounded(size, size, 6, vertical((60, 130, 220), (20, 70, 150), size), (255, 255, 255, 255))
    pixels = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = shape(x, y)
            pixels += bytes((b, g, r, a))
    mask = bytes(((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + mask
    with open(path, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, 1))
        out.write(struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16))
        out.write(image)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    out = lambda name: os.path.join(folder, name)
    png(out("background.png"), 500, 450, background(500, 450))
    png(out("package_background.png"), 500, 450, background(500, 450))
    png(out("close_normal.png"), 16, 16, close_glyph(16, (255, 255, 255, 255)))
    png(out("close_hover.png"), 16, 16, close_glyph(16, (255, 210, 120, 255)))
    png(out("close_pressed.png"), 16, 16, close_glyph(16, (200, 200, 200, 255)))
    png(out("button_normal.png"), 73, 21, button(73, 21, (70, 140, 220), (30, 90, 170)))
    png(out("button_hover.png"), 73, 21, button(73, 21, (100, 170, 240), (50, 110, 200)))
    png(out("button_pressed.png"), 73, 21, button(73, 21, (30, 90, 170), (20, 60, 130)))
    png(out("button_disabled.png"), 73, 21, button(73, 21, (190, 195, 200), (160, 165, 170)))
    png(out("stage_download.png"), 64, 64, stage(64, (70, 140, 220, 255)))
    png(out("stage_install.png"), 64, 64, stage(64, (240, 160, 40, 255)))
    png(out("stage_done.png"), 64, 64, stage(64, (60, 170, 80, 255)))
    png(out("progress_track.png"), 356, 13, rounded(356, 13, 5, lambda x, y: (255, 255, 255, 255), (140, 150, 160, 255)))
    png(out("progress_segment.png"), 5, 9, lambda x, y: (60, 140, 220, 255) if x < 4 else (110, 180, 240, 255))
    png(out("download_normal.png"), 197, 52, button(197, 52, (70, 170, 90), (30, 120, 50)))
    png(out("download_hover.png"), 197, 52, button(197, 52, (100, 200, 120), (50, 150, 70)))
    png(out("download_pressed.png"), 197, 52, button(197, 52, (30, 120, 50), (20, 90, 40)))
    icon(out("updater.ico"))


if __name__ == "__main__":
    main()
