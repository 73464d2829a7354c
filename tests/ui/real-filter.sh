#!/usr/bin/env bash
# The filter box in the running window under Xvfb: Ctrl+F, "leame" typed, and the rows left in the
# top folder are the names that hold it whatever their case and accents, as extracting all of them
# selected shows; Escape empties the box and every row is back, the folder docs/ with everything
# in it. Given SHOTS, saves filtered.png there.
# Usage: tests/ui/real-filter.sh [BUILD_DIR [SHOTS]] (default build; needs bin/corvane and
# bin/corvane-zip there)
set -euo pipefail
build="$(realpath "${1:-build}")"
shots="${2:+$(realpath -m "$2")}"
script=real-filter
source "$(dirname "$0")/real-window.sh" "$build" ${shots:+"$shots"}

mkdir -p "$work/src/docs/Léame" "$work/filtered" "$work/all"
for name in léame.txt LEAME.md otro.bin docs/Léame/índice.txt; do printf '%s\n' "$name" >"$work/src/$name"; done
(cd "$work/src" && "$build/bin/corvane-zip" create ../docs.zip léame.txt LEAME.md otro.bin docs >/dev/null)

start_window "$work/docs.zip"

xdotool windowfocus --sync "$window"
xdotool key ctrl+f
xdotool type --delay 40 leame
sleep 0.5
shoot filtered.png
extract_shown "$work/filtered"
[ "$(files "$work/filtered")" = "./LEAME.md|./léame.txt|" ] ||
  fail "the filter left '$(files "$work/filtered")'"

xdotool windowfocus --sync "$window"
xdotool key ctrl+f
sleep 0.3
xdotool key Escape
sleep 0.3
extract_shown "$work/all"
[ "$(files "$work/all")" = "./LEAME.md|./docs/Léame/índice.txt|./léame.txt|./otro.bin|" ] ||
  fail "after Escape the list held '$(files "$work/all")'"
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
echo "real-filter: leame left the two names that hold it, Escape brought back all four"
