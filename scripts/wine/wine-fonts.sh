#!/usr/bin/env bash
# Gives the Wine prefix PREFIX the fonts that Orvalen's windows are drawn with, once:
#  - Wine's own fonts (Marlett draws the title bar's buttons, Tahoma the captions), which
#    Debian ships in fonts-wine but Wine does not find there by itself;
#  - "宋体" (SimSun), the dialogs' font, replaced by WenQuanYi Micro Hei, so the dialogs'
#    Chinese comes from a font that has it whatever else is installed.
#   scripts/wine/wine-fonts.sh PREFIX
set -euo pipefail
prefix="$1"
[ -f "${prefix}/.orvalen-fonts" ] && exit 0
export WINEPREFIX="${prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

fonts="${prefix}/drive_c/windows/Fonts"
mkdir -p "${fonts}"
for font in /usr/share/wine/fonts/*; do
  [ -e "${font}" ] && ln -sf "${font}" "${fonts}/"
done

# A registry file in UTF-16, so the Chinese name survives whatever the locale is.
reg="${prefix}/orvalen-fonts.reg"
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
  '"宋体"="WenQuanYi Micro Hei"' '"SimSun"="WenQuanYi Micro Hei"' \
  | iconv -f UTF-8 -t UTF-16 > "${reg}"
wine regedit /S "Z:${reg//\//\\}" </dev/null >/dev/null 2>&1
touch "${prefix}/.orvalen-fonts"
