#!/usr/bin/env bash
# The .deb, looked at as a Debian user and Debian's tools would: the files it holds, what
# it depends on, the program extracted into a scratch root (it converts a bitmap and says
# its version), its manual page (renders without a warning and names every option that
# --help names), its copyright file (the licence) and lintian (no error; warnings shown).
# And `cmake --install` of the native build BUILD (build/native) installs the same files.
#   tests/package/debian.sh DIST [BUILD]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dist="$(cd "$1" && pwd)"
build="$(cd "${2:-${root}/build/native}" && pwd)"
# shellcheck source=tests/package/common.sh
source "${root}/tests/package/common.sh"
version="$(sed -n 's/^project(Orvalen VERSION \([0-9.]*\) .*/\1/p' "${root}/CMakeLists.txt")"
deb="${dist}/orvalen-cli_${version}_$(dpkg --print-architecture).deb"
[ -f "${deb}" ] || fail "no ${deb}"
work="${root}/build/package-test/debian"
rm -rf "${work}"
mkdir -p "${work}"

echo "== ${deb##*/}"
files="$(dpkg-deb -c "${deb}" | awk '$1 !~ /^d/ { print $6 }' | sort)"
expected="$(printf '%s\n' ./usr/bin/orvalen-cli ./usr/share/doc/orvalen-cli/changelog.gz \
  ./usr/share/doc/orvalen-cli/copyright ./usr/share/man/man1/orvalen-cli.1.gz)"
[ "${files}" = "${expected}" ] || fail "the package holds ${files//$'\n'/ }"
ok "it holds ${files//$'\n'/ }"

depends="$(dpkg-deb -f "${deb}" Depends)"
for library in libc6 libjpeg62-turbo libgif7; do
  [[ "${depends}" == *"${library}"* ]] || fail "Depends '${depends}' lacks ${library}, which the program links to"
done
ok "Depends: ${depends}"

scratch="${work}/root"
dpkg-deb -x "${deb}" "${scratch}"
cli="${scratch}/usr/bin/orvalen-cli"
[ "$("${cli}" -V)" = "orvalen-cli ${version}" ] || fail "-V says '$("${cli}" -V)'"
make_bitmap "${work}/标志.bmp" 40 30
"${cli}" -s 32 -d 24 --no-transparent "${work}/标志.bmp" >/dev/null || fail "it did not convert"
expect_icon "${work}/标志.ico" 32 24
ok "the extracted program says its version and converts a bitmap (icotool reads the icon)"

manual="${scratch}/usr/share/man/man1/orvalen-cli.1.gz"
warnings="$(MANWIDTH=80 man -l --warnings "${manual}" 2>&1 >/dev/null)"
[ -z "${warnings}" ] || fail "the manual page renders with warnings: ${warnings}"
page="$(MANWIDTH=80 man -l "${manual}" 2>/dev/null)"
headings="$(grep -E '^ {7}-' <<<"${page}")"   # the options' tags, as OPTIONS lists them
for option in $("${cli}" --help | grep -oE '(^|[ ,|])--?[a-zA-Z][a-z-]*' | tr -d ' ,|' | sort -u); do
  grep -qE "(^| )${option}(,| |$)" <<<"${headings}" || fail "the manual page does not explain ${option}"
done
for status in 0 1 2; do
  grep -qE "^ +${status} +[A-Z]" <<<"${page}" || fail "the manual page does not give exit status ${status}"
done
ok "the manual page renders without a warning and covers every option and exit status"

grep -q 'Permission is hereby granted' "${scratch}/usr/share/doc/orvalen-cli/copyright" \
  || fail "the copyright file lacks the licence"
ok "the copyright file carries the licence"

prefix="${work}/prefix"
cmake --install "${build}" --prefix "${prefix}" --strip >/dev/null
diff -r "${scratch}/usr" "${prefix}" >&2 || fail "cmake --install and the package differ"
ok "cmake --install puts the same files under a prefix"

report="$(lintian "${deb}" 2>&1 | grep -v 'running with root privileges' || true)"
[ -n "${report}" ] && echo "${report}"
if grep -q '^E:' <<<"${report}"; then fail "lintian finds errors"; fi
ok "lintian finds no error"
