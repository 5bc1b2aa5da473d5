#!/usr/bin/env python3
"""Writes a photo-like 512 x 512 picture and Pillow's Lanczos reduction of it, for the
resizing tests.

    lanczos_reference.py OUTDIR SIDE...

OUTDIR/photo.png: smooth colour fields, hard-edged shapes, fine lines and a little
grain, the things a photograph shrunk to an icon holds. OUTDIR/pillow-SIDE.png: that
picture resized to SIDE x SIDE with Image.LANCZOS (no reducing gap, so Pillow filters
the whole picture in one step).
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SIDE = 512


def photo():
    red = Image.radial_gradient("L").resize((SIDE, SIDE))
    green = Image.linear_gradient("L").resize((SIDE, SIDE))
    blue = green.rotate(90)
    im = Image.merge("RGB", (red, green, blue))
    draw = ImageDraw.Draw(im)
    draw.ellipse((60, 80, 250, 270), fill=(230, 190, 40))
    draw.rectangle((300, 60, 460, 200), fill=(30, 60, 150))
    draw.polygon([(120, 470), (260, 300), (400, 480)], fill=(200, 40, 60))
    for i in range(0, SIDE, 12):
        draw.line((i, 330, i + 90, 420), fill=(250, 250, 250), width=2)
    im = im.filter(ImageFilter.GaussianBlur(1.2))
    grain = Image.effect_noise((SIDE, SIDE), 24).convert("RGB")
    return Image.blend(im, grain, 0.12)


def main():
    out = sys.argv[1]
    im = photo()
    im.save(os.path.join(out, "photo.png"))
    for side in map(int, sys.argv[2:]):
        im.resize((side, side), Image.LANCZOS).save(os.path.join(out, "pillow-%d.png" % side))


if __name__ == "__main__":
    main()
