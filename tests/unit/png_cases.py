#!/usr/bin/env python3
"""Writes PNG files of every colour type and bit depth, with the RGBA pixels a decoder
must give for each, for the PNG reader's tests.

    png_cases.py OUTDIR

For each case NAME it writes NAME.png and NAME.rgba (straight RGBA, 8 bits per channel,
top row first) and prints NAME. Pillow writes the kinds it can write; this script's own
small writer makes the rest (grey at 2 and 4 bits, 16-bit colour, interlaced files) and
uses every row filter in turn. The expected pixels follow from the samples alone: samples
under 8 bits scaled to 0..255 (v * 255 / (2^depth - 1)), 16-bit samples rounded to the
nearest 8-bit value (v * 255 / 65535, rounded), the tRNS key compared at full depth. Pillow (or ImageMagick, where Pillow cannot
judge) then reads every file back and must agree with them, so a mistake in a writer
shows here rather than as a decoder fault.
"""
import io
import os
import random
import struct
import subprocess
import sys
import zlib

from PIL import Image

GRAY, RGB, PALETTE, GRAY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GRAY: 1, RGB: 3, PALETTE: 1, GRAY_ALPHA: 2, RGBA: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(name, data):
    return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data))


def pack_row(pixels, depth):
    """Samples of one row (a list of tuples) packed at `depth` bits, big-endian."""
    samples = [s for p in pixels for s in p]
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc, bits = (acc << depth) | s, bits + depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filter_rows(rows, bpp):
    """Filters each row with the filter types 0 to 4 in turn."""
    out, prev = bytearray(), None
    for y, row in enumerate(rows):
        prev = prev or bytes(len(row))
        kind = y % 5
        filtered = bytearray()
        for i, v in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            filtered.append((v - pred) & 0xFF)
        out += bytes([kind]) + filtered
        prev = row
    return bytes(out)


def own_png(width, height, color_type, depth, pixels, palette=None, trns=None, interlace=False):
    bpp = max(1, CHANNELS[color_type] * depth // 8)
    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            rows = [pack_row([pixels[y][x] for x in range(x0, width, dx)], depth) for y in range(y0, height, dy)]
            if rows and rows[0]:
                raw += filter_rows(rows, bpp)
    else:
        raw = filter_rows([pack_row(pixels[y], depth) for y in range(height)], bpp)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, int(interlace)))
    if palette:
        png += chunk(b"PLTE", b"".join(bytes(e[:3]) for e in palette))
    if trns is not None:
        png += chunk(b"tRNS", trns)
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    return png


def pillow_png(width, height, color_type, depth, pixels, palette=None, key=None):
    """The same picture written by Pillow, or None for kinds Pillow cannot write."""
    flat = [p for row in pixels for p in row]
    if key is not None and depth != 8:
        return None  # Pillow writes tRNS keys for 8-bit grey and RGB only
    if color_type == GRAY and depth == 1:
        im = Image.new("1", (width, height))
        im.putdata([p[0] * 255 for p in flat])
    elif color_type == GRAY and depth in (8, 16):
        im = Image.new("L" if depth == 8 else "I;16", (width, height))
        im.putdata([p[0] for p in flat])
    elif color_type in (RGB, GRAY_ALPHA, RGBA) and depth == 8:
        im = Image.new({RGB: "RGB", GRAY_ALPHA: "LA", RGBA: "RGBA"}[color_type], (width, height))
        im.putdata(flat)
    elif color_type == PALETTE:
        im = Image.new("P", (width, height))
        im.putpalette([c for e in palette for c in e[:3]])
        im.putdata([p[0] for p in flat])
        options = {"bits": depth}
        if any(e[3] != 255 for e in palette):
            options["transparency"] = bytes(e[3] for e in palette)
        out = io.BytesIO()
        im.save(out, "PNG", **options)
        return out.getvalue()
    else:
        return None
    out = io.BytesIO()
    if key is not None:
        im.save(out, "PNG", transparency=key[0] if color_type == GRAY else key)
    else:
        im.save(out, "PNG")
    return out.getvalue()


def widen(v, depth):
    if depth == 16:
        return (2 * v * 255 + 65535) // (2 * 65535)  # v * 255 / 65535, rounded half up
    return v * 255 // ((1 << depth) - 1)


