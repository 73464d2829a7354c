#!/usr/bin/env bash
# Adds two small files and a 2 GiB one through the running window under Xvfb, with xdotool
# clicking and typing into Qt's own dialogs: the progress dialog must come up, leave the window
# unable to start another action, and its "Cancelar" must leave a readable archive holding the
# two small files and nothing of the large one. The window runs on two cores, so that the add
# lasts long enough to be looked at. Given SHOTS_DIR, saves progress.png (the dialog over the
# window) and cancelled.png (the window listing the archive afterwards).
# Usage: tests/ui/real-progress.sh [BUILD_DIR [SHOTS_DIR]] (default build; needs bin/corvane and
# bin/corvane-zip there)
set -euo pipefail
build="$(realpath "${1:-build}")"
shots="${2:+$(realpath -m "$2")}"
script=real-progress
source "$(dirname "$0")/real-window.sh" "$build" ${shots:+"$shots"}

printf 'alpha\n' >"$work/a.txt"
printf 'beta beta\n' >"$work/b c.txt"
# Noise that deflate cannot shrink: 32 copies of 64 MiB, too far apart for it to see.
head -c 67108864 /dev/urandom >"$work/noise"
for _ in $(seq 1 32); do cat "$work/noise"; done >"$work/grande.bin"
rm "$work/noise"

# Started in the work folder, where the file dialogs open.
(cd "$work" && exec env LC_ALL=es_ES.UTF-8 taskset -c 0,1 "$build/bin/corvane") 2>"$work/corvane.log" &
pids+=($!)
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -n 1)" ||
  fail "the window did not come up"
eval "$(xdotool getwindowgeometry --shell "$window")"
main_x=$X main_y=$Y main_w=$WIDTH main_h=$HEIGHT

# Tool buttons, 23 pixels wide, in the middle of the 29-pixel tool bar.
click_tool() { xdotool mousemove $((main_x + $1)) $((main_y + 14)) click 1; }
open_button=34 add_button=65

answer_dialog() {
  local dialog
  dialog="$(timeout 20 xdotool search --sync --onlyvisible --name "^$1" | head -n 1)" ||
    fail "the dialog '$1' did not come up"
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$2"
  xdotool key Return
}

progress_dialog() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Corvane$'); do
    if [ "$id" != "$window" ]; then echo "$id"; return 0; fi
  done
  return 1
}
has_progress_dialog() { progress_dialog >/dev/null; }
names() { "$build/bin/corvane-zip" list "$work/grande.zip" --tsv 2>/dev/null | cut -f1 | tr '\n' '|'; }

click_tool $add_button
answer_dialog 'Nombre del fichero ZIP' "$work/grande"
answer_dialog '.*adir ficheros' '"a.txt" "b c.txt" "grande.bin"'
await has_progress_dialog || fail "no progress dialog came up"
dialog="$(progress_dialog)"
sleep 1.5
[ -n "$shots" ] && mkdir -p "$shots" && import -window root -crop "${main_w}x${main_h}+${main_x}+${main_y}" "$shots/progress.png"

# Modal: a press on the window's open button opens nothing.
click_tool $open_button
sleep 1
if xdotool search --onlyvisible --name '^Nombre del fichero ZIP' >/dev/null; then
  fail "another action started under the progress dialog"
fi

eval "$(xdotool getwindowgeometry --shell "$dialog")"
# The button sits in the dialog's lower right corner.
xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 22)) click 1
gone() { ! has_progress_dialog; }
await gone || fail "the progress dialog stayed after Cancelar"
[ "$(names)" = "a.txt|b c.txt|" ] || fail "the archive holds '$(names)'"
"$build/bin/corvane-zip" test "$work/grande.zip" >/dev/null || fail "the archive does not test sound"
size=$(stat -c %s "$work/grande.zip")
[ "$size" -lt 4096 ] || fail "the archive kept $size bytes"
if [ -n "$shots" ]; then
  sleep 0.5
  import -window root -crop "${main_w}x${main_h}+${main_x}+${main_y}" "$shots/cancelled.png"
fi
echo "real-progress: the progress dialog came up and blocked the window; Cancelar left a.txt and b c.txt ($size bytes)"
