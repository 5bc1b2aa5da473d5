#!/usr/bin/env bash
# Keeps one Wine server, with the services it starts, for a whole test run in the prefix
# PREFIX, so that each test program starts at once instead of booting Wine anew. Should
# "stop" never come, the server ends a minute after the display it draws on has gone.
#
# The test windows live on a Wine desktop of their own (1024x768) rather than as windows of
# the X display: without a window manager, Wine waits two seconds for one each time a
# top-level window goes away.
#   scripts/wine/wine-server.sh start|stop PREFIX
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
action="$1" prefix="$2"
export WINEPREFIX="${prefix}" WINEDEBUG=-all

# The server, Wine's services and the desktop, left running.
start_session() {
  wineserver -w </dev/null >/dev/null 2>&1 || true   # a server of the test listing may still run
  wineserver -p60 </dev/null >/dev/null 2>&1
  # This first program also starts Wine's services, which keep its standard handles:
  # they must not be the test runner's pipe, or the runner would wait for them.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
    </dev/null >/dev/null 2>&1
  # The desktop itself stays up between the test programs, until "stop".
  setsid wine explorer /desktop=Default,1024x768 </dev/null >/dev/null 2>&1 &
}

case "${action}" in
  start)
    "${here}/wine-prefix.sh" "${prefix}"
    if [ ! -f "${prefix}/.orvalen-warm" ]; then
      # In the first session of the desktop in a new prefix every program took 9 to 25 s to
      # start (1 s in later sessions), which tripled the Windows tests on a clean checkout.
      # One short session first, ended at once, leaves the prefix as later sessions find it.
      start_session
      sleep 1
      wineserver -k </dev/null >/dev/null 2>&1 || true
      touch "${prefix}/.orvalen-warm"
    fi
    start_session
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
