#!/usr/bin/python3
"""Draws the program's artwork and writes it beside this script.

    win/app/art/make-art.py            (Debian: python3-pil, icoutils, fonts-dejavu-core)

Writes, all with 8 bits per pixel:
  app.ico           the application icon: 16, 32 and 48 pixels, the words BMP to ICO on a
                    red square
  app-art.png       the same artwork drawn at 256 pixels (24-bit), from which
                    make-app-icon.py has our own modern road make the icon's 32-bit images
  list_item.ico     the list's row image: 16 pixels, a small framed landscape
  side_picture.bmp  93 x 233, grey-blue, the product name written upwards on its left part
  about_banner.bmp  321 x 60, the product name in stylised blue letters

The files it writes are committed; run it again only to change the artwork. The icons are
put together by icotool from 8-bit PNG images, so a tool we did not write lays out the
icon files.
"""

import os
import subprocess
import tempfile

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
SERIF_BOLD = os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf")

PRODUCT = "Orvalen"

# A 3 x 5 pixel font for the 16-pixel icon, where no outline font stays legible.
PIXEL_FONT = {
    "B": ["110", "101", "110", "101", "110"],
    "M": ["101", "111", "111", "101", "101"],
    "P": ["110", "101", "110", "100", "100"],
    "I": ["111", "010", "010", "010", "111"],
    "C": ["011", "100", "100", "100", "011"],
    "O": ["010", "101", "101", "101", "010"],
}


def font(path, size):
    if not os.path.exists(path):
        raise SystemExit(f"make-art: font {path} is missing (Debian: fonts-dejavu-core)")
    return ImageFont.truetype(path, size)


def to_8bit(image):
    """An RGB picture as a palette image of at most 256 colours, without dithering."""
    return image.convert("RGB").quantize(colors=256, method=Image.Quantize.MEDIANCUT,
                                         dither=Image.Dither.NONE)


def gradient(size, start, end, across=False):
    """A picture whose colour runs from `start` to `end`: downwards, or rightwards when
    `across`."""
    width, height = size
    image = Image.new("RGB", size)
    draw = ImageDraw.Draw(image)
    steps = width if across else height
    for i in range(steps):
        t = i / max(steps - 1, 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(start, end))
        draw.line([(i, 0), (i, height - 1)] if across else [(0, i), (width - 1, i)], fill=colour)
    return image


def red_square(size):
    """The icon's ground: a red square, lighter at the top, with a dark red rim."""
    image = gradient((size, size), (226, 48, 40), (166, 18, 15))
    ImageDraw.Draw(image).rectangle([0, 0, size - 1, size - 1], outline=(110, 8, 8))
    return image


def draw_pixel_word(draw, word, left, top, colour):
    for index, letter in enumerate(word):
        for row, bits in enumerate(PIXEL_FONT[letter]):
            for column, bit in enumerate(bits):
                if bit == "1":
                    draw.point((left + index * 4 + column, top + row), fill=colour)


def app_icon_16():
    image = red_square(16)
    draw = ImageDraw.Draw(image)
    draw_pixel_word(draw, "BMP", 3, 2, (255, 255, 255))
    for point in [(6, 7), (8, 7), (7, 8)]:  # "to": a small chevron pointing down
        draw.point(point, fill=(255, 220, 120))
    draw_pixel_word(draw, "ICO", 3, 10, (255, 240, 160))
    return image


def centred_text(draw, size, top, text, face, colour):
    width = draw.textlength(text, font=face)
    left = (size - width) / 2
    draw.text((left + 1, top + 1), text, font=face, fill=(90, 0, 0))  # shadow
    draw.text((left, top), text, font=face, fill=colour)


