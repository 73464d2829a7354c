#!/usr/bin/env bash
# Drives the running window under Xvfb with xdotool typing into Qt's own dialogs: New on the name
# of an existing archive must ask first, and "No" (the question's default, taken with Return) must
# leave that archive byte for byte; then Test of an archive with 8 bytes changed in the middle of
# a deflated entry must warn, never answer "El fichero parece correcto" (an information box).
# Usage: tests/ui/real-replace-test.sh [BUILD_DIR] (default build; needs bin/corvane and
# bin/corvane-zip there)
set -euo pipefail
build="$(realpath "${1:-build}")"
script=real-replace-test
source "$(dirname "$0")/real-window.sh" "$build"

seq 1 20000 >"$work/números.txt"
printf 'alpha\n' >"$work/a.txt"
(cd "$work" && "$build/bin/corvane-zip" create sobrescribir.zip números.txt a.txt >/dev/null)
before="$(sha256sum <"$work/sobrescribir.zip")"
(cd "$work" && "$build/bin/corvane-zip" create danado.zip números.txt >/dev/null)
size=$(stat -c %s "$work/danado.zip")
printf '\xff\xff\xff\xff\xff\xff\xff\xff' |
  dd of="$work/danado.zip" bs=1 seek=$((size / 2)) conv=notrunc status=none
if "$build/bin/corvane-zip" test "$work/danado.zip" >/dev/null 2>&1; then
  fail "the damaged archive tests sound"
fi

(cd "$work" && exec env LC_ALL=es_ES.UTF-8 "$build/bin/corvane") 2>"$work/corvane.log" &
pids+=($!)
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -n 1)" ||
  fail "the window did not come up"
eval "$(xdotool getwindowgeometry --shell "$window")"
main_x=$X main_y=$Y

# Tool buttons, 23 pixels wide, in the middle of the 29-pixel tool bar.
click_tool() { xdotool mousemove $((main_x + $1)) $((main_y + 14)) click 1; }
new_button=11 test_button=165


click_tool $new_button
await_window '^Nombre del fichero ZIP'
xdotool type --delay 20 "$work/sobrescribir"
xdotool key Return
await_window '^Confirmar'
xdotool key Return
await gone '^Confirmar' || fail "the question stayed"
# The save dialog again, for another name: cancelled.
await_window '^Nombre del fichero ZIP'
xdotool key Escape
await gone '^Nombre del fichero ZIP' || fail "the save dialog stayed"
[ "$(sha256sum <"$work/sobrescribir.zip")" = "$before" ] || fail "sobrescribir.zip changed"

click_tool $test_button
await_window '^Nombre del fichero ZIP'
xdotool type --delay 20 "$work/danado.zip"
xdotool key Return
verdict() { [ -n "$(visible '^Advertencia')" ] || [ -n "$(visible '^Informaci')" ]; }
await verdict || fail "no verdict came up"
[ -z "$(visible '^Informaci')" ] || fail "the damaged archive was called sound"
echo "real-replace-test: New over sobrescribir.zip answered No left it as it was; Test warned about danado.zip"
