"""The painters of the picture families. Each takes a resolved Picture and the Look
(palette and colour schemes) and returns an RGBA image of the picture's size; the
family's "draw" key names the painter, its [params] tune it."""
import functools
import math
import os
import re

from PIL import Image, ImageFilter

from . import paint as P

FLAG_FOLDER = "/usr/share/iso-flags-png-320x240"


class Look:
    def __init__(self, design):
        self.palette = {k: P.rgb(v) for k, v in design["palette"].items()}
        self.schemes = {k: P.rgb(v["colour"]) for k, v in design["schemes"].items()}
        self.default_scheme = design.get("default-scheme", next(iter(self.schemes)))
        self.meanings = design["meanings"]

    def colour(self, value, pic=None):
        """A palette name, "scheme" (the picture's scheme colour) or "#RRGGBB"."""
        if isinstance(value, (list, tuple)):
            return tuple(value)
        if value == "scheme":
            return self.schemes[(pic.scheme if pic and pic.scheme else self.default_scheme)]
        if value.startswith("#"):
            return P.rgb(value)
        if value in self.schemes:
            return self.schemes[value]
        return self.palette[value]


def _param(pic, key, default):
    return pic.params.get(key, default)


def _pressed(pic):
    return pic.state == "pressed"


def _radius(w, h, pic):
    return _param(pic, "radius", 0.12) * min(w, h) if _param(pic, "radius", 0.12) < 1 else _param(pic, "radius", 0)


# --- Glyph and caption layout shared by icons, tiles and buttons -------------------

def _content(img, pic, look, box, ink, shade, dy=0):
    """Draws the picture's glyph and caption inside box: side by side when the box is
    wide, glyph above caption when both are set, else the one centred."""
    l, t, r, b = box
    w, h = r - l, b - t
    scale = _param(pic, "glyph_scale", 0.55)
    caption = pic.caption
    kind = _param(pic, "font", "bold")
    if _param(pic, "layout", "") == "left":
        # Glyph in the square at the left end; the rest is the program's (digits).
        if pic.glyph:
            P.glyph(img, pic.glyph, (l + h * 0.6, t + h / 2 + dy), h * scale, ink, shade=shade)
        return
    if pic.glyph and caption and w >= 2.2 * h:
        em = h * min(0.75, scale * 1.25)
        gx = l + h * 0.55
        P.glyph(img, pic.glyph, (gx, t + h / 2 + dy), em, ink, shade=shade)
        P.text(img, caption, (gx + em * 0.65, t + h * 0.2 + dy, r - h * 0.2, b - h * 0.2 + dy), ink,
               kind=kind, align="left", shade=shade * 0.6)
    elif pic.glyph and caption:
        em = min(w, h) * scale * 0.85
        P.glyph(img, pic.glyph, (l + w / 2, t + h * 0.40 + dy), em, ink, shade=shade)
        band = h * _param(pic, "caption_band", 0.22)
        P.text(img, caption, (l + w * 0.08, b - band - h * 0.07 + dy, r - w * 0.08, b - h * 0.07 + dy), ink,
               kind=kind, shade=shade * 0.6)
    elif pic.glyph:
        P.glyph(img, pic.glyph, (l + w / 2, t + h / 2 + dy), min(w, h) * scale, ink, shade=shade)
    elif caption:
        margin = _param(pic, "text_margin", 0.12)
        P.text(img, caption, (l + w * margin, t + h * 0.22 + dy, r - w * margin, b - h * 0.22 + dy), ink,
               kind=kind, max_size=_param(pic, "text_size", 0.56) * h, shade=shade * 0.6)


def paint_icon(pic, look):
    """A bare glyph (and caption) on transparency, for pictures drawn over a tile or
    a panel that the program fills itself. "backing" (an alpha) puts a dark disc
    under the glyph, so a light glyph keeps its contrast on light tiles too."""
    img = P.new(pic.size)
    w, h = pic.size
    backing = _param(pic, "backing", 0)
    if backing:
        # A disc under a glyph alone; a rounded square holds a glyph and its caption.
        r = min(w, h) * 0.47
        box = (w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r)
        shape = P.rrect(pic.size, box, r * 0.45) if pic.caption else P.ellipse(pic.size, box)
        P.fill(img, shape, look.colour("outline"), backing)
    ink = look.colour(_param(pic, "ink", "text"), pic)
    dy = 1 if _pressed(pic) else 0
    if _pressed(pic):
        ink = look.colour(_param(pic, "pressed_ink", "scheme"), pic)
    elif pic.state == "off":
        ink = look.colour("muted")
    _content(img, pic, look, (0, 0, w, h), ink, _param(pic, "shade", 0.35), dy)
    return img


