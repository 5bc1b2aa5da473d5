#!/usr/bin/env bash
# Takes screenshots of the Windows program for a person to look at, driving it with the
# keyboard as a user would, on a Wine desktop of 1024x768 (which draws title bars without
# a window manager). Writes BUILD/screenshots/*.png:
#   1-main.png           the main window
#   2-help-menu.png      its Help menu
#   3-about.png          the About box, opened from the Help menu
#   4-system-menu.png    the system menu with "关于 Orvalen" and "保持窗口置顶"
#   5-about-system.png   the About box, opened from the system menu
#   6-topmost.png        the system menu after "保持窗口置顶": its check mark
#   7-help.png           the help document, opened with F1
# and checks that Escape then ends the program.
#   tests/e2e/screenshots.sh [BUILD]     BUILD: the Windows build folder (build/win)
# Needs a display of at least 1024x768: xvfb-run -a -s "-screen 0 1024x768x24" ...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-${root}/build/win}" && pwd)"
shots="${build}/screenshots"
mkdir -p "${shots}"
rm -f "${shots}"/*.png

# A prefix of its own: the tests' prefix puts every program on their own Wine desktop.
export ORVALEN_WINEPREFIX="${build}/wineprefix-shots"
"${root}/scripts/wine/wine-prefix.sh" "${ORVALEN_WINEPREFIX}"
"${root}/scripts/wine/wine-fonts.sh" "${ORVALEN_WINEPREFIX}"

stop_wine() { WINEPREFIX="${ORVALEN_WINEPREFIX}" wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

cd "${build}/bin"
"${root}/scripts/wine/wine-run.sh" explorer /desktop=orvalen,1024x768 orvalen.exe >/dev/null 2>&1 &
program=$!

# The Wine desktop is an X window named after the desktop; the program draws inside it.
if ! desktop="$(timeout 60 xdotool search --sync --name '^orvalen' | head -n 1)"; then
  echo "FAIL: the Wine desktop did not appear" >&2
  exit 1
fi
xdotool windowfocus "${desktop}" 2>/dev/null || true

shot() {  # shot NAME: waits for the screen to settle, then takes it
  sleep "${2:-1.5}"
  import -window root "${shots}/$1.png"
  echo "  ${shots}/$1.png"
}
keys() { xdotool key --delay 150 "$@"; }
# A click on the empty part of the list (the window sits centred on the desktop), which
# makes the main window the active one again, as a user would before typing.
click_list() { xdotool mousemove 560 450 click 1; sleep 0.5; }
wait_for() {  # wait_for SECONDS COMMAND...: true once COMMAND succeeds
  local tries=$(( $1 * 5 )); shift
  for _ in $(seq 1 "${tries}"); do "$@" && return 0; sleep 0.2; done
  return 1
}

echo "Screenshots:"
shot 1-main 4
keys alt+h
shot 2-help-menu
keys a                 # 关于(&A)
shot 3-about
keys alt+c             # 关闭(&C)
keys alt+space
shot 4-system-menu
keys Up Up Return      # 关于 Orvalen, the second entry from the bottom
shot 5-about-system
keys alt+c
keys alt+space Up Return alt+space   # 保持窗口置顶, then the menu again to see its mark
shot 6-topmost
keys Escape
click_list
keys F1
# The help document opens in Wine's own viewer, a process of its own.
viewer_runs() { pgrep -f 'wordpad\.exe' >/dev/null; }
if ! wait_for 30 viewer_runs; then
  echo "FAIL: F1 did not open the help document" >&2
  exit 1
fi
shot 7-help 4
keys alt+F4            # the help viewer
if ! wait_for 20 eval '! viewer_runs'; then
  echo "FAIL: the help viewer did not close" >&2
  exit 1
fi
kill -0 "${program}" 2>/dev/null || { echo "FAIL: orvalen.exe ended before Escape" >&2; exit 1; }
click_list
keys Escape            # the program itself

program_ended() { ! kill -0 "${program}" 2>/dev/null; }
if ! wait_for 20 program_ended; then
  echo "FAIL: orvalen.exe did not end on Escape" >&2
  exit 1
fi
echo "ok: orvalen.exe ended on Escape; look at the screenshots above"
