#!/usr/bin/env bash
# Checks the packages that scripts/package.sh made in DIST (build/dist):
#  - SHA256SUMS matches them;
#  - a second run of scripts/package.sh makes the zip, the installer and the .deb again,
#    byte for byte;
#  - the .deb as a Debian user would take it (tests/package/debian.sh);
#  - the installer and the zip under Wine as a Windows user would (tests/package/windows.sh,
#    which leaves screenshots in DIST/screenshots).
#   tests/package/check-packages.sh [DIST]
# Needs its own X display: xvfb-run -a -s "-screen 0 1024x768x24" tests/package/check-packages.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dist="$(cd "${1:-${root}/build/dist}" && pwd)"
# shellcheck source=tests/package/common.sh
source "${root}/tests/package/common.sh"

echo "== SHA256SUMS"
(cd "${dist}" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
ok "SHA256SUMS matches $(wc -l <"${dist}/SHA256SUMS") packages"

echo "== the packages made a second time"
again="${root}/build/package-test/dist-again"
rm -rf "${again}"
"${root}/scripts/package.sh" "${again}" >/dev/null
while read -r _ name; do
  cmp -s "${dist}/${name}" "${again}/${name}" || fail "${name} differs from one run to the next"
done <"${dist}/SHA256SUMS"
ok "the same bytes again: $(awk '{ printf "%s ", $2 }' "${dist}/SHA256SUMS")"

"${root}/tests/package/debian.sh" "${dist}"
"${root}/tests/package/windows.sh" "${dist}"
echo "== the packages passed"
