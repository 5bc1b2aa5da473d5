#!/usr/bin/env bash
# Measures the colours of the 4- and 8-bit images of modern icons: on photos from the
# wallpapers Debian installs in /usr/share/backgrounds (the package lomiri-wallpapers) and
# on gradients it makes, each stretched to 48 and 256 pixels, the PSNR of our adaptive
# palette (undithered and Floyd-Steinberg) against Pillow's median cut at 8 bits and
# ImageMagick's `-colors 16` (dithered, its default, and +dither) at 4 bits; the stock
# 16 colours for comparison. Prints the table (bench/palette_quality.py).
#
#   bench/palette_quality.sh               # builds orvalen_palette_tool in build/compare
#   ORVALEN_PALETTE_TOOL=path/to/orvalen_palette_tool bench/palette_quality.sh
#
# Exits 1 when an 8-bit image is more than 0.5 dB below Pillow's or a 4-bit image more
# than 1 dB below ImageMagick's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
photos=(Dragonfly_by_Bolly.jpg Kleiber_by_Lukas_Baubkus.jpg Wine_by_Jakkub_Mede.jpg
  sunset_by_Aitzol_Berasategi.jpg friends_by_Aitzol_Berasategi.jpg
  Painting-Colors_by__herobrine7gamer.jpg)
paths=()
for photo in "${photos[@]}"; do
  path="/usr/share/backgrounds/${photo}"
  [ -f "${path}" ] || { echo "palette_quality.sh: ${path} is missing (apt-get install lomiri-wallpapers)"; exit 2; }
  paths+=("${path}")
done
command -v convert >/dev/null || { echo "palette_quality.sh: ImageMagick is missing (scripts/install-deps.sh)"; exit 2; }

# Pillow is a peer; the first python3 on PATH may be another interpreter than the
# system's, where Debian's python3-pil installs.
pillow_python=""
for python in python3 /usr/bin/python3; do
  if "${python}" -c 'import PIL' 2>/dev/null; then pillow_python="${python}"; break; fi
done
[ -n "${pillow_python}" ] || { echo "palette_quality.sh: no python3 with Pillow (scripts/install-deps.sh)"; exit 2; }

tool="${ORVALEN_PALETTE_TOOL:-}"
if [ -z "${tool}" ]; then
  cmake -S "${root}" -B "${root}/build/compare" -DCMAKE_BUILD_TYPE=Release -DORVALEN_BENCH=ON >/dev/null
  cmake --build "${root}/build/compare" -j 2 --target orvalen_palette_tool >/dev/null
  tool="${root}/build/compare/bench/orvalen_palette_tool"
fi
tool="$(realpath "${tool}")"

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
echo "orvalen_palette_tool: ${tool}; PSNR in dB over red, green and blue"
"${pillow_python}" "${root}/bench/palette_quality.py" "${tool}" "${work}" "${paths[@]}"
