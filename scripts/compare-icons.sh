#!/usr/bin/env bash
# Proves that two revisions convert alike: builds orvalen-cli of each (natively, each in a
# git worktree of its own), runs both over the same matrix of cases, and compares every
# icon byte for byte, and every standard output, standard error and exit status. Prints the
# count of identical outputs and each difference; fails when there is one.
#
#   scripts/compare-icons.sh REV            # REV against the working tree as it is
#   scripts/compare-icons.sh REV OTHER      # two revisions
#   JOBS=2 scripts/compare-icons.sh main    # cases run JOBS at a time (default 2)
#
# The bitmaps: every file of the BMP suite (../shared/corpus/bmpsuite: good, questionable,
# bad) and the bitmaps that the unit tests' fixture makes (fuzz/make_seeds of the working
# tree). The cases, for each bitmap:
#   - sizes 16/32/48 x depths 4/8/16/24 x stretched or not x transparency auto/none/a typed
#     colour, each written with --output; and the options as proposed (no option at all);
#   - the options as proposed, the icon written beside the bitmap under its own name;
# and, for each of the option sets above, one multi-image icon of several bitmaps (one of
# them refused when the suite is there), written as multi_resource_icon.ico beside them.
# Work folder: build/compare-icons/ (kept: the outputs of both sides stay there to look at,
# and the list of differences in differences.txt). Each case's folder names its bitmap and
# its options (16px-4bit-stretch-auto, or "proposed" for none); cases.txt lists them all.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 REV [OTHER]" >&2
  exit 2
fi
jobs="${JOBS:-2}"
work="${root}/build/compare-icons"
suite="${root}/../shared/corpus/bmpsuite"

# --- Building ------------------------------------------------------------------------------
worktrees=()
cleanup() {
  local tree
  for tree in "${worktrees[@]}"; do git worktree remove --force "${tree}" >/dev/null 2>&1 || true; done
}
trap cleanup EXIT

# build_cli NAME REV|"": builds orvalen-cli of REV, or of the working tree for "", in
# work/NAME-build; sets `cli` to the program.
build_cli() {
  local name="$1" rev="$2" source="${root}"
  if [ -n "${rev}" ]; then
    source="${work}/${name}-source"
    git worktree remove --force "${source}" >/dev/null 2>&1 || rm -rf "${source}"
    git worktree add --detach "${source}" "${rev}" >/dev/null 2>&1 ||
      { echo "compare-icons: cannot check out ${rev}" >&2; exit 2; }
    worktrees+=("${source}")
  fi
  echo "building orvalen-cli of ${rev:-the working tree} ($(git -C "${source}" rev-parse --short HEAD))"
  cmake -S "${source}" -B "${work}/${name}-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVALEN_BENCH=OFF >"${work}/${name}-cmake.log" 2>&1 ||
    { echo "compare-icons: configuring ${name} failed, see ${work}/${name}-cmake.log" >&2; exit 2; }
  cmake --build "${work}/${name}-build" -j "${jobs}" --target orvalen-cli >"${work}/${name}-build.log" 2>&1 ||
    { echo "compare-icons: building ${name} failed, see ${work}/${name}-build.log" >&2; exit 2; }
  cli="${work}/${name}-build/cli/orvalen-cli"
}

mkdir -p "${work}"
build_cli a "$1"
cli_a="${cli}"
# The working tree builds in a folder of its own: a build folder keeps to one source.
if [ -n "${2:-}" ]; then build_cli b "$2"; else build_cli tree ""; fi
cli_b="${cli}"
# The fixture's bitmaps come from the working tree's make_seeds, whichever revisions run.
cmake -S "${root}" -B "${work}/seeds-build" -DORVALEN_BENCH=OFF >/dev/null
cmake --build "${work}/seeds-build" -j "${jobs}" --target make_seeds >/dev/null

# --- The bitmaps, read-only, shared by both sides --------------------------------------------
inputs="${work}/inputs"
chmod -R u+w "${inputs}" 2>/dev/null || true
rm -rf "${inputs}" "${work}/a" "${work}/b"
mkdir -p "${inputs}/fixture"
"${work}/seeds-build/fuzz/make_seeds" "${inputs}/fixture" >/dev/null
multi_set=(fixture/plain-4.bmp fixture/topdown-24.bmp fixture/offbits0-16.bmp fixture/size32-24.bmp)
if [ -d "${suite}" ]; then
  for kind in good questionable bad; do cp -r "${suite}/${kind}" "${inputs}/${kind}"; done
  multi_set+=(good/pal8.bmp bad/badplanes.bmp)
else
  echo "note: no BMP suite at ${suite}; comparing the fixture's bitmaps only"
fi
chmod -R a-w "${inputs}"
mapfile -t bitmaps < <(cd "${inputs}" && find . -type f -name '*.bmp' | sed 's|^\./||' | sort)

