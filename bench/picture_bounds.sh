#!/usr/bin/env bash
# Measures what the pictures that once cost the most take now, as whole processes: wall time
# and peak memory (the maximum resident set size /usr/bin/time reports) of orvalen-cli on
#  - bitmaps as ImageMagick writes them (124-byte header) of 4000 x 3000 and 6000 x 4000, and
#    a 108-byte header with bit fields of 6000 x 4000, each with --preset windows;
#  - a sparse 2 GiB PNG, a PNG of 8.4 million empty IDAT chunks and one of 7.3 million text
#    chunks (bench/make_bound_cases.py);
#  - a 16384 x 16384 PNG with alpha, with `-t auto` and with `-t none`;
#  - under `ulimit -v 1500000`, the broken 2 GiB PNG and the 16384² one before two good
#    pictures: every picture but the broken one gives its icon, and the exit status is 1.
#
#   bench/picture_bounds.sh                 # builds orvalen-cli in build/compare
#   ORVALEN_CLI=path/to/orvalen-cli bench/picture_bounds.sh
# Files are made once in build/bound-cases (about 2.5 GB of disk, most of it sparse).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for tool in convert /usr/bin/time python3; do
  command -v "${tool}" >/dev/null || { echo "picture_bounds.sh: ${tool} is missing (scripts/install-deps.sh)"; exit 2; }
done
# shellcheck source=bench/orvalen_cli.sh
source "${root}/bench/orvalen_cli.sh"
cases="${root}/build/bound-cases"
mkdir -p "${cases}"
python3 "${root}/bench/make_bound_cases.py" "${cases}"
cd "${cases}"
[ -e im-4000.bmp ] || convert -size 4000x3000 gradient:red-blue im-4000.bmp
[ -e im-6000.bmp ] || convert -size 6000x4000 gradient:red-blue im-6000.bmp
[ -e v4-6000.bmp ] || convert -size 6000x4000 gradient:red-blue -alpha set -channel A -evaluate set 80% \
  -define bmp:format=bmp4 v4-6000.bmp
[ -e good-a.bmp ] || convert -size 64x64 gradient:red-blue -type truecolor BMP3:good-a.bmp
[ -e good-b.png ] || convert -size 64x64 gradient:red-blue good-b.png

# measure NAME ARGS...: one line of wall seconds, peak MiB and exit status.
measure() {
  local name="$1"; shift
  rm -f ./*.ico
  local status=0
  /usr/bin/time -f '%e %M' -o time.txt "${cli}" -q "$@" 2>/dev/null || status=$?
  read -r seconds kib < <(tail -n 1 time.txt)
  printf '%-34s %7.2f s %8.1f MiB  exit %d\n' "${name}" "${seconds}" "$(echo "${kib} / 1024" | bc -l)" "${status}"
}

measure "124-byte header 4000x3000" --preset windows im-4000.bmp
measure "124-byte header 6000x4000" --preset windows im-6000.bmp
measure "108-byte bit fields 6000x4000" --preset windows v4-6000.bmp
measure "sparse 2 GiB PNG" --preset windows sparse-2g.png
measure "8.4 M empty IDAT chunks" --preset windows idat-8m.png
measure "7.3 M text chunks" --preset windows text-7m.png
measure "16384² alpha, -t none" -s 256,48 -d 32 -t none alpha-16k.png
measure "16384² alpha, -t auto" -s 256,48 -d 32 -t auto alpha-16k.png

rm -f ./*.ico
status=0
(ulimit -v 1500000; "${cli}" -q --preset windows sparse-2g.png alpha-16k.png good-a.bmp good-b.png 2>/dev/null) ||
  status=$?
echo "ulimit -v 1500000, four pictures, the first broken: exit ${status}; icons written:" ./*.ico
