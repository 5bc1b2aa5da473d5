#!/usr/bin/env bash
# Builds and runs every test: the lint step, the native tests (the layer check and the
# fuzz regressions among them), the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer in the fuzz build, the fuzz targets, the Windows build with its
# tests under Wine, and the packages (scripts/package.sh) installed and used as a user would.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"
scripts/install-deps.sh
jobs="$(nproc)"

# Each step's heading with the minutes and seconds spent so far, so a slow step shows in the log.
step() {
  printf '== %s (at %dm%02ds)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60))
}

step "lint"
# Every shell script through shellcheck, every C++ file through clang-format.
scripts/lint.sh

build() {  # build DIR [cmake options...]
  local dir="$1"; shift
  cmake -S . -B "${dir}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "${dir}" -j "${jobs}"
}

step "native build and tests"
build build/native
ctest --test-dir build/native --output-on-failure -j "${jobs}"

# One clang build serves the sanitizers and the fuzz targets: every library and test in it is
# built with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage hooks, so
# the unit tests run under the sanitizers there and fuzz/run.sh finds its targets built.
step "native tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
CC=clang CXX=clang++ build build/fuzz -DORVALEN_FUZZ=ON -DORVALEN_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/fuzz --output-on-failure -j "${jobs}"

# Each libFuzzer target for a quarter of a minute, after replaying the inputs that once broke
# it: a check that every target runs and finds nothing at once. Longer runs:
# FUZZ_SECONDS=1800 fuzz/run.sh
step "fuzz targets, a quarter of a minute each"
FUZZ_SECONDS=15 fuzz/run.sh

step "Windows build and tests under Wine"
build build/win -DCMAKE_TOOLCHAIN_FILE="${root}/cmake/mingw-w64.cmake"
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build/win --output-on-failure
# Screenshots of the main window, its menus and the About box, for a person to look at.
xvfb-run -a -s "-screen 0 1024x768x24" tests/e2e/screenshots.sh build/win
# Two bitmaps converted by keys alone, as a new user would, on a display of its own.
xvfb-run -a -s "-screen 0 1024x768x24" tests/e2e/batch.sh build/win
# The modern icon dialog opened by keys alone at 96 and at 144 DPI, for a person to look at.
tests/e2e/modern-dialog.sh build/win   # starts a virtual display for each DPI

step "packages: the zip, the installer and the .deb, each installed and used as a user would"
scripts/package.sh
xvfb-run -a -s "-screen 0 1024x768x24" tests/package/check-packages.sh build/dist

step "all tests passed"
