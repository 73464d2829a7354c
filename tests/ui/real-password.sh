#!/usr/bin/env bash
# Encrypted archives in the running window under Xvfb, AES-256 from 7zz and ZipCrypto from zip:
# test, extract all and a double-click on an entry, each with the password typed after 2 s and
# again with Cancelar on the password dialog. The password dialog must be the one window up while
# it asks (no progress dialog over it), every action must end with its message and the window
# still running, and once it quits no private copy may be left in the temporary folder. Given
# SHOTS, saves the screen with the password dialog up there (needs ImageMagick's import).
# Usage: tests/ui/real-password.sh [BUILD_DIR [SHOTS]] (default build; needs bin/corvane there)
set -euo pipefail
build="$(realpath "${1:-build}")"
shots="${2:+$(realpath -m "$2")}"
script=real-password
source "$(dirname "$0")/real-window.sh" "$build" ${shots:+"$shots"}

mkdir "$work/src" "$work/bin" "$work/opened"
printf 'alpha\n' >"$work/src/a.txt"
seq 1 30000 >"$work/src/números.csv"
(cd "$work/src" && 7zz a -tzip -mem=AES256 -pabre-sesamo "$work/aes.zip" a.txt números.csv >/dev/null)
(cd "$work/src" && zip -q -P abre-sesamo "$work/zipcrypto.zip" a.txt números.csv)

# The desktop's handler for a file, as the window asks for it: keeps a copy of what it was given.
cat >"$work/bin/xdg-open" <<'OPEN'
#!/bin/sh
path="$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' "$1")"
cp "$path" "$OPENED/$(basename "$path")"
OPEN
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" OPENED="$work/opened" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION

# The progress dialog is titled by the program's name alone; the main window by the archive's.
no_progress() { gone '^Corvane$'; }

# Waits 2 s on the password dialog, long past the progress dialog's delay, checks that nothing
# stands over it, then types the password or presses Cancelar ($1); $2 names the action.
answer_password() {
  await_window '^Contraseña$'
  sleep 2
  no_progress || fail "$archive: a progress dialog came up over the password dialog"
  [ -z "$shots" ] || shoot "password-$archive-$2.png"
  xdotool windowfocus --sync "$dialog"
  if [ "$1" = cancel ]; then
    xdotool key Escape
  else
    xdotool type --delay 20 'abre-sesamo'
    xdotool key Return
  fi
  await gone '^Contraseña$' || fail "$archive: the password dialog stayed"
}
# The message box titled $1 comes up, and goes with Return.
expect_message() {
  await_window "$1"
  xdotool key Return
  await gone "$1" || fail "$archive: the message '$1' stayed"
}
alive() { kill -0 "$corvane" 2>/dev/null || fail "$archive: the window ended while $1"; }

for archive in aes zipcrypto; do
  rm -rf "$work"/out-* "$work/opened"/*
  start_window "$work/$archive.zip"
  main() { xdotool windowfocus --sync "$window"; }

  for answer in password cancel; do
    main
    xdotool key ctrl+t
    answer_password "$answer" test
    if [ "$answer" = password ]; then expect_message '^Información$'; else expect_message '^Advertencia$'; fi
    alive "testing"

    mkdir "$work/out-$answer"
    main
    xdotool key ctrl+e
    await_window '^Seleccione el directorio'
    xdotool type --delay 20 "$work/out-$answer"
    xdotool key Return
    answer_password "$answer" extract
    if [ "$answer" = password ]; then expect_message '^Información$'; else expect_message '^Error$'; fi
    alive "extracting"

    main
    xdotool mousemove "$row_x" "$row_y" click --repeat 2 --delay 80 1
    answer_password "$answer" open
    if [ "$answer" = cancel ]; then expect_message '^Error$'; fi
    alive "opening an entry"
    no_progress || fail "$archive: a progress dialog outlived its work"
  done

  cmp -s "$work/out-password/a.txt" "$work/src/a.txt" || fail "$archive: a.txt was not extracted as it is"
  cmp -s "$work/out-password/números.csv" "$work/src/números.csv" ||
    fail "$archive: números.csv was not extracted as it is"
  [ -z "$(ls -A "$work/out-cancel")" ] || fail "$archive: a cancelled extract left '$(ls -A "$work/out-cancel")'"
  await test -s "$work/opened/a.txt" || fail "$archive: the double-click opened '$(ls "$work/opened")'"
  cmp -s "$work/opened/a.txt" "$work/src/a.txt" || fail "$archive: the entry opened differs"

  main
  xdotool key ctrl+q
  ended() { ! kill -0 "$corvane" 2>/dev/null; }
  await ended || fail "$archive: the window did not quit"
  wait "$corvane" || fail "$archive: the window ended with status $?: $(tail -n 5 "$work/corvane.log")"
  left="$(ls -A "$TMPDIR")"
  [ -z "$left" ] || fail "$archive: the window left '$left' in the temporary folder"
done
echo "real-password: AES-256 and ZipCrypto archives tested, extracted and opened with the password typed after 2 s, and cancelled; nothing left behind"
