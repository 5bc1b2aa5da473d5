# shellcheck shell=bash
# Shared by the package checks (sourced): failing, a test bitmap, and judging an icon by a
# reader we did not write.

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

# make_bitmap FILE WIDTH HEIGHT: a 24-bit bitmap with the 40-byte header, a blue square on
# magenta.
make_bitmap() {
  convert -size "$2x$3" xc:magenta -fill blue -draw "rectangle 4,4 11,11" -type TrueColor \
    "BMP3:$1"
}

# expect_icon ICON SIZE DEPTH: icotool reads ICON as one SIZExSIZE image of DEPTH bits.
expect_icon() {
  local listing
  listing="$(icotool -l "$1" 2>&1)" || fail "icotool cannot read $1: ${listing}"
  [ "${listing%% --palette-size=*}" = "--icon --index=1 --width=$2 --height=$2 --bit-depth=$3" ] \
    || fail "$1 is not one $2x$2 image of $3 bits: ${listing}"
}
