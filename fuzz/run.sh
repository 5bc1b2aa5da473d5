#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for a while on one core, as many at once as there are cores.
#
#   fuzz/run.sh                      # about a minute per target (the test command's run)
#   FUZZ_SECONDS=1800 fuzz/run.sh    # a long run; the corpus grows across runs
#   fuzz/run.sh census_fuzzer        # only the targets named
#   FUZZ_BUILD=build/fuzz-long ...   # another build folder, e.g. for a run in the background
#   FUZZ_TIMEOUT=60 ...              # seconds one input may take (10); more on a busy machine,
#                                    # where a nice'd run waits for the processor
#
# Seeds: the bitmaps the unit tests' fixture builds, and the BMP suite in ../shared when it
# is there; for png_fuzzer, icon_fuzzer and codec_fuzzer, the PNG files, icons, JPEG and
# GIF files make_modern_seeds writes. The corpus each run grows stays in <build>/corpus/<target>. A finding is
# left in <build>/findings/<target>/ and the script fails; keep it as
# fuzz/regressions/<target>/<what-it-broke>.<ext> once the fault is mended: every run
# replays those files first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"
seconds="${FUZZ_SECONDS:-60}"
build="$(realpath -m "${FUZZ_BUILD:-${root}/build/fuzz}")"
targets=("$@")
[ "${#targets[@]}" -gt 0 ] ||
  targets=(convert_fuzzer modern_convert_fuzzer census_fuzzer bmp_decode_fuzzer png_fuzzer icon_fuzzer
          codec_fuzzer)

CC=clang CXX=clang++ cmake -S . -B "${build}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVALEN_FUZZ=ON -DORVALEN_BENCH=OFF >/dev/null
cmake --build "${build}" -j 2 --target "${targets[@]}" make_seeds make_modern_seeds >/dev/null

seeds="${build}/seeds"
mkdir -p "${seeds}"
"${build}/fuzz/make_seeds" "${seeds}" >/dev/null
"${build}/fuzz/make_modern_seeds" "${build}/modern-seeds"
seed_dirs=("${seeds}")
suite="${root}/../shared/corpus/bmpsuite"
if [ -d "${suite}" ]; then
  for kind in good questionable bad; do [ -d "${suite}/${kind}" ] && seed_dirs+=("${suite}/${kind}"); done
else
  echo "note: no BMP suite at ${suite}; seeding from the fixture's bitmaps only"
fi

# One target: its kept regressions, then a run of `seconds`; its one-line verdict goes to
# <build>/<target>.verdict, its status is the function's.
fuzz_target() {
  local target="$1"
  local verdict="${build}/${target}.verdict"
  # The inputs that once broke the target run first, each once.
  local regressions=("${root}/fuzz/regressions/${target}"/*)
  if [ -e "${regressions[0]}" ] &&
     ! "${build}/fuzz/${target}" "${regressions[@]}" >"${build}/${target}-regressions.log" 2>&1; then
    echo "${target}: a kept regression input fails again; see ${build}/${target}-regressions.log" >"${verdict}"
    return 1
  fi
  local target_seeds
  case "${target}" in
    png_fuzzer) target_seeds=("${build}/modern-seeds/png") ;;
    icon_fuzzer) target_seeds=("${build}/modern-seeds/ico") ;;
    codec_fuzzer) target_seeds=("${build}/modern-seeds/codec") ;;
    modern_convert_fuzzer) target_seeds=("${build}/modern-seeds/picture" "${seed_dirs[@]}") ;;
    *) target_seeds=("${seed_dirs[@]}") ;;
  esac
  local corpus="${build}/corpus/${target}"
  local findings="${build}/findings/${target}"
  local log="${build}/${target}.log"
  mkdir -p "${corpus}" "${findings}"
  # Inputs up to 64 KiB; any single allocation over 256 MiB, or 2 GiB in all, is a
  # finding: no input that small may make the engine ask for that much.
  if "${build}/fuzz/${target}" -max_total_time="${seconds}" -max_len=65536 -timeout="${FUZZ_TIMEOUT:-10}" \
       -malloc_limit_mb=256 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="${findings}/" "${corpus}" "${target_seeds[@]}" >"${log}" 2>&1; then
    local runs cov
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "${log}" | tail -n 1)"
    cov="$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "${log}" | tail -n 1)"
    echo "${target}: ${runs:-?} inputs in ${seconds} s, ${cov:-no coverage line}, corpus $(find "${corpus}" -type f | wc -l) files, no finding" >"${verdict}"
  else
    {
      echo "${target}: FINDING after $(grep -c . "${log}") log lines; see ${log} and ${findings}/"
      grep -E 'ERROR|broken promise|SUMMARY' "${log}" | head -n 5 || true
    } >"${verdict}"
    return 1
  fi
}

# The targets run side by side, one per core; the verdicts are printed in the targets' order.
cores="$(nproc)"
status=0
running=0
for target in "${targets[@]}"; do
  if [ "${running}" -ge "${cores}" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_target "${target}" &
  running=$((running + 1))
done
while [ "${running}" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
for target in "${targets[@]}"; do
  cat "${build}/${target}.verdict"
done
exit "${status}"
