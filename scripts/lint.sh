#!/usr/bin/env bash
# Lints the checkout: shellcheck on every shell script, and clang-format (.clang-format) on
# every C++ file, which must already be formatted. Lists each finding and fails on any.
#   scripts/lint.sh               # both checks
#   scripts/lint.sh --no-format   # shellcheck only
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"

check_format=1
case "${1:-}" in
  "") ;;
  --no-format) check_format=0 ;;
  *) echo "usage: $0 [--no-format]" >&2; exit 2 ;;
esac

# Tracked files and new ones not ignored, so that a script not yet committed is linted too.
# (sort -u: during a merge git lists a conflicted file once per side.)
mapfile -t files < <(git ls-files --cached --others --exclude-standard | sort -u |
                     while read -r f; do [ -f "${f}" ] && echo "${f}"; done)

# Shell scripts: by extension, or by a shell in their first line (.ci/run).
scripts=()
cxx=()
for f in "${files[@]}"; do
  case "${f}" in
    *.sh) scripts+=("${f}") ;;
    *.cpp | *.h) cxx+=("${f}") ;;
    *) head -n 1 "${f}" | grep -qE '^#!.*\b(ba)?sh\b' && scripts+=("${f}") ;;
  esac
done

status=0
if shellcheck --external-sources "${scripts[@]}"; then
  echo "ok: shellcheck finds nothing in ${#scripts[@]} scripts"
else
  status=1
fi

if [ "${check_format}" -eq 1 ]; then
  if clang-format --dry-run --Werror "${cxx[@]}"; then
    echo "ok: ${#cxx[@]} C++ files are formatted"
  else
    echo "lint: C++ files above are not formatted; clang-format -i FILE formats one" >&2
    status=1
  fi
fi
exit "${status}"
