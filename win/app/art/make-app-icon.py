#!/usr/bin/python3
"""Puts the application icon of the resources together: the three 8-bit images of app.ico
(16, 32 and 48 pixels), then the 32-bit images that our own modern road makes of the same
artwork drawn at 256 pixels (app-art.png): 256 (stored as PNG), 64, 48, 40, 32, 24, 20 and
16 pixels.

    win/app/art/make-app-icon.py ORVALEN_CLI            writes app-all.ico beside this script
    win/app/art/make-app-icon.py ORVALEN_CLI --check    exits 1 unless the committed
                                                        app-all.ico is what it would write

The options are given in full, so the icon does not depend on orvalen-cli's defaults.
"""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MODERN_OPTIONS = ["-s", "256,64,48,40,32,24,20,16", "-d", "32", "--fit", "pad",
                  "--filter", "lanczos", "-t", "none", "--png-from", "256"]


def icon_images(data):
    """The (directory entry without its offset, image bytes) pairs of an icon file."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise SystemExit("make-app-icon: not an icon file")
    images = []
    for index in range(count):
        entry = data[6 + 16 * index: 6 + 16 * (index + 1)]
        size, offset = struct.unpack_from("<II", entry, 8)
        images.append((entry[:8], data[offset: offset + size]))
    return images


def icon_file(images):
    """An icon file of the images, in this order."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries, blocks = b"", b""
    for fields, block in images:
        entries += fields + struct.pack("<II", len(block), offset)
        blocks += block
        offset += len(block)
    return head + entries + blocks


def modern_images(cli):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "modern.ico")
        subprocess.run([cli, "-q", *MODERN_OPTIONS, "-o", out, os.path.join(HERE, "app-art.png")],
                       check=True)
        with open(out, "rb") as f:
            return icon_images(f.read())


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "--check"):
        raise SystemExit(__doc__)
    with open(os.path.join(HERE, "app.ico"), "rb") as f:
        classic = icon_images(f.read())
    made = icon_file(classic + modern_images(sys.argv[1]))
    target = os.path.join(HERE, "app-all.ico")
    if len(sys.argv) == 3:
        with open(target, "rb") as f:
            if f.read() != made:
                print("make-app-icon: win/app/art/app-all.ico is not what orvalen-cli makes of "
                      "app-art.png; run win/app/art/make-app-icon.py ORVALEN_CLI", file=sys.stderr)
                return 1
        return 0
    with open(target, "wb") as f:
        f.write(made)
    return 0


if __name__ == "__main__":
    sys.exit(main())