def expected_rgba(color_type, depth, pixels, palette, key):
    out = bytearray()
    for row in pixels:
        for p in row:
            if color_type == PALETTE:
                out += bytes(palette[p[0]])
                continue
            alpha = 0 if key is not None and tuple(p) == tuple(key[: len(p)]) else 255
            if color_type == GRAY:
                out += bytes([widen(p[0], depth)] * 3 + [alpha])
            elif color_type == RGB:
                out += bytes([widen(s, depth) for s in p] + [alpha])
            elif color_type == GRAY_ALPHA:
                out += bytes([widen(p[0], depth)] * 3 + [widen(p[1], depth)])
            else:
                out += bytes(widen(s, depth) for s in p)
    return bytes(out)


def make_case(rng, color_type, depth, width, height, with_key, interlace):
    top = (1 << depth) - 1
    palette = None
    if color_type == PALETTE:
        entries = min(1 << depth, 200)
        palette = [(rng.randrange(256), rng.randrange(256), rng.randrange(256),
                    rng.choice((0, 77, 255, 255)) if with_key else 255) for _ in range(entries)]
        top = entries - 1
    channels = CHANNELS[color_type]
    pixels = [[tuple(rng.choice((0, top, rng.randint(0, top))) for _ in range(channels))
               for _ in range(width)] for _ in range(height)]
    key = None
    if with_key and color_type in (GRAY, RGB):
        key = pixels[height // 2][width // 2]
        for y in range(0, height, 3):  # the key colour in many places
            pixels[y][(y * 7) % width] = key
    trns = None
    if with_key and color_type == PALETTE:
        trns = bytes(e[3] for e in palette)
    elif key is not None:
        trns = b"".join(struct.pack(">H", s) for s in key)
    png = None if interlace else pillow_png(width, height, color_type, depth, pixels, palette, key)
    if png is None:
        png = own_png(width, height, color_type, depth, pixels, palette, trns, interlace)
    return png, expected_rgba(color_type, depth, pixels, palette, key)


def imagemagick_rgba(png):
    done = subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=png, capture_output=True, check=True)
    return done.stdout


def judge(name, png, rgba, color_type, depth, with_key):
    """Pillow must read the file as the case expects. Where Pillow cannot judge,
    ImageMagick does: grey under 8 bits with a tRNS key (Pillow compares the key with the
    widened samples), 16-bit grey with or without alpha (Pillow keeps 16 bits) and 16-bit
    colour with a key (Pillow compares the key with 8-bit samples). Both cut 16-bit
    samples to their high byte where the case rounds, so at 16 bits they may differ by 1
    (png_reader_test checks the rounding on its own)."""
    if color_type == GRAY and depth < 8 and with_key:
        got = imagemagick_rgba(png)
    elif depth == 16 and (color_type in (GRAY, GRAY_ALPHA) or with_key):
        got = imagemagick_rgba(png)
    else:
        got = Image.open(io.BytesIO(png)).convert("RGBA").tobytes()
    slack = 1 if depth == 16 else 0
    bad = [i for i in range(len(rgba)) if abs(got[i] - rgba[i]) > slack] if len(got) == len(rgba) else [0]
    if bad:
        at = bad[0] // 4
        sys.exit("%s: read back as %s at pixel %d, the case expects %s"
                 % (name, tuple(got[4 * at:4 * at + 4]), at, tuple(rgba[4 * at:4 * at + 4])))


def main():
    out_dir = sys.argv[1]
    rng = random.Random(13)
    kinds = [(GRAY, d) for d in (1, 2, 4, 8, 16)] + [(RGB, 8), (RGB, 16)] + \
            [(PALETTE, d) for d in (1, 2, 4, 8)] + [(GRAY_ALPHA, 8), (GRAY_ALPHA, 16), (RGBA, 8), (RGBA, 16)]
    for color_type, depth in kinds:
        variants = [("", 37, 23, False, False), ("-adam7", 37, 23, False, True), ("-adam7-3x2", 3, 2, False, True)]
        if color_type in (GRAY, RGB, PALETTE):
            variants += [("-trns", 29, 17, True, False), ("-trns-adam7", 29, 17, True, True)]
        for suffix, width, height, with_key, interlace in variants:
            name = "type%d-depth%d%s" % (color_type, depth, suffix)
            png, rgba = make_case(rng, color_type, depth, width, height, with_key, interlace)
            judge(name, png, rgba, color_type, depth, with_key)
            with open(os.path.join(out_dir, name + ".png"), "wb") as f:
                f.write(png)
            with open(os.path.join(out_dir, name + ".rgba"), "wb") as f:
                f.write(rgba)
            print(name)


if __name__ == "__main__":
    main()
