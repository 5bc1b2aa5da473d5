#!/usr/bin/env python3
"""Writes the 4096 x 4096 24-bit bitmaps that bench/compare.sh measures on.

  make_bitmap.py noise OUT    every pixel a pseudo-random colour (the 24-bit run)
  make_bitmap.py 254 OUT      254 colours in no order, none of them black or RGB(1, 1, 1),
                              so an 8-bit icon's table (2 reserved entries + 254) never
                              fills and the colour census scans every pixel
"""
import random
import struct
import sys

SIDE = 4096


def header(width, height):
    rows = width * 3 * height  # 4096 * 3 is a multiple of 4: no row padding
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, rows, 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + rows, 0, 0, 14 + 40) + info


def noise(rng):
    return rng.randbytes(SIDE * SIDE * 3)


def few_colors(rng, count):
    # Colour i: channels spread apart, at least 2 in each, so every colour is distinct
    # and none is black or RGB(1, 1, 1).
    colors = [((2 + i * 97) % 254 + 2, (2 + i * 61) % 254 + 2, 2 + i) for i in range(count)]
    index = rng.randbytes(SIDE * SIDE).translate(bytes(b % count for b in range(256)))
    pixels = bytearray(SIDE * SIDE * 3)
    for channel in range(3):  # blue, green, red in file order
        table = bytes(colors[i % count][channel] for i in range(256))
        pixels[channel::3] = index.translate(table)
    return bytes(pixels)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    rng = random.Random(20260101)
    pixels = noise(rng) if kind == "noise" else few_colors(rng, int(kind))
    with open(out, "wb") as f:
        f.write(header(SIDE, SIDE))
        f.write(pixels)


if __name__ == "__main__":
    main()
