#!/usr/bin/env bash
# Drags three files from a drag source of our own onto the running window under Xvfb, with
# xdotool moving the pointer, answers the new-archive dialog by typing, and checks that the
# files are in the new archive; then checks that a second drag adds to that archive. The window runs as
# it ships, with Qt's own dialogs. Given SHOT.png, saves the screen once the archive is listed
# (needs ImageMagick's import).
# Usage: tests/ui/real-drag.sh [BUILD_DIR [SHOT.png]] (default build; needs bin/corvane,
# bin/corvane-zip and tests/ui_drag_source there)
set -euo pipefail
build="$(realpath "${1:-build}")"
shot="${2:+$(realpath -m "$2")}"
script=real-drag
source "$(dirname "$0")/real-window.sh" "$build" ${shot:+"$shot"}

printf 'alpha\n' >"$work/a.txt"
printf 'beta beta\n' >"$work/b c.txt"
seq 1 2000 >"$work/números.csv"
printf 'delta\n' >"$work/d.txt"

"$build/bin/corvane" 2>"$work/corvane.log" &
pids+=($!)
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -n 1)" ||
  fail "the window did not come up"
eval "$(xdotool getwindowgeometry --shell "$window")"
target_x=$((X + WIDTH / 2)) target_y=$((Y + HEIGHT / 2))

holds() { [ "$(names)" = "$1" ]; }
names() { "$build/bin/corvane-zip" list "$work/soltados.zip" --tsv 2>/dev/null | cut -f1 | tr '\n' '|'; }
all_three() { [ "$(names)" = "a.txt|b c.txt|números.csv|" ]; }

drag_from_source 600 "$work/a.txt" "$work/b c.txt" "$work/números.csv"
[ "$(cat "$work/source.out")" = copy ] || fail "the window did not take the drop as a copy"
dialog="$(timeout 20 xdotool search --sync --onlyvisible --name '^Nombre del fichero ZIP' | head -n 1)" ||
  fail "the new-archive dialog did not come up"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$work/soltados"
xdotool key Return
await all_three || fail "the archive holds '$(names)'"
kill "$source"
if [ -n "$shot" ]; then
  sleep 0.5
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"
fi

# The window has an archive now: its hint panel is gone and a drop anywhere adds to it.
# The window lists the archive after it is written: a drop before that is taken and then lost
# (seen on a loaded machine, as in real-add-folder.sh).
sleep 2
drag_from_source 600 "$work/d.txt"
[ "$(cat "$work/source.out")" = copy ] || fail "the second drop was not taken"
await holds "a.txt|b c.txt|números.csv|d.txt|" || fail "the second drop left the archive as '$(names)'"
echo "real-drag: three files dropped and archived; a later drop added to the archive"
