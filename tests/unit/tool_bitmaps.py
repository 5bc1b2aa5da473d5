#!/usr/bin/env python3
"""Writes bitmaps as today's tools write them, with the RGBA pixels each one holds, for
the command line's tests.

    tool_bitmaps.py OUTDIR

For each case NAME it writes NAME.bmp and NAME.rgba (straight RGBA, 8 bits per channel,
top row first; alpha 255 where the file keeps none) and prints NAME. ImageMagick writes
its default bitmap, BMP2: and BMP3: from a picture with alpha and one without; Pillow
saves its modes 1, L, P, RGB and RGBA. Pillow then reads every file back and must agree
with the expected colours (Pillow takes the fourth byte of 32-bit BI_RGB pixels for
padding, so not alpha), so that a tool's choice (a dropped alpha, a dithered palette)
shows here rather than as a reader fault.
"""
import os
import subprocess
import sys

from PIL import Image

WIDTH, HEIGHT = 40, 30  # neither 16 nor 32 square: a 48x48 icon, the picture at its top left


def picture():
    """Every pixel of its own colour, alpha from 128 to 245 and never 0, so that a tool
    has no reason to drop the colour under it."""
    im = Image.new("RGBA", (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            im.putpixel((x, y), (x * 6, y * 8, (x * y) % 256, 128 + x * 3))
    return im


def write_expected(outdir, name, im):
    with open(os.path.join(outdir, name + ".rgba"), "wb") as f:
        f.write(im.convert("RGBA").tobytes())


def main():
    outdir = sys.argv[1]
    source = picture()
    opaque = source.convert("RGB")
    source.save(os.path.join(outdir, "alpha.png"))
    opaque.save(os.path.join(outdir, "opaque.png"))

    cases = {}
    # ImageMagick: the default writes a 124-byte header (32 bits with alpha masks when the
    # picture has alpha); BMP2: and BMP3: drop alpha unless BMP3 is told to keep it.
    for fmt, defines in (("", []), ("BMP2:", []), ("BMP3:", []),
                         ("BMP3:", ["-define", "bmp3:alpha=true"])):
        for png, im in (("alpha.png", source), ("opaque.png", opaque)):
            keeps_alpha = png == "alpha.png" and (fmt == "" or defines)
            if png == "opaque.png" and defines:
                continue
            name = "magick-" + (fmt[:-1].lower() or "default") + ("-alpha" if png == "alpha.png" else "")
            if defines:
                name += "-kept"
            subprocess.run(["convert", os.path.join(outdir, png)] + defines +
                           [fmt + os.path.join(outdir, name + ".bmp")], check=True)
            cases[name] = im if keeps_alpha else im.convert("RGB")
    # Pillow: what each mode holds once converted is what the file must show; only RGBA
    # keeps alpha (a P image's transparency stays outside the file).
    for mode in ("1", "L", "P", "RGB", "RGBA"):
        name = "pillow-" + mode
        converted = source.convert(mode)
        converted.save(os.path.join(outdir, name + ".bmp"))
        cases[name] = converted if mode == "RGBA" else converted.convert("RGB")

    for name, im in cases.items():
        expected = im.convert("RGBA")
        back = Image.open(os.path.join(outdir, name + ".bmp")).convert("RGB")
        if back.tobytes() != expected.convert("RGB").tobytes():
            raise SystemExit(name + ": Pillow reads back other pixels than expected")
        write_expected(outdir, name, expected)
        print(name)


main()
