#!/usr/bin/env bash
# Checks the layers of ARCHITECTURE.md in the sources themselves. Every include names the
# folder of what it includes ("format/packed_dib.h"), and all targets share one include
# root, so the compiler alone would let any file include any other. This script fails when
#  - a file includes a header of a folder that its own folder may not use (a layer above
#    its own, or win/app from win/framework);
#  - a file of a portable folder includes anything but the C++ standard library and our
#    own headers: no windows.h, no POSIX header, no other platform header;
#  - a source file lies in a folder that is not a layer, or includes one.
#   scripts/check-layers.sh [ROOT]      ROOT: the checkout to check (this one)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "${root}"

# Each folder and the folders whose headers its files may include, its own first.
portable_stack=(base raster format convert dialog_model cli)
declare -A may_use=(
  [base]="base"
  [raster]="raster base"
  [format]="format raster base"
  [convert]="convert format raster base"
  [dialog_model]="dialog_model convert format raster base"
  [cli]="cli dialog_model convert format raster base"
  [posix]="posix base"
  [codecs]="codecs format raster base"
  [win/codecs]="win/codecs format raster base"
  [win/platform]="win/platform base"
  [win/framework]="win/framework"
  [win/cli]="win/cli win/framework cli dialog_model convert format raster base"
  [win/app]="win/app win/framework dialog_model convert format raster base"
  [tests/support]="tests/support convert format raster base"
  [tests/unit]="tests/unit tests/support cli dialog_model convert format codecs raster base"
  [tests/win]="tests/win tests/support win/app win/framework win/codecs dialog_model convert format raster base"
  [fuzz]="fuzz tests/support cli dialog_model convert format codecs raster base"
  [bench]="bench tests/support convert format raster base"
)
# Folders built for every platform: the standard library is all they may include besides
# our own headers, and the portable libraries each names here.
portable=" ${portable_stack[*]} tests/support "
declare -A outside_headers=(
  [format]="zlib.h"         # PNG: zlib inflates, deflates and checks the sums
  [tests/support]="zlib.h jpeglib.h gif_lib.h"  # PNG test files written byte by byte; JPEG
                                                 # and GIF test files (codec_test_files.h)
)

# Sets `folder` to the folder a path belongs to: win/ and tests/ hold one layer per
# subfolder. (No subshell: it runs for every include.)
folder_of() {
  local rest
  case "$1" in
    win/*/* | tests/*/*) rest="${1#*/}"; folder="${1%%/*}/${rest%%/*}" ;;
    */*) folder="${1%%/*}" ;;
    *) folder="." ;;
  esac
}

# The sources to check: every file of the checkout that git does not ignore, so that a
# file not yet committed is checked too.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' '*.rc' |
                       sort -u | while read -r f; do [ -e "${f}" ] && echo "${f}"; done)
else
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
                       \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) -type f -print | sed 's|^\./||')
fi

problems=0
complain() { echo "$1" >&2; problems=$((problems + 1)); }

for file in "${files[@]}"; do
  folder_of "${file}"
  if [ -z "${may_use[${folder}]+set}" ]; then
    complain "${file}: lies in ${folder}/, which is not a layer (add it to ARCHITECTURE.md and this script)"
  fi
done

# Every include of every file, as FILE<TAB>LINE<TAB>DELIMITER<TAB>NAME (DELIMITER " or <).
while IFS=$'\t' read -r file line delimiter name; do
  folder_of "${file}"
  own="${folder}"
  [ -n "${may_use[${own}]+set}" ] || continue   # reported above
  if [ "${delimiter}" = '<' ]; then
    # Standard C++ headers have neither an extension nor a folder.
    if [[ "${portable}" == *" ${own} "* && "${name}" == *[./]* &&
          " ${outside_headers[${own}]:-} " != *" ${name} "* ]]; then
      complain "${file}:${line}: includes <${name}>, a platform or outside header, in portable ${own}/"
    fi
    continue
  fi
  [[ "${name}" == */* ]] || continue   # a header beside the file, in its own folder
  folder_of "${name}"
  if [ -z "${may_use[${folder}]+set}" ]; then
    complain "${file}:${line}: includes \"${name}\" from ${folder}/, which is not a layer"
  elif [[ " ${may_use[${own}]} " != *" ${folder} "* ]]; then
    complain "${file}:${line}: includes \"${name}\"; ${own}/ may use only ${may_use[${own}]}"
  fi
done < <(awk '/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
                text = $0; sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
                name = substr(text, 2); sub(/[>"].*/, "", name)
                print FILENAME "\t" FNR "\t" substr(text, 1, 1) "\t" name }' "${files[@]}")

if [ "${problems}" -gt 0 ]; then
  echo "check-layers: ${problems} problem(s) with the layers (ARCHITECTURE.md)" >&2
  exit 1
fi
echo "ok: ${#files[@]} files, every include stays in its layer or looks down"