def paint_tile(pic, look):
    """A rounded tile or button with its glyph and caption; pressed darkens the fill
    and moves the content down a pixel, focused adds a ring in the scheme colour."""
    w, h = pic.size
    img = P.new(pic.size)
    m = _param(pic, "margin", 0.05) * min(w, h)
    box = (m, m * 0.7, w - m, h - m * 1.3)
    radius = _radius(box[2] - box[0], box[3] - box[1], pic)
    mask = P.rrect(pic.size, box, radius)
    P.shadow(img, mask, dy=max(2, int(m * 0.4)), blur=max(2, m * 0.5), alpha=0.3)
    top = look.colour(_param(pic, "fill", "raised"), pic)
    bottom = P.darker(top, 0.18)
    if _pressed(pic):
        top, bottom = P.darker(top, 0.12), P.darker(bottom, 0.12)
    P.fill_vertical(img, mask, top, bottom)
    P.top_highlight(img, mask)
    border = _param(pic, "border", "")
    if border:
        P.outline(img, mask, look.colour(border, pic), alpha=0.9, width=max(1, int(min(w, h) / 60)))
    ink = look.colour(_param(pic, "ink", "text"), pic)
    pad = radius * 0.35
    _content(img, pic, look, (box[0] + pad, box[1] + pad, box[2] - pad, box[3] - pad), ink,
             _param(pic, "shade", 0.25), 1 if _pressed(pic) else 0)
    if pic.state == "focused" or _pressed(pic) and _param(pic, "pressed_ring", False):
        ring_w = max(3, min(w, h) / 40)
        P.fill(img, P.rring(pic.size, box, radius, ring_w), look.colour("scheme", pic), 0.8)
    return img


