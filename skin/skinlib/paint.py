"""Drawing primitives of the skin: anti-aliased shapes as masks, solid and graded
fills through masks, soft shadows, Material icon glyphs and fitted text."""
import functools
import re

from PIL import Image, ImageChops, ImageDraw, ImageEnhance, ImageFilter, ImageFont

ICON_FONT = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
ICON_CSS = "/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css"
TEXT_FONTS = {
    "condensed": "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "regular": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
}


def rgb(value):
    """(r, g, b) of "#RRGGBB"."""
    value = value.lstrip("#")
    return tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def darker(colour, amount):
    return tuple(int(round(c * (1 - amount))) for c in colour)


def lighter(colour, amount):
    return mix(colour, (255, 255, 255), amount)


def new(size):
    return Image.new("RGBA", size, (0, 0, 0, 0))


def _oversample(size):
    # Enough oversampling for smooth edges without drawing huge masks for big panels.
    return 4 if max(size) <= 400 else 2


def _mask(size, draw_shape):
    ss = _oversample(size)
    big = Image.new("L", (size[0] * ss, size[1] * ss), 0)
    draw_shape(ImageDraw.Draw(big), ss)
    return big.reduce(ss)


def rrect(size, box, radius):
    """Mask of a rounded rectangle; box is (left, top, right, bottom) in float pixels."""
    def shape(draw, ss):
        l, t, r, b = (v * ss for v in box)
        draw.rounded_rectangle((l, t, r - 1, b - 1), radius=max(0, radius * ss), fill=255)
    return _mask(size, shape)


def ellipse(size, box):
    def shape(draw, ss):
        l, t, r, b = (v * ss for v in box)
        draw.ellipse((l, t, r - 1, b - 1), fill=255)
    return _mask(size, shape)


def ring(size, box, width):
    """Mask of an elliptic ring `width` pixels thick inside box."""
    def shape(draw, ss):
        l, t, r, b = (v * ss for v in box)
        draw.ellipse((l, t, r - 1, b - 1), fill=255)
        w = width * ss
        draw.ellipse((l + w, t + w, r - 1 - w, b - 1 - w), fill=0)
    return _mask(size, shape)


def rring(size, box, radius, width):
    """Mask of a rounded-rectangle outline `width` pixels thick inside box."""
    def shape(draw, ss):
        l, t, r, b = (v * ss for v in box)
        w = width * ss
        draw.rounded_rectangle((l, t, r - 1, b - 1), radius=radius * ss, fill=255)
        draw.rounded_rectangle((l + w, t + w, r - 1 - w, b - 1 - w), radius=max(0, (radius - width) * ss), fill=0)
    return _mask(size, shape)


def pie(size, box, start, end):
    def shape(draw, ss):
        l, t, r, b = (v * ss for v in box)
        draw.pieslice((l, t, r - 1, b - 1), start, end, fill=255)
    return _mask(size, shape)


def polygon(size, points):
    def shape(draw, ss):
        draw.polygon([(x * ss, y * ss) for x, y in points], fill=255)
    return _mask(size, shape)


def fill(image, mask, colour, alpha=1.0):
    """Paints a solid colour through the mask over the image (only where the mask
    has ink, so small shapes on big pictures stay cheap)."""
    box = mask.getbbox()
    if not box:
        return
    mask = mask.crop(box)
    if alpha < 1.0:
        mask = mask.point(lambda v: int(v * alpha))
    layer = Image.new("RGBA", mask.size, tuple(colour) + (255,))
    layer.putalpha(mask)
    image.alpha_composite(layer, dest=box[:2])


def fill_vertical(image, mask, top, bottom):
    """Paints a top-to-bottom gradient (over the whole picture's height) through the mask."""
    box = mask.getbbox()
    if not box:
        return
    h = image.size[1]
    column = Image.new("RGBA", (1, box[3] - box[1]))
    for y in range(box[1], box[3]):
        column.putpixel((0, y - box[1]), mix(top, bottom, y / max(1, h - 1)) + (255,))
    layer = column.resize((box[2] - box[0], box[3] - box[1]), Image.NEAREST)
    layer.putalpha(mask.crop(box))
    image.alpha_composite(layer, dest=box[:2])


def shadow(image, mask, dy=3, blur=3, alpha=0.3):
    """A soft drop shadow of the mask's shape, under what is drawn next."""
    box = mask.getbbox()
    if not box:
        return
    reach = int(blur * 3) + 1
    w, h = image.size
    area = (max(0, box[0] - reach), max(0, box[1] - reach), min(w, box[2] + reach), min(h, box[3] + reach + dy))
    moved = Image.new("L", image.size, 0)
    moved.paste(mask, (0, dy))
    soft = moved.crop(area).filter(ImageFilter.GaussianBlur(blur)).point(lambda v: int(v * alpha))
    layer = Image.new("RGBA", soft.size, (0, 0, 0, 255))
    layer.putalpha(soft)
    image.alpha_composite(layer, dest=area[:2])


