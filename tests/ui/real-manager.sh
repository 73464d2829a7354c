#!/usr/bin/env bash
# The window as a file manager meets it under Xvfb: `corvane ARCHIVE` lists the archive with its
# name in the title; all its entries, selected, dragged out onto a drop target of our own come
# out there as files; and files dragged from a drag source of our own onto the open archive are
# added to it. Given a folder, saves the screen at each step there (needs ImageMagick's import).
# Usage: tests/ui/real-manager.sh [BUILD_DIR [SHOTS]] (default build; needs bin/corvane,
# bin/corvane-zip, tests/ui_drag_source and tests/ui_drop_target there)
set -euo pipefail
build="$(realpath "${1:-build}")"
shots="${2:+$(realpath -m "$2")}"
script=real-manager
source "$(dirname "$0")/real-window.sh" "$build" ${shots:+"$shots"}

mkdir "$work/src" "$work/out"
printf 'alpha\n' >"$work/src/a.txt"
seq 1 3000 >"$work/src/números.csv"
(cd "$work/src" && "$build/bin/corvane-zip" create ../docs.zip a.txt números.csv >/dev/null)
printf 'gamma\n' >"$work/c.txt"

holds() { [ "$(names)" = "$1" ]; }
names() { "$build/bin/corvane-zip" list "$work/docs.zip" --tsv 2>/dev/null | cut -f1 | tr '\n' '|'; }

"$build/bin/corvane" "$work/docs.zip" 2>"$work/corvane.log" &
pids+=($!)
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^docs\.zip — Corvane$' | head -n 1)" ||
  fail "no window named 'docs.zip — Corvane' came up: $(xdotool search --onlyvisible --name Corvane getwindowname 2>/dev/null)"
eval "$(xdotool getwindowgeometry --shell "$window")"
# Tool bar 29, name panel 19, path bar 22, titles 18; rows of 18 below them.
row_x=$((X + 40)) row_y=$((Y + 29 + 19 + 22 + 18 + 9))
sleep 0.5
shoot listed.png

"$build/tests/ui_drop_target" 900 500 "$work/out" >"$work/target.out" 2>/dev/null &
pids+=($!)
timeout 20 xdotool search --sync --onlyvisible --name '^drop-target$' >/dev/null || fail "the drop target did not come up"

# Every entry selected, then dragged from the first row onto the target in steps.
xdotool mousemove "$row_x" "$row_y" click 1
sleep 0.3
xdotool key ctrl+a
sleep 0.3
xdotool mousemove "$row_x" "$row_y" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((row_x + (980 - row_x) * step / 10)) $((row_y + (560 - row_y) * step / 10))
  sleep 0.1
done
sleep 0.5
xdotool mouseup 1
await test -s "$work/out/números.csv" || fail "the drag out left '$(ls "$work/out")' in the target"
await test -s "$work/out/a.txt" || fail "a.txt did not come out"
cmp -s "$work/out/a.txt" "$work/src/a.txt" || fail "a.txt came out changed"
cmp -s "$work/out/números.csv" "$work/src/números.csv" || fail "números.csv came out changed"

# A file dragged from elsewhere onto the listed archive.
"$build/tests/ui_drag_source" 1000 650 "$work/c.txt" >"$work/source.out" 2>/dev/null &
source=$!
pids+=("$source")
timeout 20 xdotool search --sync --onlyvisible --pid "$source" --name '^drag-source$' >/dev/null ||
  fail "the drag source did not come up"
target_x=$((X + WIDTH / 2)) target_y=$((Y + HEIGHT / 2))
xdotool mousemove 1040 680 mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((1040 + (target_x - 1040) * step / 10)) $((680 + (target_y - 680) * step / 10))
  sleep 0.1
done
sleep 0.3
shoot drop-hover.png
xdotool mouseup 1
await test -s "$work/source.out" || fail "the drag onto the window did not end"
[ "$(cat "$work/source.out")" = copy ] || fail "the window did not take the drop as a copy"
await holds "a.txt|números.csv|c.txt|" || fail "the archive holds '$(names)'"
sleep 0.5
shoot dropped.png
echo "real-manager: listed from the command line, dragged out, and a drop added to the open archive"
