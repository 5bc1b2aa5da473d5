#!/usr/bin/env bash
# Measures orvalen-cli as a whole process against ImageMagick and against a plain read of
# the same file, side by side in one run, on two 4096 x 4096 24-bit bitmaps (48 MiB) that
# it makes: pseudo-random colours (converted at 24 bits) and 254 colours (at 8 bits, where
# the colour census scans every pixel). Then the modern road: `--preset windows` (eight
# sizes, Lanczos, a PNG image at 256) from the pseudo-random bitmap and from the same
# picture as a PNG, against ImageMagick's and Pillow's own multi-size icons.
# Wall time: hyperfine's median of several runs.
# Peak memory: the median of the maximum resident set sizes that /usr/bin/time reports.
#
#   bench/compare.sh               # builds orvalen-cli in build/compare, 7 runs each
#   bench/compare.sh modern        # only the --preset windows cases (classic: only the others)
#   RUNS=15 bench/compare.sh
#   ORVALEN_CLI=path/to/orvalen-cli bench/compare.sh
#
# Exits 1 when a ratio misses its target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${RUNS:-7}"
cases="${1:-all}"
case "${cases}" in all | classic | modern) ;; *) echo "compare.sh: all, classic or modern, not '${cases}'"; exit 2 ;; esac
for tool in hyperfine convert /usr/bin/time python3; do
  command -v "${tool}" >/dev/null || { echo "compare.sh: ${tool} is missing (scripts/install-deps.sh)"; exit 2; }
done

# Pillow is a peer and makes the PNG; the first python3 on PATH may be another
# interpreter than the system's, where Debian's python3-pil installs.
pillow_python=""
for python in python3 /usr/bin/python3; do
  if "${python}" -c 'import PIL' 2>/dev/null; then pillow_python="${python}"; break; fi
done
[ -n "${pillow_python}" ] || { echo "compare.sh: no python3 with Pillow (scripts/install-deps.sh)"; exit 2; }

# shellcheck source=bench/orvalen_cli.sh
source "${root}/bench/orvalen_cli.sh"

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
cd "${work}"
echo "Making the bitmaps in ${work} ..."
python3 "${root}/bench/make_bitmap.py" noise big.bmp
[ "${cases}" = modern ] || python3 "${root}/bench/make_bitmap.py" 254 big254.bmp
[ "${cases}" = classic ] ||
  "${pillow_python}" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' big.bmp big.png

# median_time JSON INDEX: the median wall time of command INDEX, in seconds.
median_time() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' "$1" "$2"
}

# peak_kib COMMAND: the median over the runs of the command's peak resident set, in KiB.
peak_kib() {
  local i
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%M' -o "${work}/rss" bash -c "$1" >/dev/null 2>&1
    cat "${work}/rss"
  done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

misses=0
# check NAME VALUE LIMIT: prints one ratio against its target.
check() {
  local verdict
  verdict="$(python3 -c 'import sys; print("met" if float(sys.argv[1]) <= float(sys.argv[2]) else "MISSED")' "$2" "$3")"
  printf '  %-44s %6.2f  (target <= %s: %s)\n' "$1" "$2" "$3" "${verdict}"
  [ "${verdict}" = met ] || misses=$((misses + 1))
}

ratio() { python3 -c 'import sys; print(float(sys.argv[1]) / float(sys.argv[2]))' "$1" "$2"; }

# measure NAME COMMAND NAME COMMAND NAME COMMAND: runs the three commands, prints their
# wall times and peak memories, and leaves them in times[] (seconds) and peaks[] (KiB).
times=()
peaks=()
measure() {
  local names=("$1" "$3" "$5") commands=("$2" "$4" "$6") i
  hyperfine --style basic --warmup 1 --runs "${runs}" --export-json "${work}/times.json" \
    -n "$1" "$2" -n "$3" "$4" -n "$5" "$6" >/dev/null 2>&1
  printf '  %-12s %10s %12s   %s\n' "" "wall (ms)" "peak (MiB)" "command"
  for i in 0 1 2; do
    times[i]="$(median_time "${work}/times.json" "${i}")"
    peaks[i]="$(peak_kib "${commands[i]}")"
    printf '  %-12s %10.1f %12.1f   %s\n' "${names[i]}" "$(ratio "${times[i]}" 0.001)" \
      "$(ratio "${peaks[i]}" 1024)" "${commands[i]}"
  done
}

smaller() { python3 -c 'import sys; print(min(map(float, sys.argv[1:])))' "$@"; }

# scenario TITLE BITMAP ORVALEN IMAGEMAGICK TIME_VS_IM_LIMIT TIME_VS_READ_LIMIT
scenario() {
  local title="$1" read="cat $2 > /dev/null" ours="$3" theirs="$4" im_limit="$5" read_limit="$6"
  echo
  echo "== ${title}"
  measure orvalen "${ours}" imagemagick "${theirs}" read "${read}"
  [ -n "${im_limit}" ] && check "wall time, orvalen / imagemagick" "$(ratio "${times[0]}" "${times[1]}")" "${im_limit}"
  check "wall time, orvalen / plain read" "$(ratio "${times[0]}" "${times[2]}")" "${read_limit}"
  check "peak memory, orvalen / imagemagick" "$(ratio "${peaks[0]}" "${peaks[1]}")" 0.3
}

# modern_scenario TITLE PICTURE WALL_LIMIT MEMORY_LIMIT: --preset windows against the
# icons of the same eight sizes that ImageMagick and Pillow make; the limits are ratios to
# the faster peer's wall time and to the smaller of the peers' peak memories.
modern_scenario() {
  local title="$1" picture="$2" wall_limit="$3" memory_limit="$4"
  echo
  echo "== ${title}"
  measure orvalen "'${cli}' --preset windows -q -o out.ico ${picture}" \
    imagemagick "convert ${picture} -define icon:auto-resize=256,64,48,40,32,24,20,16 out.ico" \
    pillow "${pillow_python} -c 'from PIL import Image; Image.open(\"${picture}\").save(\"out.ico\", sizes=[(s, s) for s in (256, 64, 48, 40, 32, 24, 20, 16)])'"
  check "wall time, orvalen / faster peer" \
    "$(ratio "${times[0]}" "$(smaller "${times[1]}" "${times[2]}")")" "${wall_limit}"
  check "peak memory, orvalen / leaner peer" \
    "$(ratio "${peaks[0]}" "$(smaller "${peaks[1]}" "${peaks[2]}")")" "${memory_limit}"
}

echo "orvalen-cli: ${cli}; ${runs} runs of each command; medians"
if [ "${cases}" != modern ]; then
  scenario "24 bits, 4096 x 4096 24-bit bitmap of pseudo-random colours" big.bmp \
    "'${cli}' --size 48 --depth 24 --stretch --transparent none big.bmp" \
    "convert big.bmp -sample '48x48!' out.ico" 0.5 2
  scenario "8 bits, 4096 x 4096 24-bit bitmap of 254 colours" big254.bmp \
    "'${cli}' --size 48 --depth 8 --stretch --transparent none big254.bmp" \
    "convert big254.bmp -sample '48x48!' -colors 256 out.ico" "" 3
fi
if [ "${cases}" != classic ]; then
  modern_scenario "--preset windows, 4096 x 4096 24-bit bitmap of pseudo-random colours" big.bmp 0.2 0.3
  modern_scenario "--preset windows, the same picture as a PNG" big.png 0.5 0.5
fi
echo
if [ "${misses}" -eq 0 ]; then echo "every target met"; else echo "${misses} target(s) missed"; exit 1; fi