def app_icon(size):
    """32 and 48 pixels: BMP, a small "to", ICO, in DejaVu Sans Bold."""
    image = red_square(size)
    draw = ImageDraw.Draw(image)
    big = font(BOLD, size * 11 // 32)
    small = font(BOLD, size * 8 // 32)
    centred_text(draw, size, size * 2 // 32, "BMP", big, (255, 255, 255))
    centred_text(draw, size, size * 12 // 32, "to", small, (255, 220, 120))
    centred_text(draw, size, size * 19 // 32, "ICO", big, (255, 240, 160))
    return image


def list_item_icon():
    """A framed landscape: sky, sun, two hills, in a wooden frame."""
    image = Image.new("RGB", (16, 16), (120, 180, 235))
    draw = ImageDraw.Draw(image)
    for y in range(2, 9):  # sky, darker towards the top
        draw.line([(2, y), (13, y)], fill=(90 + 8 * y, 150 + 6 * y, 230))
    draw.ellipse([9, 3, 12, 6], fill=(255, 214, 40))
    draw.polygon([(2, 13), (2, 9), (6, 6), (10, 10), (13, 8), (13, 13)], fill=(60, 150, 60))
    draw.polygon([(2, 13), (2, 11), (7, 9), (13, 13)], fill=(40, 115, 45))
    draw.rectangle([0, 0, 15, 15], outline=(120, 72, 30))
    draw.rectangle([1, 1, 14, 14], outline=(176, 118, 58))
    return image


def side_picture():
    """93 x 233: a grey-blue ground, faint squares, the product name upwards on the left."""
    width, height = 93, 233
    image = gradient((width, height), (150, 166, 190), (100, 116, 150))
    draw = ImageDraw.Draw(image)
    for i, top in enumerate(range(18, height - 30, 34)):  # a column of faint icon frames
        left = 52 + (i % 2) * 10
        draw.rectangle([left, top, left + 22, top + 22], outline=(196, 206, 222))
        draw.rectangle([left + 4, top + 4, left + 18, top + 18], fill=(170, 184, 206))
    # The name, drawn across and then turned so that it reads upwards.
    face = font(SERIF_BOLD, 34)
    box = draw.textbbox((0, 0), PRODUCT, font=face)
    label = Image.new("RGBA", (box[2] + 8, box[3] + 8), (0, 0, 0, 0))
    label_draw = ImageDraw.Draw(label)
    label_draw.text((5, 5), PRODUCT, font=face, fill=(40, 52, 80, 200))   # shadow
    label_draw.text((3, 3), PRODUCT, font=face, fill=(238, 242, 250, 255))
    label = label.rotate(90, expand=True)
    image.paste(label, (4, height - label.height - 10), label)
    draw.line([(46, 12), (46, height - 12)], fill=(208, 216, 230))
    return image


def about_banner():
    """321 x 60: a pale ground and the product name in blue letters with a glow."""
    width, height = 321, 60
    image = gradient((width, height), (250, 252, 255), (220, 230, 255), across=True)
    draw = ImageDraw.Draw(image)
    face = font(SERIF_BOLD, 40)
    glow = Image.new("L", (width, height), 0)
    ImageDraw.Draw(glow).text((22, 6), PRODUCT, font=face, fill=255)
    glow = glow.filter(ImageFilter.GaussianBlur(3))
    image.paste((150, 190, 255), (0, 0), glow)
    letters = Image.new("L", (width, height), 0)
    ImageDraw.Draw(letters).text((20, 4), PRODUCT, font=face, fill=255)
    blue = gradient((width, height), (70, 130, 240), (20, 40, 180))  # light to deep blue
    image.paste(blue, (0, 0), letters)
    small = font(BOLD, 13)
    draw.text((200, 34), "BMP \u2192 ICO  3.0", font=small, fill=(40, 70, 150))
    draw.line([(20, 52), (width - 20, 52)], fill=(70, 110, 200))
    return image


def write_icon(name, images):
    """Writes an 8-bit icon with one image per picture, laid out by icotool."""
    with tempfile.TemporaryDirectory() as work:
        parts = []
        for image in images:
            part = os.path.join(work, f"{image.width}.png")
            to_8bit(image).save(part)
            parts.append(part)
        command = ["icotool", "-c", "-o", os.path.join(HERE, name)]
        for part in parts:
            command += ["-b", "8", part]
        subprocess.run(command, check=True)


def write_bitmap(name, image):
    to_8bit(image).save(os.path.join(HERE, name))  # an 8-bit BMP with a 40-byte header


def main():
    write_icon("app.ico", [app_icon_16(), app_icon(32), app_icon(48)])
    app_icon(256).save(os.path.join(HERE, "app-art.png"))
    write_icon("list_item.ico", [list_item_icon()])
    write_bitmap("side_picture.bmp", side_picture())
    write_bitmap("about_banner.bmp", about_banner())


if __name__ == "__main__":
    main()
