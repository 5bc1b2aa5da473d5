#!/usr/bin/env bash
# Starts Orvalen: installs what is missing (Debian 12), builds the Windows program and runs
# orvalen.exe under Wine on this X display, from the folder that holds its help document
# readme.rtf. The program draws on a Wine desktop window of its own, so it has a title bar
# and a system menu with or without a window manager.
#   scripts/run.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"

no_display() {
  cat >&2 <<MESSAGE
run.sh: $1
Orvalen is a Windows program and needs an X display to show its window on.
  On a desktop: run this from a terminal of your graphical session.
  Without one: start a virtual display and point DISPLAY at it, for example
      Xvfb :5 -screen 0 1024x768x24 &
      DISPLAY=:5 scripts/run.sh
  and look at it with a screenshot: DISPLAY=:5 import -window root shot.png
MESSAGE
  exit 1
}

[ -n "${DISPLAY:-}" ] || no_display "no X display (DISPLAY is not set)."

scripts/install-deps.sh
geometry="$(xdotool getdisplaygeometry 2>/dev/null)" \
  || no_display "the X display ${DISPLAY} does not answer."

build=build/win
cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="${root}/cmake/mingw-w64.cmake" >/dev/null
cmake --build "${build}" -j2 --target orvalen_exe

# A prefix of its own, so that a test run in the same build folder leaves it alone.
export ORVALEN_WINEPREFIX="${root}/${build}/wineprefix-run"
scripts/wine/wine-prefix.sh "${ORVALEN_WINEPREFIX}"
scripts/wine/wine-fonts.sh "${ORVALEN_WINEPREFIX}"

# The desktop: 1024x768, or the whole display when that is smaller.
read -r width height <<<"${geometry}"
size="$(( width < 1024 ? width : 1024 ))x$(( height < 768 ? height : 768 ))"

cd "${build}/bin"   # orvalen.exe and readme.rtf
echo "Starting orvalen.exe on ${DISPLAY} (Escape ends it)"
exec "${root}/scripts/wine/wine-run.sh" explorer "/desktop=orvalen,${size}" orvalen.exe
