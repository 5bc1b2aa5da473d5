#!/usr/bin/python3
"""How well `-t auto` removes a ground from opaque pictures, on real pictures.

Logos: the full-colour icons of the installed themes (/usr/share/icons, 128 pixels and up,
each at 256 pixels or less; Debian's adwaita-icon-theme, gnome-icon-theme and
oxygen-icon-theme give three styles: flat, glossy with wide shadows, glowing), flattened
onto white, black and a green, onto white and saved through JPEG at quality 85
(ImageMagick), and trimmed tight (the square around the artwork) on white. Each becomes an
icon with the default options; composited on black, the icon is compared with the true
picture (PSNR of red, green and blue), and artwork is "cut" where the true picture is
opaque and the icon's pixel nearly transparent.

Photos: the wallpapers and screenshots of the installed Debian desktop packages
(desktop-base, gnome-backgrounds), raster and SVG (librsvg2-bin renders them), at most
1600 pixels along a side so that the search runs; a photo loses area where its icon's
pixel is less than opaque. Pictures with transparency of their own (a splash screen's
sprites) are left out: flattened they are artwork on a ground, and as they are, `auto`
keeps their alpha. Rendered photos are kept in WORK_FOLDER and reused by the next run.

usage: ground_removal.py ORVALEN_CLI WORK_FOLDER [--only logos|photos] [--every N]
                         [CLI OPTION...]
Prints one table row per theme and kind of picture, and the photos that lost area.
--every N takes every Nth icon of each theme (all by default).
"""
import glob
import os
import statistics
import subprocess
import sys

from PIL import Image, ImageChops, ImageStat

GROUNDS = {"white": (255, 255, 255), "black": (0, 0, 0), "green": (40, 160, 90)}


