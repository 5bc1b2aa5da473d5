"""Measures the 4- and 8-bit images the engine makes against Pillow's median cut and
ImageMagick's `-colors 16`, in PSNR over red, green and blue, and prints the table.

    palette_quality.py PALETTE_TOOL WORKDIR PHOTO...

Each photo is cut to its centre square (at most 1024 pixels, Lanczos); three gradients are
made here. orvalen_palette_tool stretches each picture to 48 and 256 pixels as a modern icon
resizes it; every quantiser then works on that same resized picture. Exits 1 when an 8-bit
image is more than 0.5 dB below Pillow's median cut or a 4-bit image more than 1 dB below
ImageMagick's 16 colours.
"""
import math
import os
import subprocess
import sys

from PIL import Image, ImageChops

SIDES = (48, 256)
LIMIT_8 = 0.5  # dB below Pillow's median cut at most
LIMIT_4 = 1.0  # dB below ImageMagick's 16 colours at most


def psnr(reference, other):
    difference = ImageChops.difference(reference.convert("RGB"), other.convert("RGB"))
    counts = difference.histogram()  # 256 counts for each of red, green and blue
    squares = sum(count * (i % 256) ** 2 for i, count in enumerate(counts))
    if squares == 0:
        return float("inf")
    return 10 * math.log10(255 * 255 * sum(counts) / squares)


def gradients(side=512):
    """A smooth two-axis colour ramp, a radial sky, and a plasma of many hues."""
    ramp = Image.new("RGB", (side, side))
    sky = Image.new("RGB", (side, side))
    plasma = Image.new("RGB", (side, side))
    for y in range(side):
        for x in range(side):
            u, v = x / (side - 1), y / (side - 1)
            ramp.putpixel((x, y), (round(255 * u), round(255 * v), round(255 * (1 - u) * (1 - v))))
            r = min(1.0, math.hypot(u - 0.5, v - 0.9) * 1.2)
            sky.putpixel((x, y), (round(250 - 200 * r), round(190 - 100 * r), round(120 + 110 * r)))
            t = math.sin(u * 9) + math.sin(v * 7) + math.sin((u + v) * 5) + math.sin(math.hypot(u, v) * 11)
            plasma.putpixel((x, y), tuple(round(127.5 + 127.5 * math.sin(t * math.pi + k * 2.1)) for k in range(3)))
    return [("ramp", ramp), ("sky", sky), ("plasma", plasma)]


def centre_square(path, most=1024):
    image = Image.open(path).convert("RGB")
    side = min(image.size)
    left, top = (image.width - side) // 2, (image.height - side) // 2
    image = image.crop((left, top, left + side, top + side))
    return image.resize((most, most), Image.LANCZOS) if side > most else image


def main():
    tool, work = sys.argv[1], sys.argv[2]
    pictures = [(os.path.basename(p).split("_")[0].split(".")[0], centre_square(p)) for p in sys.argv[3:]]
    pictures += gradients()
    print(f"{'picture':<16} {'side':>4} | {'8 bits: ours':>12} {'fs':>6} {'Pillow':>7} {'diff':>6} |"
          f" {'4 bits: ours':>12} {'fs':>6} {'IM':>6} {'IM +dith':>8} {'diff':>6} {'stock':>6}")
    misses = 0
    sums = {}
    for name, picture in pictures:
        source = os.path.join(work, name + ".png")
        picture.save(source)
        for side in SIDES:
            out = os.path.join(work, f"{name}-{side}")
            os.makedirs(out, exist_ok=True)
            subprocess.run([tool, source, str(side), out], check=True)
            resized = Image.open(os.path.join(out, "resized.png")).convert("RGB")
            ours = {way: psnr(resized, Image.open(os.path.join(out, way + ".png")))
                    for way in ("d8", "d8-fs", "d4", "d4-fs", "d4-stock")}
            pillow = psnr(resized, resized.quantize(256, method=Image.Quantize.MEDIANCUT))
            magick = {}
            for label, dither in (("IM", []), ("IM+", ["+dither"])):
                path = os.path.join(out, f"magick{label}.png")
                subprocess.run(["convert", os.path.join(out, "resized.png")] + dither +
                               ["-colors", "16", "-type", "TrueColor", path], check=True)
                magick[label] = psnr(resized, Image.open(path))
            diff8, diff4 = ours["d8"] - pillow, ours["d4"] - magick["IM"]
            flag = ""
            if diff8 < -LIMIT_8 or diff4 < -LIMIT_4:
                misses += 1
                flag = "  MISSED"
            print(f"{name:<16} {side:>4} | {ours['d8']:>12.2f} {ours['d8-fs']:>6.2f} {pillow:>7.2f}"
                  f" {diff8:>+6.2f} | {ours['d4']:>12.2f} {ours['d4-fs']:>6.2f} {magick['IM']:>6.2f}"
                  f" {magick['IM+']:>8.2f} {diff4:>+6.2f} {ours['d4-stock']:>6.2f}{flag}")
            for key, value in (("d8", diff8), ("d4", diff4)):
                sums.setdefault((key, side), []).append(value)
    print()
    for (key, side), values in sorted(sums.items()):
        peer = "Pillow's median cut" if key == "d8" else "ImageMagick -colors 16"
        print(f"{key[1]} bits at {side:>3} px: ours minus {peer}: mean {sum(values) / len(values):+.2f} dB,"
              f" worst {min(values):+.2f} dB")
    print()
    print("every picture within its limit" if misses == 0 else f"{misses} row(s) missed a limit")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