def paint_panel(pic, look):
    """A background panel: a dark rounded surface with an optional title band,
    caption and pattern. Flat in the middle so that a stretch keeps its ends."""
    w, h = pic.size
    img = P.new(pic.size)
    m = _param(pic, "margin", 0)
    box = (m, m, w - m, h - m)
    radius = _param(pic, "radius", 16)
    mask = P.rrect(pic.size, box, radius)
    if m:
        P.shadow(img, mask, dy=max(2, m // 2), blur=max(2, m / 2), alpha=0.35)
    top = look.colour(_param(pic, "fill", "surface2"), pic)
    bottom = look.colour(_param(pic, "fill_bottom", "surface"), pic)
    if _pressed(pic):
        top, bottom = P.darker(top, 0.12), P.darker(bottom, 0.12)
    P.fill_vertical(img, mask, top, bottom)
    P.top_highlight(img, mask)
    P.fill(img, P.rring(pic.size, box, radius, max(1, int(min(w, h) / 300))), look.colour("line"), 0.6)
    band = _param(pic, "band", 0)
    if band:
        band_mask = P.rrect(pic.size, (box[0], box[1], box[2], box[1] + band), radius)
        band_mask.paste(0, (0, int(box[1] + band), w, h))
        P.fill(img, band_mask, look.colour(_param(pic, "band_fill", "scheme"), pic), _param(pic, "band_alpha", 0.9))
    pattern = _param(pic, "pattern", "")
    if pattern == "dots":
        _dots(img, (box[0] + radius, box[1] + band + radius, box[2] - radius, box[3] - radius),
              _param(pic, "dot_step", 40), look.colour("line"))
    elif pattern == "lines":
        step = _param(pic, "line_step", 40)
        for y in range(int(box[1] + band + step), int(box[3] - radius), step):
            P.fill(img, P.rrect(pic.size, (box[0] + radius, y, box[2] - radius, y + 1), 0), look.colour("line"), 0.5)
    for region in _param(pic, "wells", []):
        l, t, r, b = region
        well = P.rrect(pic.size, (l, t, r, b), _param(pic, "well_radius", 14))
        P.fill(img, well, look.colour(_param(pic, "well_fill", "surface")), 0.8)
        P.fill(img, P.rring(pic.size, (l, t, r, b), _param(pic, "well_radius", 14), 1), look.colour("line"), 0.5)
    if pic.glyph and _param(pic, "watermark", False):
        em = min(w, h) * 0.6
        P.glyph(img, pic.glyph, (w / 2, h / 2), em, look.colour("text"), alpha=0.06)
    if pic.caption and band:
        P.text(img, pic.caption, (box[0] + radius + 8, box[1] + band * 0.18, box[2] - radius, box[1] + band * 0.82),
               look.colour("text"), align="left", max_size=band * 0.6)
    elif pic.caption or (pic.glyph and not _param(pic, "watermark", False)):
        _content(img, pic, look, box, look.colour(_param(pic, "ink", "text"), pic), 0.2)
    for l, t, r, b, meaning in _param(pic, "tabs", []):
        _page_tab(img, (l, t, r, b), look.meanings[meaning]["glyph"], look)
    return img


def _page_tab(img, cell, glyph, look):
    """A page's tab that is not the current one (the program draws only the current
    tab's picture, over the page): a quiet tile with a muted glyph, of the current
    tab's shape, so the user sees where the other pages are."""
    l, t, r, b = cell
    m = 0.06 * min(r - l, b - t)
    box = (l + m, t + m * 0.7, r - m, b - m * 1.3)
    mask = P.rrect(img.size, box, 14)
    P.shadow(img, mask, dy=2, blur=2, alpha=0.3)
    P.fill(img, mask, look.colour("raised"))
    P.top_highlight(img, mask)
    em = min(box[2] - box[0], box[3] - box[1]) * 0.6
    P.glyph(img, glyph, ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2), em, look.colour("muted"))


def _dots(img, box, step, colour):
    l, t, r, b = (int(v) for v in box)
    dots = Image.new("L", img.size, 0)
    from PIL import ImageDraw
    draw = ImageDraw.Draw(dots)
    for y in range(t + step // 2, b, step):
        for x in range(l + step // 2, r, step):
            draw.ellipse((x - 2, y - 2, x + 2, y + 2), fill=255)
    P.fill(img, dots, colour, 0.7)


def paint_strip(pic, look):
    """A stretchable bar (progress track, level, band): a capsule with flat middles,
    or one of its parts ("start", "middle", "end") when the control joins three
    pictures. "vertical" runs it top to bottom."""
    w, h = pic.size
    vertical = _param(pic, "vertical", False)
    part = _param(pic, "parts", {}).get(pic.name, _param(pic, "part", "whole"))
    long_side, short_side = (h, w) if vertical else (w, h)
    colour = look.colour(_param(pic, "fill", "track"), pic)
    radius = min(short_side / 2, _param(pic, "radius", short_side / 2))
    # Draw a whole capsule long enough to cut the part from.
    whole_long = long_side if part == "whole" else long_side + 2 * short_side
    size = (short_side, whole_long) if vertical else (whole_long, short_side)
    canvas = P.new(size)
    mask = P.rrect(size, (0, 0) + size, radius)
    if _param(pic, "gloss", True):
        light = P.lighter(colour, 0.18)
        if vertical:
            P.fill(canvas, mask, colour)
            P.fill(canvas, P.rrect(size, (0, 0, short_side * 0.45, whole_long), radius), light, 0.5)
        else:
            P.fill_vertical(canvas, mask, light, P.darker(colour, 0.12))
    else:
        P.fill(canvas, mask, colour)
    if _param(pic, "edge", ""):
        P.outline(canvas, mask, look.colour(_param(pic, "edge", ""), pic), 0.8)
    if part == "whole":
        return canvas
    start = {"start": 0, "middle": short_side, "end": whole_long - long_side}[part]
    crop = (0, start, short_side, start + long_side) if vertical else (start, 0, start + long_side, short_side)
    return canvas.crop(crop)


def _digit_text(pic):
    if pic.caption:
        return pic.caption
    pattern = _param(pic, "digit_pattern", "")
    if pattern:
        return re.search(pattern, pic.name).group(1)[-1]
    low = pic.name.lower()
    for word, char in (("colon", ":"), ("minus", "\u2212"), ("percent", "%"), ("point", "\u2022"),
                       ("dot", "."), ("am", "AM"), ("pm", "PM")):
        if low.endswith(word):
            return char
    digits = re.findall(r"[0-9]", pic.name)
    if digits:
        return digits[-1]
    return pic.name[-1]


def paint_digit(pic, look):
    """A digit (or colon, sign, unit) of a counter: condensed bold, the same advance
    for every digit, optionally on its own cell."""
    w, h = pic.size
    img = P.new(pic.size)
    if _param(pic, "cell", False):
        img = paint_cell(pic, look)
    value = _digit_text(pic)
    ink = look.colour(_param(pic, "ink", "text"), pic)
    fill_h = _param(pic, "height", 0.78)
    shade = _param(pic, "shade", 0.3)
    if value in (":", "\u2022"):
        # Drawn as discs: at a colon's narrow size a font's dots would be specks.
        r = min(w * 0.3, h * 0.11) if value == ":" else min(w, h) * 0.28
        centres = [(w / 2, h * 0.34), (w / 2, h * 0.66)] if value == ":" else [(w / 2, h / 2)]
        for cx, cy in centres:
            dot = P.ellipse(pic.size, (cx - r, cy - r, cx + r, cy + r))
            if shade:
                P.shadow(img, dot, dy=1, blur=1, alpha=shade)
            P.fill(img, dot, ink)
    elif len(value) == 1 and (value.isdigit() or value in ".,"):
        # Digits and the dot share the size and baseline of "0", so every digit of a
        # set is the same size and a dot sits on the line even in a narrow cell.
        width = w * 0.9 if value.isdigit() else 10 * w
        size = P.fit_text_size("0", "condensed", width, h * fill_h, h * fill_h * 1.4)
        P.text_on_baseline(img, value, "0", (0, 0, w, h), ink, "condensed", size, shade=shade)
    else:
        size = P.fit_text_size(value, "condensed", w * 0.9, h * fill_h, h * fill_h * 1.4)
        P.text(img, value, (0, 0, w, h), ink, kind="condensed", max_size=size, shade=shade)
    return img


def paint_cell(pic, look):
    """The background of a digit: a rounded box with the split line of a flip counter."""
    w, h = pic.size
    img = P.new(pic.size)
    radius = _param(pic, "radius", 0.14) * min(w, h)
    box = (1, 1, w - 1, h - 2)
    mask = P.rrect(pic.size, box, radius)
    P.shadow(img, mask, dy=1, blur=1.5, alpha=0.35)
    top = look.colour(_param(pic, "cell_fill", "raised"), pic)
    P.fill_vertical(img, mask, P.lighter(top, 0.06), P.darker(top, 0.15))
    P.top_highlight(img, mask, 0.15)
    if h >= 24:
        line = P.rrect(pic.size, (box[0], h / 2 - 1, box[2], h / 2), 0)
        P.fill(img, line, (0, 0, 0), 0.35)
    return img


def paint_label(pic, look):
    """A caption baked into a picture (titles, logos, units), with its glyph in front
    when the family gives one."""
    w, h = pic.size
    img = P.new(pic.size)
    ink = look.colour(_param(pic, "ink", "text"), pic)
    if _pressed(pic):
        ink = look.colour("scheme", pic)
    align = _param(pic, "align", "left")
    size = _param(pic, "text_size", 0.62) * h
    kind = _param(pic, "font", "bold")
    left = 0
    if pic.glyph:
        em = h * 0.8
        P.glyph(img, pic.glyph, (h / 2, h / 2), em, look.colour(_param(pic, "glyph_ink", "scheme"), pic),
                shade=_param(pic, "shade", 0.3))
        left = h * 1.05
    if pic.caption:
        P.text(img, pic.caption, (left, 0, w, h), ink, kind=kind, max_size=size, align=align,
               shade=_param(pic, "shade", 0.3))
    return img


def paint_badge(pic, look):
    """A pill with a word (NEW, BETA...) or a glyph."""
    w, h = pic.size
    img = P.new(pic.size)
    m = min(w, h) * 0.08
    box = (m, m, w - m, h - m)
    shape = _param(pic, "shape", "pill")
    if shape == "circle":
        mask = P.ellipse(pic.size, box)
    else:
        mask = P.rrect(pic.size, box, (h - 2 * m) / 2 if shape == "pill" else (h - 2 * m) * 0.2)
    P.shadow(img, mask, dy=2, blur=2, alpha=0.3)
    P.fill(img, mask, look.colour(_param(pic, "fills", {}).get(pic.name, _param(pic, "fill", "scheme")), pic))
    P.top_highlight(img, mask, 0.2)
    ink = look.colour(_param(pic, "ink", "text"), pic)
    if pic.glyph and not pic.caption:
        P.glyph(img, pic.glyph, (w / 2, h / 2), min(w, h) * 0.62, ink)
    elif pic.caption:
        P.text(img, pic.caption, (box[0] + h * 0.25, box[1] + h * 0.2, box[2] - h * 0.25, box[3] - h * 0.2), ink,
               kind="bold")
    return img


def paint_frame(pic, look):
    """A focus frame or tile case: a rounded ring with a soft glow, empty inside."""
    w, h = pic.size
    img = P.new(pic.size)
    inset = _param(pic, "inset", [6, 6, 6, 6])
    box = (inset[0], inset[1], w - inset[2], h - inset[3])
    thick = _param(pic, "thickness", max(3, min(w, h) / 40))
    radius = _param(pic, "radius", 0.1) * min(w, h) if _param(pic, "radius", 0.1) < 1 else _param(pic, "radius", 0)
    colour = look.colour(_param(pic, "colour", "scheme"), pic)
    ring = P.rring(pic.size, box, radius, thick)
    if _param(pic, "glow", True):
        glow = ring.filter(ImageFilter.GaussianBlur(thick * 1.2))
        P.fill(img, glow, colour, 0.6)
    alpha = _param(pic, "alpha", 0.9)
    if _param(pic, "fade_by_number", False):
        # Frames of an animation: each next number a little fainter.
        alpha *= 1 - 0.3 * (int(re.findall(r"[0-9]+", pic.name)[-1]) - 1)
    P.fill(img, ring, colour, alpha)
    if _param(pic, "corner_glyph", ""):
        em = min(w, h) * 0.2
        P.glyph(img, _param(pic, "corner_glyph", ""), (w - inset[2] - em * 0.55, inset[1] + em * 0.55), em, colour)
    return img


def paint_mark(pic, look):
    """A slim rounded bar that marks a chosen entry (stretched to its rectangle)."""
    w, h = pic.size
    img = P.new(pic.size)
    mask = P.rrect(pic.size, (0, 0, w, h), min(w, h) / 2)
    P.fill_vertical(img, mask, P.lighter(look.colour(_param(pic, "fill", "scheme"), pic), 0.2),
                    look.colour(_param(pic, "fill", "scheme"), pic))
    return img


def _windows(img, pic, extra=()):
    """Cuts the family's "windows" (and the extra boxes) out of the picture: rounded
    holes where the program draws, before this picture, what must stay visible."""
    radius = _param(pic, "window_radius", 12)
    for box in list(_param(pic, "windows", [])) + list(extra):
        P.cut(img, P.rrect(img.size, box, radius))


def paint_bar(pic, look):
    """The bar layer's own pictures: the tab strip with the current tab in the scheme
    colour ("tabs"), the row panel ("body") and the bar's bottom edge ("bottom").

    The bar draws its indicators, row labels and the other choices' tab buttons before
    the strip and its bottom edge, so those two leave windows where they sit."""
    w, h = pic.size
    img = P.new(pic.size)
    part = _param(pic, "part", "body")
    colour = look.colour("scheme", pic)
    surface, surface2 = look.colour("surface"), look.colour("surface2")
    radius = _param(pic, "radius", 28)
    if part == "tabs":
        first, step, tab_w = _param(pic, "first_tab", 220), _param(pic, "tab_step", 295), _param(pic, "tab_width", 292)
        top, bottom = _param(pic, "tab_top", 13), _param(pic, "tab_bottom", 94)
        band = P.rrect(pic.size, (0, 0, w, h + radius), radius)
        P.fill_vertical(img, band, P.lighter(surface2, 0.04), surface2)
        P.top_highlight(img, band)
        active = int(re.findall(r"[0-9]+", pic.name)[-1]) - 1
        x = first + step * active
        # The current tab: a light tint of the scheme, so its dark caption reads.
        tab = P.rrect(pic.size, (x, top, x + tab_w, bottom + 20), 14)
        tab.paste(0, (0, bottom, w, h))
        P.shadow(img, tab, dy=2, blur=3, alpha=0.3)
        P.fill_vertical(img, tab, P.lighter(colour, 0.62), P.lighter(colour, 0.45))
        P.top_highlight(img, tab, 0.25)
        line = P.rrect(pic.size, (0, bottom, w, bottom + 6), 0)
        P.fill(img, line, colour)
        P.fill(img, P.rrect(pic.size, (0, bottom + 6, w, h), 0), surface, 1.0)
        # The other choices' buttons (right of the current one) show through.
        inset = _param(pic, "tab_window_inset", 5)
        buttons = [(first + step * slot + inset, top + inset, first + step * slot + tab_w - inset, bottom - inset)
                   for slot in range(active + 1, 4)]
        _windows(img, pic, buttons)
    elif part == "body":
        body = P.rrect(pic.size, (0, 0, w, h), 0)
        P.fill(img, body, surface)
        shade = Image.new("L", pic.size, 0)
        for y in range(min(24, h)):
            shade.paste(int(90 * (1 - y / 24)), (0, y, w, y + 1))
        P.fill(img, shade, (0, 0, 0))
    else:  # bottom edge
        body = P.rrect(pic.size, (0, -radius, w, h), radius)
        P.fill_vertical(img, body, surface, P.darker(surface, 0.2))
        line = P.rrect(pic.size, (radius, h - 8, w - radius, h - 4), 2)
        P.fill(img, line, colour, 0.9)
        _windows(img, pic)
    return img


def _disc(img, box, colour, ring=None, ring_width=0):
    """A flat disc with a soft shadow and, when given, a ring along its edge."""
    mask = P.ellipse(img.size, box)
    P.shadow(img, mask, dy=2, blur=3, alpha=0.35)
    P.fill_vertical(img, mask, P.lighter(colour, 0.1), P.darker(colour, 0.12))
    P.top_highlight(img, mask, 0.12)
    if ring is not None:
        P.fill(img, P.ring(img.size, box, ring_width), ring, 0.9)
    return mask


def paint_disc(pic, look):
    """A round button or knob, with its glyph; "spin" turns a notch by the name's
    number so that frames of an animation differ."""
    w, h = pic.size
    img = P.new(pic.size)
    box = _param(pic, "box", [w * 0.06, h * 0.04, w * 0.94, h * 0.92])
    colour = look.colour(_param(pic, "fill", "scheme"), pic)
    if _pressed(pic):
        colour = P.darker(colour, 0.12)
    ring = look.colour(_param(pic, "ring", ""), pic) if _param(pic, "ring", "") else None
    _disc(img, box, colour, ring, max(2, min(w, h) / 30))
    if _param(pic, "spin", False):
        step = int((re.findall(r"[0-9]+", pic.name) or ["1"])[-1])
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        rad = (box[2] - box[0]) / 2 * 0.72
        angle = math.radians(-90 + 90 * (step - 1))
        dot = (cx + rad * math.cos(angle), cy + rad * math.sin(angle))
        r = (box[2] - box[0]) * 0.09
        P.fill(img, P.ellipse(pic.size, (dot[0] - r, dot[1] - r, dot[0] + r, dot[1] + r)), (255, 255, 255), 0.85)
    if pic.glyph:
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        P.glyph(img, pic.glyph, (cx, cy + (1 if _pressed(pic) else 0)), (box[2] - box[0]) * 0.55,
                look.colour(_param(pic, "ink", "text"), pic), shade=0.2)
    return img


def paint_knob(pic, look):
    """A light knob or thumb to drag: round, or a pill when it is not square."""
    w, h = pic.size
    img = P.new(pic.size)
    m = min(w, h) * 0.1
    box = (m, m * 0.8, w - m, h - m * 1.2)
    mask = P.rrect(pic.size, box, (box[3] - box[1]) / 2)
    P.shadow(img, mask, dy=2, blur=max(1, m * 0.6), alpha=0.35)
    knob = look.colour(_param(pic, "fill", "knob"), pic)
    P.fill_vertical(img, mask, P.lighter(knob, 0.1), P.darker(knob, 0.12))
    ring = max(2, min(w, h) / 14)
    P.fill(img, P.rring(pic.size, box, (box[3] - box[1]) / 2, ring), look.colour(_param(pic, "ring", "scheme"), pic), 0.9)
    return img


def _conic(size, centre, radius, stops, start=-90):
    """A sweep of colours round centre: stops are colours spread over 360 degrees."""
    return _conic_cached(tuple(size), tuple(centre), radius, tuple(stops), start).copy()


@functools.lru_cache(maxsize=8)
def _conic_cached(size, centre, radius, stops, start):
    img = P.new(size)
    from PIL import ImageDraw
    draw = ImageDraw.Draw(img)
    cx, cy = centre
    steps = 180
    for i in range(steps):
        t = i / steps
        seg = t * (len(stops) - 1)
        k = min(int(seg), len(stops) - 2)
        colour = P.mix(stops[k], stops[k + 1], seg - k)
        a0 = start + 360 * i / steps
        draw.pieslice((cx - radius, cy - radius, cx + radius, cy + radius), a0, a0 + 360 / steps + 0.6,
                      fill=colour + (255,))
    return img


def paint_dial(pic, look):
    """The background of a round dial: "wheel" (the wheel page: disc, hub and the
    chosen tab's plate), "ring" (the ring form's track), "sweep" (the
    coloured pie the wheel cuts its value from) and "progress" (a ring filled by the
    name's step out of "steps")."""
    w, h = pic.size
    img = P.new(pic.size)
    cx, cy = _param(pic, "centre", [w / 2, h / 2])
    outer = _param(pic, "outer", min(w, h) / 2 - 4)
    hub = _param(pic, "hub", outer * 0.53)
    kind = _param(pic, "kind", "wheel")
    stops = [look.colour(c) for c in _param(pic, "stops", ["level_low", "level_mid", "level_high"])]
    disc_box = (cx - outer, cy - outer, cx + outer, cy + outer)
    if kind == "sweep":
        sweep = _conic(pic.size, (cx, cy), outer, stops)
        sweep.putalpha(P.ellipse(pic.size, disc_box))
        return sweep
    disc = P.ellipse(pic.size, disc_box)
    P.shadow(img, disc, dy=4, blur=6, alpha=0.4)
    P.fill_vertical(img, disc, look.colour("surface2"), look.colour("surface"))
    P.fill(img, P.ring(pic.size, disc_box, 2), look.colour("line"), 0.8)
    if kind in ("ring", "progress"):
        track_r, track_w = _param(pic, "track", [outer * 0.77, outer * 0.28])
        track = P.ring(pic.size, (cx - track_r - track_w / 2, cy - track_r - track_w / 2,
                                  cx + track_r + track_w / 2, cy + track_r + track_w / 2), track_w)
        P.fill(img, track, (0, 0, 0), 0.35)
        if kind == "progress":
            step = int((re.findall(r"[0-9]+", pic.name) or ["0"])[-1])
            steps = _param(pic, "steps", 15)
            if step:
                sweep = _conic(pic.size, (cx, cy), outer, stops)
                arc = P.pie(pic.size, disc_box, -90, -90 + 360 * step / steps)
                from PIL import ImageChops
                sweep.putalpha(ImageChops.multiply(track, arc))
                img.alpha_composite(sweep)
    else:
        # Tick marks round the rim, then the hub.
        ticks = Image.new("L", pic.size, 0)
        from PIL import ImageDraw
        draw = ImageDraw.Draw(ticks)
        for i in range(60):
            a = math.radians(i * 6 - 90)
            r0 = outer - (18 if i % 5 == 0 else 10)
            draw.line((cx + r0 * math.cos(a), cy + r0 * math.sin(a),
                       cx + (outer - 5) * math.cos(a), cy + (outer - 5) * math.sin(a)),
                      fill=255, width=3 if i % 5 == 0 else 2)
        P.fill(img, ticks, look.colour("muted"), 0.6)
    hub_mask = P.ellipse(pic.size, (cx - hub, cy - hub, cx + hub, cy + hub))
    P.shadow(img, hub_mask, dy=3, blur=4, alpha=0.4)
    P.fill_vertical(img, hub_mask, look.colour("raised"), look.colour("surface2"))
    P.top_highlight(img, hub_mask, 0.15)
    tabs = _param(pic, "tabs", [])
    if tabs:
        # The chosen tab's disc (drawn by the page before this picture) becomes a light
        # plate, on which its dark caption reads; nothing crosses the caption's path.
        chosen = int(re.findall(r"[0-9]+", pic.name)[-1]) - 1
        tx, ty = tabs[chosen]
        r = _param(pic, "tab_radius", 56)
        plate = P.ellipse(pic.size, (tx - r, ty - r, tx + r, ty + r))
        P.shadow(img, plate, dy=2, blur=3, alpha=0.35)
        P.fill_vertical(img, plate, look.colour("light_cell"), P.darker(look.colour("light_cell"), 0.08))
        P.fill(img, P.ring(pic.size, (tx - r, ty - r, tx + r, ty + r), 4), look.colour(_param(pic, "pointer", "accent")))
    return img


def paint_flag(pic, look):
    """The country's flag from Debian's ISO flag set, fitted to the picture with a
    thin dark outline so that white flags stay visible."""
    w, h = pic.size
    source = Image.open(os.path.join(FLAG_FOLDER, pic.country.lower() + ".png")).convert("RGBA")
    sw, sh = source.size
    scale = min((w - 2) / sw, (h - 2) / sh)
    fw, fh = max(1, round(sw * scale)), max(1, round(sh * scale))
    img = P.new(pic.size)
    x, y = (w - fw) // 2, (h - fh) // 2
    img.paste(look.colour("outline") + (255,), (x - 1, y - 1, x + fw + 1, y + fh + 1))
    img.paste(source.resize((fw, fh), Image.LANCZOS), (x, y))
    return img


def paint_backdrop(pic, look):
    """A full-screen picture without alpha (intro and map backdrops): a deep graded
    surface, a faint grid and the caption or glyph in the middle."""
    w, h = pic.size
    img = Image.new("RGBA", pic.size, look.colour("surface") + (255,))
    full = Image.new("L", pic.size, 255)
    P.fill_vertical(img, full, look.colour("surface2"), P.darker(look.colour("surface"), 0.4))
    step = _param(pic, "grid", 0)
    if step:
        grid = Image.new("L", pic.size, 0)
        from PIL import ImageDraw
        draw = ImageDraw.Draw(grid)
        for x in range(0, w, step):
            draw.line((x, 0, x, h), fill=255, width=1)
        for y in range(0, h, step):
            draw.line((0, y, w, y), fill=255, width=1)
        P.fill(img, grid, look.colour("line"), 0.35)
    if pic.glyph:
        P.glyph(img, pic.glyph, (w / 2, h / 2), h * _param(pic, "glyph_scale", 0.7),
                look.colour(_param(pic, "glyph_ink", "line")), alpha=_param(pic, "glyph_alpha", 0.5))
    if pic.caption:
        P.text(img, pic.caption, (w * 0.2, h * 0.4, w * 0.8, h * 0.6), look.colour("text"), max_size=h * 0.14,
               shade=0.4)
        P.fill(img, P.rrect(pic.size, (w * 0.4, h * 0.63, w * 0.6, h * 0.63 + 6), 3), look.colour("scheme", pic))
    return img


def paint_dot(pic, look):
    """A small lamp (recording and state lights) with a soft glow."""
    w, h = pic.size
    img = P.new(pic.size)
    colour = look.colour(_param(pic, "fill", "scheme"), pic)
    r = min(w, h) * 0.3
    mask = P.ellipse(pic.size, (w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r))
    P.fill(img, mask.filter(ImageFilter.GaussianBlur(r * 0.5)), colour, 0.7)
    P.fill(img, mask, colour)
    hi = P.ellipse(pic.size, (w / 2 - r * 0.5, h / 2 - r * 0.8, w / 2 + r * 0.3, h / 2 - r * 0.1))
    P.fill(img, hi, (255, 255, 255), 0.4)
    return img


def paint_swatch(pic, look):
    """A colour chip; the colour is the family's colours[n - 1] for the name's number n."""
    w, h = pic.size
    img = P.new(pic.size)
    numbers = re.findall(r"[0-9]+", pic.name)
    colours = _param(pic, "colours", ["#808080"])
    colour = P.rgb(colours[(int(numbers[-1]) - 1) % len(colours)]) if numbers else look.colour("muted")
    m = min(w, h) * 0.08
    mask = P.rrect(pic.size, (m, m, w - m, h - m), min(w, h) * 0.16)
    P.shadow(img, mask, dy=1, blur=2, alpha=0.35)
    P.fill_vertical(img, mask, P.lighter(colour, 0.12), P.darker(colour, 0.1))
    P.outline(img, mask, look.colour("outline"), 0.8)
    return img


def paint_target(pic, look):
    """A calibration target: rings and a cross in the colour of its state."""
    w, h = pic.size
    img = P.new(pic.size)
    colour = look.colour(_param(pic, "fills", {}).get(pic.name, _param(pic, "fill", "scheme")), pic)
    cx, cy, r = w / 2, h / 2, min(w, h) / 2 - 2
    P.fill(img, P.ellipse(pic.size, (cx - r, cy - r, cx + r, cy + r)), (0, 0, 0), 0.35)
    P.fill(img, P.ring(pic.size, (cx - r, cy - r, cx + r, cy + r), max(2, r / 12)), colour)
    r2 = r * 0.45
    P.fill(img, P.ring(pic.size, (cx - r2, cy - r2, cx + r2, cy + r2), max(2, r / 14)), colour)
    t = max(1.0, r / 24)
    P.fill(img, P.rrect(pic.size, (cx - t, cy - r * 0.95, cx + t, cy + r * 0.95), 0), colour)
    P.fill(img, P.rrect(pic.size, (cx - r * 0.95, cy - t, cx + r * 0.95, cy + t), 0), colour)
    return img


def paint_shade(pic, look):
    """A soft shadow that fades along one direction ("left", "right", "up", "down")."""
    w, h = pic.size
    img = P.new(pic.size)
    direction = _param(pic, "direction", "down")
    mask = Image.new("L", pic.size, 0)
    n = w if direction in ("left", "right") else h
    for i in range(n):
        v = int(255 * _param(pic, "alpha", 0.5) * (1 - i / max(1, n - 1)) ** 2)
        if direction == "right":
            mask.paste(v, (i, 0, i + 1, h))
        elif direction == "left":
            mask.paste(v, (w - 1 - i, 0, w - i, h))
        elif direction == "down":
            mask.paste(v, (0, i, w, i + 1))
        else:
            mask.paste(v, (0, h - 1 - i, w, h - i))
    P.fill(img, mask, look.colour(_param(pic, "colour", "outline"), pic))
    return img


def paint_weather(pic, look):
    """A weather condition by its code: the family's codes list names its meaning."""
    codes = _param(pic, "codes", [])
    number = int(re.findall(r"[0-9]+", pic.name)[-1])
    pic.glyph = look.meanings[codes[number]]["glyph"] if number < len(codes) else pic.glyph
    return paint_icon(pic, look)


PAINTERS = {
    "icon": paint_icon,
    "tile": paint_tile,
    "panel": paint_panel,
    "strip": paint_strip,
    "digit": paint_digit,
    "cell": paint_cell,
    "label": paint_label,
    "badge": paint_badge,
    "frame": paint_frame,
    "mark": paint_mark,
    "bar": paint_bar,
    "disc": paint_disc,
    "knob": paint_knob,
    "dial": paint_dial,
    "flag": paint_flag,
    "backdrop": paint_backdrop,
    "dot": paint_dot,
    "swatch": paint_swatch,
    "target": paint_target,
    "shade": paint_shade,
    "weather": paint_weather,
}


def paint_picture(pic, look):
    """The finished picture: the family's painter, then the disabled look for "Dis"
    variants and, for painters that draw no pressed look of their own, the common one."""
    painter = PAINTERS.get(pic.painter)
    if painter is None:
        raise KeyError(f"family {pic.family['name']}: no painter {pic.painter}")
    image = painter(pic, look)
    if image.size != pic.size:
        raise ValueError(f"{pic.path}: painter gave {image.size}, not {pic.size}")
    if pic.state == "disabled":
        image = P.disabled(image, pic.params.get("fade", 0.45))
    return image
