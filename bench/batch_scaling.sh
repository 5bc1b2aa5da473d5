#!/usr/bin/env bash
# Times orvalen-cli converting a batch of 300 and a batch of 1,200 small bitmaps (16 x 16,
# 24 bits, one icon each, all in one folder), side by side in one run, to show how a batch's
# time grows with its size: each icon is checked against the icons written before it and
# brought to the disk, and that must cost the same for the 1,200th icon as for the first.
# Wall time: the median of RUNS runs, each into a folder without icons.
#
#   bench/batch_scaling.sh                              # builds orvalen-cli in build/compare
#   ORVALEN_CLI=path/to/orvalen-cli bench/batch_scaling.sh
#   RUNS=5 SIZES="300 1200 2400" bench/batch_scaling.sh
#
# Exits 1 when the largest batch takes more than 5 times as long per 4 times the pictures,
# that is more than (largest / smallest) * 5 / 4 times the smallest batch's time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${RUNS:-3}"
read -r -a sizes <<<"${SIZES:-300 1200}"
command -v python3 >/dev/null || { echo "batch_scaling.sh: python3 is missing"; exit 2; }

# shellcheck source=bench/orvalen_cli.sh
source "${root}/bench/orvalen_cli.sh"

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

# make_batch COUNT FOLDER: COUNT bitmaps p0.bmp ... in FOLDER, each with pixels of its own.
make_batch() {
  python3 - "$1" "$2" <<'PY'
import os, struct, sys
count, folder = int(sys.argv[1]), sys.argv[2]
os.makedirs(folder, exist_ok=True)
side = 16
rows = side * 3 * side
head = struct.pack("<2sIHHI", b"BM", 54 + rows, 0, 0, 54) + struct.pack(
    "<IiiHHIIiiII", 40, side, side, 1, 24, 0, rows, 2835, 2835, 0, 0)
for i in range(count):
    pixels = bytes((x * 16 + i) & 0xFF for x in range(rows))
    with open(os.path.join(folder, f"p{i}.bmp"), "wb") as out:
        out.write(head + pixels)
PY
}

# median_seconds FOLDER: the median wall time of converting every bitmap of FOLDER.
median_seconds() {
  local folder="$1" i start end
  local -a times=()
  for ((i = 0; i < runs; i++)); do
    rm -f "${folder}"/*.ico
    start="$(date +%s.%N)"
    (cd "${folder}" && "${cli}" -q ./*.bmp)
    end="$(date +%s.%N)"
    times+=("$(python3 -c 'import sys; print(float(sys.argv[2]) - float(sys.argv[1]))' "${start}" "${end}")")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

echo "orvalen-cli: ${cli}"
echo "load before: $(cut -d ' ' -f 1-3 /proc/loadavg)"
declare -A seconds
for size in "${sizes[@]}"; do
  make_batch "${size}" "${work}/b${size}"
done
for size in "${sizes[@]}"; do
  seconds[${size}]="$(median_seconds "${work}/b${size}")"
  printf '%6d pictures: %8.3f s\n' "${size}" "${seconds[${size}]}"
done
echo "load after:  $(cut -d ' ' -f 1-3 /proc/loadavg)"

smallest="${sizes[0]}"
largest="${sizes[${#sizes[@]} - 1]}"
python3 - "${smallest}" "${seconds[${smallest}]}" "${largest}" "${seconds[${largest}]}" <<'PY'
import sys
small, small_s, large, large_s = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
ratio = large_s / small_s
limit = (large / small) * 5 / 4
print(f"{large} pictures take {ratio:.2f} x the time of {small} (at most {limit:.2f})")
sys.exit(0 if ratio <= limit else 1)
PY
