#!/usr/bin/env bash
# Runs a Windows program under Wine with the environment our tests expect: a private
# prefix (ORVALEN_WINEPREFIX, made on first use), no debug noise, no Mono or Gecko
# prompts, the Chinese locale. GUI programs need a display, which the caller provides
# (xvfb-run around the test run, or the DISPLAY of a running X server).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="${ORVALEN_WINEPREFIX:-${HOME}/.orvalen-wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
"${here}/wine-prefix.sh" "${WINEPREFIX}"
exec wine "$@"