def top_highlight(image, mask, alpha=0.10):
    """The 1-pixel inner highlight along a shape's top edge."""
    down = Image.new("L", image.size, 0)
    down.paste(mask, (0, 1))
    edge = ImageChops.subtract(mask, down)
    fill(image, edge, (255, 255, 255), alpha)


def cut(image, mask):
    """Makes the picture transparent through the mask: a window onto what the program
    draws beneath it."""
    image.putalpha(ImageChops.multiply(image.getchannel("A"), ImageChops.invert(mask)))


def outline(image, mask, colour, alpha=1.0, width=1):
    """A line of `width` pixels along the inside of the mask's edge."""
    inner = mask.filter(ImageFilter.MinFilter(2 * width + 1))
    fill(image, ImageChops.subtract(mask, inner), colour, alpha)


@functools.lru_cache(maxsize=None)
def codepoints():
    with open(ICON_CSS, encoding="utf-8") as f:
        css = f.read()
    return {name: chr(int(code, 16)) for name, code in
            re.findall(r'\.material-icons\.([a-z0-9_]+):before\s*\{\s*content:\s*"\\([0-9a-f]+)"', css)}


@functools.lru_cache(maxsize=512)
def _font(path, size):
    return ImageFont.truetype(path, max(1, int(size)))


def glyph_mask(size, name, centre, em):
    """Mask of a Material icon `em` pixels high centred on centre."""
    char = codepoints().get(name)
    if char is None:
        raise KeyError(f"no Material icon named {name}")
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).text(centre, char, font=_font(ICON_FONT, em), fill=255, anchor="mm")
    return mask


def glyph(image, name, centre, em, colour, alpha=1.0, shade=0.0):
    """Draws the glyph; `shade` > 0 adds a soft dark halo so a light glyph reads on
    light backgrounds too."""
    mask = glyph_mask(image.size, name, centre, em)
    if shade:
        shadow(image, mask, dy=max(1, int(em / 40)), blur=max(1.0, em / 30), alpha=shade)
    fill(image, mask, colour, alpha)
    return mask


def text_font(kind, size):
    return _font(TEXT_FONTS[kind], size)


def fit_text_size(text, kind, box_w, box_h, max_size):
    """The largest size (not above max_size) at which text fits box_w x box_h."""
    def fits(size):
        left, top, right, bottom = text_font(kind, size).getbbox(text)
        return right - left <= box_w and bottom - top <= box_h

    low, high = 6, max(6, int(max_size))
    if fits(high):
        return high
    while high - low > 1:
        middle = (low + high) // 2
        if fits(middle):
            low = middle
        else:
            high = middle
    return low


def text(image, value, box, colour, kind="bold", max_size=None, align="center", alpha=1.0, shade=0.0):
    """Draws value fitted into box (left, top, right, bottom), vertically centred on
    the ink; returns the mask."""
    l, t, r, b = box
    size = fit_text_size(value, kind, r - l, b - t, max_size or (b - t))
    font = text_font(kind, size)
    x0, y0, x1, y1 = font.getbbox(value)
    y = t + ((b - t) - (y1 - y0)) / 2 - y0
    if align == "left":
        x = l - x0
    elif align == "right":
        x = r - x1
    else:
        x = l + ((r - l) - (x1 - x0)) / 2 - x0
    mask = Image.new("L", image.size, 0)
    ImageDraw.Draw(mask).text((x, y), value, font=font, fill=255)
    if shade:
        shadow(image, mask, dy=1, blur=1.5, alpha=shade)
    fill(image, mask, colour, alpha)
    return mask


def text_on_baseline(image, value, reference, box, colour, kind, size, shade=0.0):
    """Draws value at size, centred across box and placed vertically as reference
    (e.g. "0") would be when centred in box."""
    l, t, r, b = box
    font = text_font(kind, size)
    _, ry0, _, ry1 = font.getbbox(reference)
    x0, _, x1, _ = font.getbbox(value)
    y = t + ((b - t) - (ry1 - ry0)) / 2 - ry0
    x = l + ((r - l) - (x1 - x0)) / 2 - x0
    mask = Image.new("L", image.size, 0)
    ImageDraw.Draw(mask).text((x, y), value, font=font, fill=255)
    if shade:
        shadow(image, mask, dy=1, blur=1.5, alpha=shade)
    fill(image, mask, colour)
    return mask


def disabled(image, fade=0.45):
    """The "Dis" look: desaturated, a little lighter and faded, same shape."""
    alpha = image.getchannel("A")
    grey = ImageEnhance.Color(image.convert("RGB")).enhance(0.0)
    grey = ImageEnhance.Brightness(grey).enhance(1.05).convert("RGBA")
    grey.putalpha(alpha.point(lambda v: int(v * fade)))
    return grey
