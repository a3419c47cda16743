"""Contact sheets: one PNG per picture folder, every picture at a glance on a
checkerboard (so alpha shows), labelled with its file name and size."""
import functools
import os
from collections import defaultdict

from PIL import Image, ImageDraw

from . import paint as P

CELL_W, CELL_H, THUMB_H, LABEL_H = 220, 200, 156, 40


@functools.lru_cache(maxsize=2)
def _checker(size, step=10):
    board = Image.new("RGBA", size, (58, 62, 70, 255))
    draw = ImageDraw.Draw(board)
    for y in range(0, size[1], step):
        for x in range((y // step) % 2 * step, size[0], 2 * step):
            draw.rectangle((x, y, x + step - 1, y + step - 1), fill=(74, 78, 86, 255))
    return board


def _label(draw, xy, lines):
    font = P.text_font("regular", 12)
    for i, line in enumerate(lines):
        while font.getlength(line) > CELL_W - 8 and len(line) > 4:
            line = line[:-2]
        draw.text((xy[0] + 4, xy[1] + 2 + 15 * i), line, font=font, fill=(230, 234, 240, 255))


def folders(paths):
    """The pictures grouped by folder, in a stable order."""
    by_folder = defaultdict(list)
    for path in paths:
        by_folder[os.path.dirname(path)].append(path)
    return sorted(by_folder.items())


def write_one(bin_folder, folder, files, out_folder, columns=8):
    """Writes the sheet of one folder's pictures."""
    cols = min(columns, len(files))
    rows = (len(files) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * CELL_W, rows * CELL_H + 30), (30, 34, 40))
    draw = ImageDraw.Draw(sheet)
    draw.text((6, 6), f"{folder}  ({len(files)} pictures)", font=P.text_font("bold", 16), fill=(242, 245, 248))
    for i, path in enumerate(sorted(files, key=str.lower)):
        x, y = (i % cols) * CELL_W, (i // cols) * CELL_H + 30
        with Image.open(os.path.join(bin_folder, path)) as opened:
            picture = opened.convert("RGBA")
        size = picture.size
        # Fit the cell: small pictures are shown up to three times larger.
        scale = min(3.0, (CELL_W - 12) / size[0], (THUMB_H - 8) / size[1])
        thumb = picture.resize((max(1, round(size[0] * scale)), max(1, round(size[1] * scale))), Image.LANCZOS)
        board = _checker((CELL_W - 4, THUMB_H)).copy()
        board.alpha_composite(thumb, ((board.width - thumb.width) // 2, (board.height - thumb.height) // 2))
        sheet.paste(board.convert("RGB"), (x + 2, y))
        shown = f"  (shown x{scale:.2g})" if scale > 1.01 else ""
        _label(draw, (x, y + THUMB_H), [os.path.basename(path), f"{size[0]} x {size[1]}{shown}"])
    os.makedirs(out_folder, exist_ok=True)
    sheet.save(os.path.join(out_folder, (folder.replace("/", "_") or "root") + ".png"), compress_level=1)
