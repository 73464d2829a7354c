#!/usr/bin/env bash
# Browsing by folders in the running window under Xvfb, on an archive that Python's zipfile wrote
# without folder entries: a double-click goes into a folder, Return into the next, and what
# extracting every row shown brings out is that folder's; Backspace and Alt+Up come back up to the
# top, where every row shown is the whole archive again. Given SHOTS, saves the folder listed
# there as browsed.png.
# Usage: tests/ui/real-browse.sh [BUILD_DIR [SHOTS]] (default build; needs bin/corvane there)
set -euo pipefail
build="$(realpath "${1:-build}")"
shots="${2:+$(realpath -m "$2")}"
script=real-browse
source "$(dirname "$0")/real-window.sh" "$build" ${shots:+"$shots"}

python3 - "$work/obra.zip" <<'PYTHON'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for name in ("proyecto/docs/léame.txt", "proyecto/a.txt", "arriba.txt"):
        archive.writestr(name, name + "\n")
PYTHON
mkdir "$work/inside" "$work/deeper" "$work/top"
start_window "$work/obra.zip"
everything="./arriba.txt|./proyecto/a.txt|./proyecto/docs/léame.txt|"

# The top folder: proyecto, then arriba.txt. Into proyecto: docs, then a.txt.
xdotool windowfocus --sync "$window"
xdotool mousemove "$row_x" "$row_y" click --repeat 2 --delay 80 1
sleep 0.5
shoot browsed.png
extract_shown "$work/inside"
[ "$(files "$work/inside")" = "./proyecto/a.txt|./proyecto/docs/léame.txt|" ] ||
  fail "inside proyecto the rows held '$(files "$work/inside")'"

xdotool windowfocus --sync "$window"
xdotool key Home Return
sleep 0.5
extract_shown "$work/deeper"
[ "$(files "$work/deeper")" = "./proyecto/docs/léame.txt|" ] || fail "inside docs the rows held '$(files "$work/deeper")'"

xdotool windowfocus --sync "$window"
xdotool key BackSpace
sleep 0.3
xdotool key alt+Up
sleep 0.5
extract_shown "$work/top"
[ "$(files "$work/top")" = "$everything" ] || fail "back at the top the rows held '$(files "$work/top")'"
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
echo "real-browse: into proyecto and docs and back up, each folder extracted whole"
