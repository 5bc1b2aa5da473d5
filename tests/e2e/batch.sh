#!/usr/bin/env bash
# Converts two bitmaps with the real orvalen.exe under Wine as a new user would, with keys
# alone: Insert, the file dialog with the folder and the two names typed, Ctrl+A, Enter,
# then the options dialog twice: once moved to 24 bits, once with a transparent colour
# typed in. Both icons must exist and icotool must read them. Saves screenshots:
#   BUILD/screenshots/e2e-1-file-dialog.png    the file dialog with the names typed
#   BUILD/screenshots/e2e-2-options-24bit.png  the first options dialog, 24 bits chosen
#   BUILD/screenshots/e2e-3-options-color.png  the second, with the colour 255, 0, 255
#   BUILD/screenshots/e2e-4-after-batch.png    the main window after the batch
#   tests/e2e/batch.sh [BUILD]     BUILD: the Windows build folder (build/win)
# Needs its own X display: xvfb-run -a -s "-screen 0 1024x768x24" tests/e2e/batch.sh BUILD
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-${root}/build/win}" && pwd)"
shots="${build}/screenshots"
work="${build}/e2e-batch"
mkdir -p "${shots}"
rm -rf "${work}"
mkdir -p "${work}"
rm -f "${shots}"/e2e-*.png

# A prefix of its own, and no Wine desktop: each window is an X window with its title, so
# the script can wait for it by name.
export ORVALEN_WINEPREFIX="${build}/wineprefix-e2e"
"${root}/scripts/wine/wine-prefix.sh" "${ORVALEN_WINEPREFIX}"
"${root}/scripts/wine/wine-fonts.sh" "${ORVALEN_WINEPREFIX}"
stop_wine() { WINEPREFIX="${ORVALEN_WINEPREFIX}" wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Two bitmaps with the 40-byte header: a magenta field with a blue square, a white pixel
# at the top left. 16x16 proposes a 16-pixel icon, 32x32 a 32-pixel one.
for pair in small:16 large:32; do
  name="${pair%%:*}" size="${pair##*:}"
  convert -size "${size}x${size}" xc:magenta -fill blue -draw "rectangle 4,4 11,11" \
    -fill white -draw "point 0,0" -type TrueColor "BMP3:${work}/${name}.bmp"
done
folder="Z:${work//\//\\}"

# shellcheck source=tests/e2e/x-windows.sh
source "${root}/tests/e2e/x-windows.sh"
shot() { sleep 0.5; import -window root "${shots}/$1.png"; echo "  ${shots}/$1.png"; }

cd "${build}/bin"
"${root}/scripts/wine/wine-run.sh" orvalen.exe >/dev/null 2>&1 &
program=$!

wait_for_window 'Orvalen 3.0---Tarnwick汉化版' >/dev/null
echo "main window up"
keys Insert
files="$(wait_for_window '添加图像')"
xdotool type --delay 30 "${folder}"
keys Return
sleep 1   # the dialog lists the folder
xdotool type --delay 30 '"small.bmp" "large.bmp"'
shot e2e-1-file-dialog
keys Return
wait_until_gone "${files}" "the file dialog"

keys ctrl+a Return
first="$(wait_for_window '图标转换')"
echo "first options dialog up"
# From the red box (the first tab stop) three tabs backwards, past the colour chooser and
# Cancel, reach the depth trackbar; End takes it to its last position, 24 bits. Enter
# presses the default button, Convert.
keys shift+Tab shift+Tab shift+Tab End
shot e2e-2-options-24bit
keys Return
wait_until_gone "${first}" "the first options dialog"

second="$(wait_for_window '图标转换' "${first}")"
echo "second options dialog up"
# Red, green and blue typed over the selected numbers; then backwards from the blue box,
# past green, red, the colour chooser, Cancel and the trackbar, to the automatic mask,
# which Space clears, so that the typed colour is the transparent one.
xdotool type --delay 50 '255'
keys Tab
xdotool type --delay 50 '0'
keys Tab
xdotool type --delay 50 '255'
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
shot e2e-3-options-color
keys Return
wait_until_gone "${second}" "the second options dialog"
shot e2e-4-after-batch

for name in small large; do
  [ -f "${work}/${name}.ico" ] || fail "${name}.ico was not written"
done
small="$(icotool -l "${work}/small.ico")" || fail "icotool cannot read small.ico"
large="$(icotool -l "${work}/large.ico")" || fail "icotool cannot read large.ico"
echo "  small.ico: ${small}"
echo "  large.ico: ${large}"
grep -q -- '--width=16 --height=16 --bit-depth=24' <<<"${small}" || fail "small.ico is not 16x16 at 24 bits"
grep -q -- '--width=32 --height=32 --bit-depth=24' <<<"${large}" || fail "large.ico is not 32x32 at 24 bits"
# The icon converted with the typed colour has its magenta field transparent; the other
# only its white top-left pixel. ImageMagick counts the transparent pixels.
transparent() { convert "$1" -alpha extract -threshold 50% -format '%[fx:int((1-mean)*w*h+0.5)]' info:; }
clear_small="$(transparent "${work}/small.ico")" clear_large="$(transparent "${work}/large.ico")"
echo "  transparent pixels: small.ico ${clear_small}, large.ico ${clear_large}"
# The rows came in reverse of the dialog's order: large.bmp was first, at 24 bits with the
# automatic mask; small.bmp second, with 255, 0, 255 (its 16x16 less the 8x8 square and
# the white pixel).
[ "${clear_large}" = 1 ] || fail "large.ico should have one transparent pixel, has ${clear_large}"
[ "${clear_small}" = 191 ] || fail "small.ico should have 191 transparent pixels, has ${clear_small}"

kill -0 "${program}" 2>/dev/null || fail "orvalen.exe ended during the batch"
keys Escape
for _ in $(seq 1 100); do kill -0 "${program}" 2>/dev/null || break; sleep 0.2; done
kill -0 "${program}" 2>/dev/null && fail "orvalen.exe did not end on Escape"
echo "ok: two icons written and read by icotool; look at the screenshots above"
