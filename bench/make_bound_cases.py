#!/usr/bin/env python3
"""Writes the large and hostile pictures that bench/picture_bounds.sh converts.

  make_bound_cases.py FOLDER

Each is written a piece at a time, so that making them takes little memory:
  sparse-2g.png      a PNG whose IDAT claims nearly 2 GiB of zeros (a sparse file)
  idat-8m.png        a 1 x 1 PNG whose image data is followed by 8.4 million empty IDAT chunks
  text-7m.png        a 1 x 1 PNG with 7.3 million tEXt chunks before its image data
  alpha-16k.png      a 16384 x 16384 RGBA PNG with soft alpha (Up-filtered rows, quick to inflate)
"""
import os
import struct
import sys
import zlib


def chunk(kind, data=b""):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


SIGNATURE = b"\x89PNG\r\n\x1a\n"


def ihdr(width, height, color_type=6):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))


def one_pixel_idat():
    return chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00\xff"))


def sparse(path):
    with open(path, "wb") as f:
        f.write(SIGNATURE + ihdr(4096, 4096))
        f.write(struct.pack(">I", 0x7FFF0000) + b"IDAT")
        f.truncate(2 << 30)


def many_idat(path, count=8_400_000):
    empty = chunk(b"IDAT")
    with open(path, "wb") as f:
        f.write(SIGNATURE + ihdr(1, 1) + one_pixel_idat())
        block = empty * 100_000
        for _ in range(count // 100_000):
            f.write(block)
        f.write(chunk(b"IEND"))


def many_text(path, count=7_300_000):
    text = chunk(b"tEXt", b"k\x00v")
    with open(path, "wb") as f:
        f.write(SIGNATURE + ihdr(1, 1))
        block = text * 100_000
        for _ in range(count // 100_000):
            f.write(block)
        f.write(one_pixel_idat() + chunk(b"IEND"))


def alpha_16k(path, side=16384):
    # The first row a gradient with alpha; every other row "Up" of zeros: the same row again.
    first = bytearray()
    for x in range(side):
        first += bytes((x * 255 // side, 128, 255 - x * 255 // side, 64 + (x * 191 // side)))
    compressor = zlib.compressobj(6)
    with open(path, "wb") as f:
        f.write(SIGNATURE + ihdr(side, side))
        pieces = [compressor.compress(b"\x00" + bytes(first))]
        up = b"\x02" + bytes(side * 4)
        for _ in range(side - 1):
            pieces.append(compressor.compress(up))
        pieces.append(compressor.flush())
        data = b"".join(pieces)
        for start in range(0, len(data), 1 << 20):
            f.write(chunk(b"IDAT", data[start:start + (1 << 20)]))
        f.write(chunk(b"IEND"))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, make in (("sparse-2g.png", sparse), ("idat-8m.png", many_idat),
                       ("text-7m.png", many_text), ("alpha-16k.png", alpha_16k)):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            make(path)


if __name__ == "__main__":
    main()
