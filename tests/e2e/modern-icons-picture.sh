#!/usr/bin/env bash
# Runs modern_icons_picture.py with a python3 that has Pillow (the first python3 on PATH
# may be another interpreter than the system's, where Debian's python3-pil installs).
#   tests/e2e/modern-icons-picture.sh ORVALEN_CLI OUT COMMITTED
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for python in python3 /usr/bin/python3; do
  if "${python}" -c 'import PIL' 2>/dev/null; then
    exec "${python}" "${here}/modern_icons_picture.py" "$@"
  fi
done
echo "modern-icons-picture.sh: no python3 with Pillow (scripts/install-deps.sh)" >&2
exit 1
