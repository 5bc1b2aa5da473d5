# Sourced by the whole-process benchmarks, with `root` set to the checkout: sets `cli` to
# the orvalen-cli they measure, ORVALEN_CLI when given, else one built in Release in
# build/compare.
# shellcheck shell=bash disable=SC2154  # root: set by the script that sources this
cli="${ORVALEN_CLI:-}"
if [ -z "${cli}" ]; then
  cmake -S "${root}" -B "${root}/build/compare" -DCMAKE_BUILD_TYPE=Release -DORVALEN_BENCH=OFF >/dev/null
  cmake --build "${root}/build/compare" -j 2 --target orvalen-cli >/dev/null
  cli="${root}/build/compare/cli/orvalen-cli"
fi
cli="$(realpath "${cli}")"
