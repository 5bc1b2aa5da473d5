#!/usr/bin/python3
"""Writes the JPEG and GIF pictures that the Windows tests decode, and beside each the
upright RGBA that a reader we did not write (Pillow, on libjpeg-turbo and its own GIF
reader, as Linux decodes them) makes of it, as PNG. Run it in this folder; the same
Pillow gives the same files.

    tests/win/data/make-pictures.py
"""
from PIL import Image, ImageOps

WIDTH, HEIGHT = 48, 32


def gradients():
    """Smooth gradients, as a photo has: no sharp change of colour."""
    image = Image.new("RGB", (WIDTH, HEIGHT))
    pixels = image.load()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            pixels[x, y] = (x * 255 // (WIDTH - 1), y * 255 // (HEIGHT - 1), 128)
    return image


def artwork():
    """The gradients with a block of flat colour near one corner, so that every turn and
    mirror of the picture looks different. Its sharp edges of colour are stored at full
    resolution (4:4:4): where colour is subsampled (4:2:0), decoders fill it in their own
    ways, and differ there by far more than rounding."""
    image = gradients()
    pixels = image.load()
    for y in range(4, 12):
        for x in range(4, 16):
            pixels[x, y] = (250, 240, 20)
    return image


def save_jpeg(name, image, **options):
    image.save(name, "JPEG", **options)
    with Image.open(name) as decoded:
        ImageOps.exif_transpose(decoded).convert("RGBA").save(name + ".png")


def main():
    image = artwork()
    save_jpeg("baseline-420.jpg", gradients(), quality=85, subsampling=2)
    save_jpeg("baseline-444.jpg", image, quality=95, subsampling=0)
    save_jpeg("progressive.jpg", gradients(), quality=80, progressive=True)
    save_jpeg("progressive-444.jpg", image, quality=80, progressive=True, subsampling=0)
    save_jpeg("gray.jpg", image.convert("L"), quality=90)
    for orientation in range(2, 9):
        exif = Image.Exif()
        exif[0x0112] = orientation
        save_jpeg(f"orientation-{orientation}.jpg", image, quality=90, subsampling=0, exif=exif)

    # An animation of two frames whose first has a transparent colour: its ground.
    first = Image.new("P", (WIDTH, HEIGHT), 0)
    first.putpalette([0, 0, 0, 200, 30, 30, 30, 30, 200] + [0] * (253 * 3))
    for y in range(8, 24):
        for x in range(8, 40):
            first.putpixel((x, y), 1 if x < 24 else 2)
    second = Image.new("P", (WIDTH, HEIGHT), 2)
    second.putpalette(first.getpalette())
    first.save("animated.gif", save_all=True, append_images=[second], transparency=0,
               duration=100, loop=0)
    with Image.open("animated.gif") as decoded:
        decoded.convert("RGBA").save("animated.gif.png")


if __name__ == "__main__":
    main()
