#!/usr/bin/env bash
# Times `-t auto` taking the ground out of large opaque pictures, as whole processes: a
# light shaded logo with a wide soft shadow on white and the same on green (the search, its
# shadows and the unmixing of the edges), and a photo-like gradient whose corners differ
# (known from its first row). 4096 x 4096 pixels each, made with ImageMagick. With
# ORVALEN_CLI_BASE, a second orvalen-cli (an earlier build) is timed beside the first on
# the same pictures. Wall time: hyperfine's mean of RUNS runs.
#
#   bench/ground_removal_time.sh                     # builds orvalen-cli in build/compare
#   ORVALEN_CLI=new/orvalen-cli ORVALEN_CLI_BASE=old/orvalen-cli bench/ground_removal_time.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${RUNS:-5}"
for tool in hyperfine convert; do
  command -v "${tool}" >/dev/null || { echo "ground_removal_time.sh: ${tool} is missing"; exit 2; }
done
# shellcheck source=bench/orvalen_cli.sh
source "${root}/bench/orvalen_cli.sh"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

logo_on() {  # logo_on GROUND FILE: a shaded rounded square, its shadow below and to the right
  convert -size 4096x4096 "xc:$1" \
    \( -size 4096x4096 xc:none -fill 'rgba(0,0,0,0.6)' \
       -draw 'roundrectangle 800,900 3400,3500 300,300' -blur 0x24 \) -composite \
    \( -size 2600x2600 gradient:'#f4f4f4-#b0b0b0' \
       \( -size 2600x2600 xc:black -fill white -draw 'roundrectangle 0,0 2599,2599 300,300' \) \
       -alpha off -compose copy_opacity -composite \) \
    -geometry +700+700 -compose over -composite -alpha off "PNG24:$2"
}
logo_on white "${work}/logo-on-white.png"
logo_on '#28a05a' "${work}/logo-on-green.png"
convert -size 4096x4096 gradient:'#102040-#e0c080' -rotate 90 -alpha off "PNG24:${work}/gradient.png"

for picture in logo-on-white logo-on-green gradient; do
  commands=("${cli} -q ${work}/${picture}.png -o ${work}/new.ico")
  [ -n "${ORVALEN_CLI_BASE:-}" ] &&
    commands+=("$(realpath "${ORVALEN_CLI_BASE}") -q ${work}/${picture}.png -o ${work}/base.ico")
  echo "== ${picture}"
  hyperfine -N -w 1 -r "${runs}" "${commands[@]}" 2>&1 | grep -E 'Benchmark|Time|faster|±'
done
