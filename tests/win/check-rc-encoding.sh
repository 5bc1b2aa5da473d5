#!/usr/bin/env bash
# Checks that the resource script is stored in GBK and read as such: compiled as it is,
# and as a UTF-8 copy declared code page 65001, it must give byte-identical resources. A
# text saved in another encoding, or a lost code_page pragma, makes them differ.
#   check-rc-encoding.sh WINDRES RC_DIR WORK_DIR GENERATED_DIR
# RC_DIR is the folder of orvalen.rc; GENERATED_DIR holds the headers CMake writes, such as
# orvalen_version.h.
set -euo pipefail
windres="$1" app="$2" work="$3" generated="$4"
mkdir -p "${work}"

grep -q '^#pragma code_page(936)' "${app}/orvalen.rc" || { echo "FAIL: no code_page(936)" >&2; exit 1; }
iconv -f GBK -t UTF-8 "${app}/orvalen.rc" \
  | sed 's/^#pragma code_page(936)/#pragma code_page(65001)/' > "${work}/orvalen-utf8.rc"

"${windres}" -I "${app}" -I "${generated}" -O res -i "${app}/orvalen.rc" -o "${work}/gbk.res"
"${windres}" -I "${app}" -I "${generated}" -O res -i "${work}/orvalen-utf8.rc" -o "${work}/utf8.res"
if ! cmp -s "${work}/gbk.res" "${work}/utf8.res"; then
  echo "FAIL: the GBK script and its UTF-8 copy compile to different resources" >&2
  exit 1
fi
echo "ok: GBK and UTF-8 compile to the same resources"
