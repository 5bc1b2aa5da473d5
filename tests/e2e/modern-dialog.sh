#!/usr/bin/env bash
# Opens the modern icon dialog with the keyboard alone, at 96, 144 and 192 DPI (LogPixels in
# a Wine prefix of each), each on a virtual display of its own scaled as the DPI is
# (1024x768, 1536x1152 and 2048x1536), and leaves a screenshot of each for a person to look
# at (the preview's images with their sizes under them, the colour boxes, the zoom):
#   BUILD/screenshots/modern-96dpi.png, modern-144dpi.png, modern-192dpi.png
# Insert, a PNG with alpha typed into the file dialog, Ctrl+A, Ctrl+W. At 96 DPI, Home
# chooses the Windows preset and Enter converts: logo.ico must hold the eight sizes, read
# as such by icotool, ImageMagick and the strict checker, and be byte for byte what
# orvalen-cli --preset windows writes. At 144 and 192 DPI Alt+T and End choose a colour for
# the transparency, so that its boxes show, and Escape ends the dialog. Escape then ends
# the program.
#   tests/e2e/modern-dialog.sh [BUILD]     BUILD: the Windows build folder (build/win)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_arg="${1:-${root}/build/win}"
[ "${build_arg}" = "--at" ] && build_arg="${3:-${root}/build/win}"
build="$(cd "${build_arg}" && pwd)"
shots="${build}/screenshots"
work="${build}/e2e-modern"
mkdir -p "${shots}"
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${1:-}" != "--at" ]; then
  rm -rf "${work}"
  mkdir -p "${work}"
fi
# A 300 x 200 logo with alpha: a blue disc and an orange square on nothing.
convert -size 300x200 xc:none -fill '#2060d0' -draw 'circle 150,100 150,10' \
  -fill '#e07020' -draw 'rectangle 20,20 80,80' "PNG32:${work}/logo.png"
folder="Z:${work//\//\\}"

# shellcheck source=tests/e2e/x-windows.sh
source "${root}/tests/e2e/x-windows.sh"

# One run at one DPI, on the display the caller gives.
run_at() {
dpi="$1"
export ORVALEN_WINEPREFIX="${build}/wineprefix-dpi${dpi}"
"${root}/scripts/wine/wine-prefix.sh" "${ORVALEN_WINEPREFIX}"
"${root}/scripts/wine/wine-fonts.sh" "${ORVALEN_WINEPREFIX}"
hex="$(printf '0x%x' "${dpi}")"
for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
  "${root}/scripts/wine/wine-run.sh" reg add "${key}" /v LogPixels /t REG_DWORD /d "${hex}" /f \
    >/dev/null 2>&1
done
WINEPREFIX="${ORVALEN_WINEPREFIX}" wineserver -w

cd "${build}/bin"
"${root}/scripts/wine/wine-run.sh" orvalen.exe >/dev/null 2>&1 &
program=$!
wait_for_window 'Orvalen 3.0---Tarnwick汉化版' >/dev/null
keys Insert
files="$(wait_for_window '添加图像')"
xdotool type --delay 30 "${folder}\\logo.png"
keys Return
wait_until_gone "${files}" "the file dialog"
keys ctrl+a ctrl+w
dialog="$(wait_for_window '转换为现代图标')"
if [ "${dpi}" != 96 ]; then
  keys alt+t End alt+r
  xdotool type --delay 30 255
  keys alt+g
  xdotool type --delay 30 255
fi
sleep 4  # the preview is made off the window's thread
import -window root "${shots}/modern-${dpi}dpi.png"
echo "  ${shots}/modern-${dpi}dpi.png"
if [ "${dpi}" = 96 ]; then
  rm -f "${work}/logo.ico"
  keys Home Return
else
  keys Escape
fi
wait_until_gone "${dialog}" "the modern dialog"
keys Escape
for _ in $(seq 1 100); do kill -0 "${program}" 2>/dev/null || break; sleep 0.2; done
kill -0 "${program}" 2>/dev/null && fail "orvalen.exe did not end on Escape"
if [ "${dpi}" = 96 ]; then
  check_icon
fi
WINEPREFIX="${ORVALEN_WINEPREFIX}" wineserver -k >/dev/null 2>&1 || true
}

# The icon the keys made: eight images to every reader, and what the command line makes.
check_icon() {
  local icon="${work}/logo.ico" sizes
  [ -f "${icon}" ] || fail "no logo.ico was written"
  sizes="$(icotool -l "${icon}" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')"
  [ "${sizes}" = "16 20 24 32 40 48 64 256 " ] || fail "icotool lists the sizes ${sizes}"
  [ "$(identify "${icon}" | wc -l)" = 8 ] || fail "ImageMagick does not read eight images"
  local checker="${root}/../shared/tools/check_ico.py" judged="check_ico.py"
  if [ -f "${checker}" ]; then
    python3 "${checker}" "${icon}" >/dev/null || fail "the strict checker rejects logo.ico"
  else
    judged="not check_ico.py (no ../shared/tools beside this checkout)"
    echo "  ../shared/tools/check_ico.py is not here: logo.ico is not given to the strict checker"
  fi
  local cli="${work}/cli"
  rm -rf "${cli}"
  mkdir -p "${cli}"
  cp "${work}/logo.png" "${cli}/"
  (cd "${cli}" && "${root}/scripts/wine/wine-run.sh" "${build}/bin/orvalen-cli.exe" -q \
    --preset windows logo.png >/dev/null 2>&1) || fail "orvalen-cli.exe failed"
  cmp -s "${icon}" "${cli}/logo.ico" || fail "logo.ico differs from orvalen-cli --preset windows"
  echo "  logo.ico: eight sizes, read by icotool, ImageMagick and ${judged}; as orvalen-cli makes it"
}

if [ "${1:-}" = "--at" ]; then
  run_at "$2"
  exit 0
fi
for pair in 96:1024x768 144:1536x1152 192:2048x1536; do
  xvfb-run -a -s "-screen 0 ${pair#*:}x24" "${BASH_SOURCE[0]}" --at "${pair%%:*}" "${build}"
done
echo "ok: the modern dialog opened at 96, 144 and 192 DPI and converted by keys alone; look at the screenshots above"
