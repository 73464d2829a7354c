#!/usr/bin/env bash
# A folder dragged from a drag source of our own onto the open archive under Xvfb is added with
# everything below it; dragged again, the question about entries of the same names comes up in
# Qt's own box, and "Reemplazar" replaces them, leaving one entry for each name. Given a folder,
# saves the screen at each step there (needs ImageMagick's import).
# Usage: tests/ui/real-add-folder.sh [BUILD_DIR [SHOTS]] (default build; needs bin/corvane,
# bin/corvane-zip and tests/ui_drag_source there)
set -euo pipefail
build="$(realpath "${1:-build}")"
shots="${2:+$(realpath -m "$2")}"
script=real-add-folder
source "$(dirname "$0")/real-window.sh" "$build" ${shots:+"$shots"}

mkdir -p "$work/carpeta/sub"
printf 'alpha\n' >"$work/carpeta/a.txt"
seq 1 3000 >"$work/carpeta/sub/números.csv"
printf 'other\n' >"$work/otro.txt"
(cd "$work" && "$build/bin/corvane-zip" create archivo.zip otro.txt >/dev/null)

names() { "$build/bin/corvane-zip" list "$work/archivo.zip" --tsv 2>/dev/null | cut -f1 | tr '\n' '|'; }
holds() { [ "$(names)" = "$1" ]; }
whole="otro.txt|carpeta/|carpeta/a.txt|carpeta/sub/|carpeta/sub/números.csv|"

start_window "$work/archivo.zip"
target_x=$((X + WIDTH / 2)) target_y=$((Y + HEIGHT / 2))

# Drops a folder and sees the window take it as a copy.
drop_folder() {
  drag_from_source 650 "$1"
  [ "$(cat "$work/source.out")" = copy ] || fail "the window did not take the drop as a copy"
  kill "$source"
}

# A drop in the first moment after the window came up was once lost under a full test run's load,
# as the second drop was before it waited (below): wait the same.
sleep 2
drop_folder "$work/carpeta"
await holds "$whole" || fail "the dropped folder left the archive as '$(names)'"
# The window refuses drops while its work runs, and lists the archive only after it is written.
sleep 2
shoot folder-added.png

printf 'alpha, changed\n' >"$work/carpeta/a.txt"
drop_folder "$work/carpeta"
await found '^Confirmar' || fail "no question came up; the archive holds '$(names)'"
await_window '^Confirmar'
sleep 0.3
shoot replace-question.png
# Tab from the default button, "Omitir", round to the first, "Reemplazar".
xdotool key --delay 100 Tab Tab space
await gone '^Confirmar' || fail "the question stayed"
entries_replaced() {
  holds "otro.txt|carpeta/|carpeta/a.txt|carpeta/sub/|carpeta/sub/números.csv|" &&
    [ "$("$build/bin/corvane-zip" print "$work/archivo.zip" carpeta/a.txt 2>/dev/null)" = 'alpha, changed' ]
}
await entries_replaced || fail "Reemplazar left the archive as '$(names)'"
"$build/bin/corvane-zip" test "$work/archivo.zip" >/dev/null || fail "the archive does not test sound"
echo "real-add-folder: the dropped folder was added whole; dropped again, Reemplazar replaced its entries"
