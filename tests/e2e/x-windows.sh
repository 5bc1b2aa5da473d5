# Shell functions the end-to-end scripts share to find the program's windows on the X
# display by their titles, as a person finds them on the screen. Sourced; the caller
# defines fail MESSAGE.
# shellcheck shell=bash

# The id of the shown window titled exactly $1, other than $2; empty when there is none.
window_titled() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "${id}" != "${2:-}" ] && [ "$(xdotool getwindowname "${id}" 2>/dev/null)" = "$1" ] \
      && { echo "${id}"; return 0; }
  done
  return 1
}
wait_for_window() {  # wait_for_window TITLE [NOT_ID]: prints its id, or fails after 30 s
  local id
  for _ in $(seq 1 150); do
    id="$(window_titled "$@")" && { echo "${id}"; return 0; }
    sleep 0.2
  done
  fail "no window titled \"$1\" after 30 s"
}
wait_until_gone() {  # wait_until_gone ID WHAT
  for _ in $(seq 1 150); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  fail "$2 did not close within 30 s"
}
keys() { xdotool key --delay 120 "$@"; }