# --- The cases: one line each, FOLDER|COPY|ARGUMENTS ------------------------------------------
# FOLDER: the case's own folder, where the program runs; COPY: bitmaps copied into it
# (space-separated), for icons written beside their bitmap; ARGUMENTS: the command line.
# Each option set with a name for its folders.
option_sets=("") option_names=(proposed)
for size in 16 32 48; do
  for depth in 4 8 16 24; do
    for fit in stretch no-stretch; do
      for transparency in auto none 255,0,255; do
        option_sets+=("-s ${size} -d ${depth} --${fit} -t ${transparency}")
        option_names+=("${size}px-${depth}bit-${fit}-${transparency//,/.}")
      done
    done
  done
done
cases="${work}/cases.txt"
{
  for bitmap in "${bitmaps[@]}"; do
    for i in "${!option_sets[@]}"; do
      printf 'single/%s/%s||%s -o icon.ico %s\n' "${bitmap}" "${option_names[i]}" "${option_sets[i]}" \
        "${inputs}/${bitmap}"
    done
    printf 'beside/%s|%s|%s\n' "${bitmap}" "${bitmap}" "${bitmap##*/}"
  done
  for i in "${!option_sets[@]}"; do
    names=()
    for bitmap in "${multi_set[@]}"; do names+=("${bitmap##*/}"); done
    printf 'multi/%s|%s|-m %s %s\n' "${option_names[i]}" "${multi_set[*]}" "${option_sets[i]}" "${names[*]}"
  done
} >"${cases}"

# run_cases SIDE CLI: runs every case with CLI in work/SIDE/FOLDER, leaving there the
# program's output, its errors and its exit status beside what it wrote. Each worker runs
# many cases and starts no process but the program (and cp for the bitmaps it copies).
run_cases() {
  local side="$1" cli="$2"
  cut -d'|' -f1 "${cases}" | sed "s|^|${work}/${side}/|" | xargs mkdir -p
  # shellcheck disable=SC2016  # expanded by the shell that xargs starts
  tr '\n' '\0' <"${cases}" | xargs -0 -P "${jobs}" -n 500 bash -c '
    side="$1" cli="$2" inputs="$3"; shift 3
    ulimit -t 60   # a run that spins is stopped after a minute of processor time
    for line in "$@"; do
      folder="${line%%|*}" rest="${line#*|}"
      copy="${rest%%|*}" arguments="${rest#*|}"
      cd "${side}/${folder}" || exit 1
      for bitmap in ${copy}; do cp "${inputs}/${bitmap}" .; done
      # shellcheck disable=SC2086  # the arguments are words
      "${cli}" ${arguments} >stdout.txt 2>stderr.txt
      echo "$?" >status.txt
      for bitmap in ${copy}; do rm -f "${bitmap##*/}"; done
    done' compare "${work}/${side}" "${cli}" "${inputs}"
}

count="$(wc -l <"${cases}")"
echo "running ${count} cases on each side, ${jobs} at a time"
start="${SECONDS}"
run_cases a "${cli_a}"
run_cases b "${cli_b}"
echo "ran in $((SECONDS - start)) s"

# --- Comparing -------------------------------------------------------------------------------
total="$(cd "${work}" && { (cd a && find . -type f); (cd b && find . -type f); } | sort -u | wc -l)"
total_icons="$(cd "${work}" && { (cd a && find . -name '*.ico'); (cd b && find . -name '*.ico'); } | sort -u | wc -l)"
# Each output that is not the same on both sides, missing from one side included.
rm -f "${work}/differences.txt"
mapfile -t differences < <(cd "${work}" && { diff -rq a b || true; } | sed 's/^Files a\/\(.*\) and b\/.* differ$/\1/; s/^Only in \([ab]\)\/\?\(.*\): \(.*\)$/\2\/\3 (only in \1)/' | sort)
different_icons="$(printf '%s\n' "${differences[@]}" | grep -c '\.ico' || true)"
identical=$((total - ${#differences[@]}))
echo "${identical} of ${total} outputs identical: $((total_icons - different_icons)) of ${total_icons} icons," \
  "$((identical - total_icons + different_icons)) standard outputs, errors and exit statuses; ${count} cases"
if [ "${#differences[@]}" -gt 0 ]; then
  printf '%s\n' "${differences[@]}" >"${work}/differences.txt"
  echo "${#differences[@]} differ (a: ${1}, b: ${2:-the working tree}; both kept under ${work}):"
  printf '  %s\n' "${differences[@]:0:40}"
  [ "${#differences[@]}" -le 40 ] || echo "  ... and $(( ${#differences[@]} - 40 )) more: ${work}/differences.txt"
  exit 1
fi
echo "no difference"