def icons(every=1):
    """(theme, name, picture) for each icon with transparency, every Nth of each theme."""
    found = []
    for pattern in ("*/512x512/*/*.png", "*/256x256/*/*.png", "*/128x128/*/*.png",
                    "*/base/256x256/*/*.png"):
        found += sorted(glob.glob("/usr/share/icons/" + pattern))
    taken = {}
    pictures = []
    for path in found:
        theme = path.split("/")[4]
        taken[theme] = taken.get(theme, -1) + 1
        if taken[theme] % every:
            continue
        image = Image.open(path)
        if image.mode != "RGBA":
            continue
        if image.width > 256:
            image = image.resize((256, 256 * image.height // image.width), Image.LANCZOS)
        if image.getchannel("A").getextrema()[0] == 255:
            continue  # no transparency: nothing to remove
        pictures.append((theme, os.path.basename(os.path.dirname(path)) + "-" +
                         os.path.basename(path)[:-4], image))
    return pictures


def flatten(image, ground):
    back = Image.new("RGBA", image.size, ground + (255,))
    return Image.alpha_composite(back, image).convert("RGB")


def trimmed(image):
    left, top, right, bottom = image.getchannel("A").getbbox()
    side = max(right - left, bottom - top)
    cx, cy = (left + right) // 2, (top + bottom) // 2
    x0 = min(max(cx - side // 2, 0), max(image.width - side, 0))
    y0 = min(max(cy - side // 2, 0), max(image.height - side, 0))
    return image.crop((x0, y0, x0 + side, y0 + side))


def convert(cli, picture, icon, extra):
    result = subprocess.run([cli, "-q", *extra, picture, "-o", icon], capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(picture + ": " + result.stderr.decode())
    made = Image.open(icon)
    made.size = max(made.info["sizes"])
    return made.convert("RGBA")


def on_black(image):
    return Image.alpha_composite(Image.new("RGBA", image.size, (0, 0, 0, 255)), image).convert("RGB")


def psnr(a, b):
    stat = ImageStat.Stat(ImageChops.difference(a, b))
    mse = sum(v * v for v in stat.rms) / 3
    return 99.0 if mse == 0 else 10 * __import__("math").log10(255 * 255 / mse)


def count(mask):
    return mask.histogram()[255]


def judge(truth, made):
    """PSNR on black, and the pixels of artwork cut."""
    score = psnr(on_black(truth), on_black(made))
    opaque = truth.getchannel("A").point(lambda v: 255 if v >= 250 else 0)
    gone = made.getchannel("A").point(lambda v: 255 if v <= 5 else 0)
    return score, count(ImageChops.multiply(opaque, gone)), count(opaque)


def photos(work):
    paths = []
    for folder in ("/usr/share/backgrounds", "/usr/share/desktop-base", "/usr/share/images"):
        for ext in ("png", "jpg", "webp", "svg"):
            paths += glob.glob(folder + "/**/*." + ext, recursive=True)
    seen, made = set(), []
    for path in sorted(paths):
        real = os.path.realpath(path)
        if real in seen or "logo" in os.path.basename(real) or "emblem" in real:
            continue
        seen.add(real)
        out = os.path.join(work, "photo-%03d.png" % len(seen))
        if not os.path.exists(out) and not os.path.exists(out + ".has-alpha"):
            if subprocess.run(["convert", "-background", "none", real + "[0]", "-resize",
                               "1600x1600>", "PNG32:" + out], capture_output=True).returncode:
                continue
            with Image.open(out) as rendered:
                opaque = rendered.getchannel("A").getextrema()[0] == 255
                rendered.convert("RGB").save(out)
            if not opaque:
                os.replace(out, out + ".has-alpha")
        if os.path.exists(out):
            made.append((real, out))
    return made


def main():
    cli, work = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]
    only, every = None, 1
    while extra[:1] in (["--only"], ["--every"]):
        if extra[0] == "--only":
            only = extra[1]
        else:
            every = int(extra[1])
        extra = extra[2:]
    os.makedirs(work, exist_ok=True)
    rows = {}
    for theme, name, image in icons(every) if only != "photos" else []:
        cases = [(g, flatten(image, GROUNDS[g]), image) for g in GROUNDS]
        cases.append(("white, JPEG 85", flatten(image, GROUNDS["white"]), image))
        tight = trimmed(image)
        cases.append(("white, trimmed", flatten(tight, GROUNDS["white"]), tight))
        for kind, picture, truth in cases:
            path = os.path.join(work, "logo.png")
            picture.save(path)
            if "JPEG" in kind:
                subprocess.run(["convert", path, "-quality", "85", path + ".jpg"], check=True)
                subprocess.run(["convert", path + ".jpg", "PNG24:" + path], check=True)
            made = convert(cli, path, os.path.join(work, "logo.ico"), extra)
            if made.size != truth.size:
                raise RuntimeError(name + ": icon of another size")
            rows.setdefault(theme + ": " + kind, []).append((name,) + judge(truth, made))
    print("| logos | count | median dB | at least 30 dB | artwork cut (> 0.5 %) |")
    print("|---|---|---|---|---|")
    for kind, results in rows.items():
        scores = [r[1] for r in results]
        cut = [r for r in results if r[2] > 0.005 * r[3]]
        print("| %s | %d | %.1f | %d | %d |" % (kind, len(results), statistics.median(scores),
                                            sum(s >= 30 for s in scores), len(cut)))
        for r in sorted(results, key=lambda r: r[1])[:3]:
            print("|   lowest: %s | | %.1f | | cut %d of %d |" % (r[0], r[1], r[2], r[3]))
        for r in cut:
            print("|   cut: %s | | %.1f | | cut %d of %d |" % (r[0], r[1], r[2], r[3]))
    lost = []
    pictures = photos(work) if only != "logos" else []
    for real, path in pictures:
        made = convert(cli, path, os.path.join(work, "photo.ico"), extra)
        box = made.getchannel("A").getbbox()
        region = made.getchannel("A").crop(box)
        partly = sum(region.histogram()[:255])
        if partly:
            lost.append((real, 100.0 * partly / (region.width * region.height)))
    print("\nphotos: %d tried, %d lost area" % (len(pictures), len(lost)))
    for real, share in lost:
        print("  %s: %.2f %%" % (real, share))
    print("tried:", ", ".join(os.path.basename(r) for r, _ in pictures))


if __name__ == "__main__":
    main()
