#!/usr/bin/env bash
# Makes the Wine prefix given as $1 once; later calls return at once. Safe to call from
# tests that run in parallel: the first caller builds it under a lock.
set -euo pipefail
prefix="$1"
[ -f "${prefix}/.orvalen-ready" ] && exit 0
mkdir -p "$(dirname "${prefix}")"
exec 9>"${prefix}.lock"
flock 9
[ -f "${prefix}/.orvalen-ready" ] && exit 0
export WINEPREFIX="${prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
wineserver -w || true
touch "${prefix}/.orvalen-ready"
