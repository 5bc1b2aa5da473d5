#!/usr/bin/env python3
"""Makes the README's picture of modern icons, and fails when the committed copy is stale.

Draws a logo (a soft-edged, non-square picture with alpha) as a PNG, turns it into an icon
with `orvalen-cli --preset windows`, reads every image of that icon back with Pillow and
lays them side by side at their own sizes, on a light and on a dark ground. The result is
written to OUT; the script exits 1 when its pixels differ from those of COMMITTED.

  modern_icons_picture.py ORVALEN_CLI OUT COMMITTED
  # after a change that alters the icons: cp OUT COMMITTED
"""
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops

SIZES = (256, 64, 48, 40, 32, 24, 20, 16)
GAP = 16
GROUNDS = ((0xF3, 0xF3, 0xF3, 255), (0x20, 0x22, 0x26, 255))


def coverage(distance):
    """How much of a pixel lies inside an edge `distance` pixels away (negative: inside)."""
    return min(1.0, max(0.0, 0.5 - distance))


def logo(width=480, height=360):
    """A rounded tile with a diagonal gradient, a ring cut into it, and a soft shadow."""
    pixels = bytearray()
    cx, cy, half_w, half_h, radius = width / 2, height / 2, width * 0.42, height * 0.42, 60.0
    for y in range(height):
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            # Signed distance to the rounded rectangle.
            qx, qy = abs(px - cx) - (half_w - radius), abs(py - cy) - (half_h - radius)
            outside = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
            tile = coverage(outside)
            # A ring in the middle, cut out of the tile.
            ring = coverage(abs(math.hypot(px - cx, py - cy) - height * 0.22) - 18.0)
            alpha = tile * (1.0 - ring)
            t = (px + py) / (width + height)
            red, green, blue = 40 + 200 * t, 110 + 90 * (1 - t), 220 - 120 * t
            # The ring's hole shows a thin bright rim.
            rim = coverage(abs(math.hypot(px - cx, py - cy) - height * 0.22) - 22.0) - ring
            red, green, blue = (c + (255 - c) * rim for c in (red, green, blue))
            pixels += bytes((round(red), round(green), round(blue), round(255 * alpha)))
    return Image.frombytes("RGBA", (width, height), bytes(pixels))


def sheet(icon_path):
    icon = Image.open(icon_path)
    images = [icon.ico.getimage((side, side)).convert("RGBA") for side in SIZES]
    width = sum(SIZES) + GAP * (len(SIZES) + 1)
    row = max(SIZES) + 2 * GAP
    picture = Image.new("RGBA", (width, row * len(GROUNDS)))
    for band, ground in enumerate(GROUNDS):
        picture.paste(ground, (0, band * row, width, (band + 1) * row))
        x = GAP
        for side, image in zip(SIZES, images):
            if image.size != (side, side):
                sys.exit(f"the icon's {side}x{side} image reads as {image.size}")
            top = band * row + GAP + (max(SIZES) - side) // 2
            picture.alpha_composite(image, (x, top))
            x += side + GAP
    return picture.convert("RGB")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cli, out, committed = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "logo.png")
        icon = os.path.join(work, "logo.ico")
        logo().save(source)
        subprocess.run([cli, "--preset", "windows", "-q", "-o", icon, source], check=True)
        picture = sheet(icon)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    picture.save(out, optimize=True)
    if not os.path.exists(committed):
        sys.exit(f"{committed} is missing: cp {out} {committed}")
    with Image.open(committed) as kept:
        kept = kept.convert("RGB")
        if kept.size != picture.size or ImageChops.difference(kept, picture).getbbox():
            sys.exit(f"{committed} no longer shows what orvalen-cli makes: cp {out} {committed}")
    print(f"{out}: the same as {committed}")


if __name__ == "__main__":
    main()
