# Shared by the scripts that drive the real window under Xvfb; sourced after they set `script`
# (their name, for messages) and with their own arguments. Re-runs the script under xvfb-run,
# makes a work folder, and ends every started process (in `pids`) when the script ends.
# The window runs on Xvfb's display, also when CTest asks the other tests for offscreen.
unset QT_QPA_PLATFORM
if [ -z "${CORVANE_IN_XVFB:-}" ]; then
  # From a display number of its own choosing: scripts started together, each looking for the
  # first free number from the same one, can take the same display. Without a reset when the last
  # window closes, as a window started right then could not connect.
  CORVANE_IN_XVFB=1 exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x800x24 -noreset" "$0" "$@"
fi

work="$(mktemp -d)"
# The window's settings in the work folder, never the user's own; its private copies there too,
# as a killed window leaves them behind.
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir "$TMPDIR"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$script: $*" >&2; exit 1; }

# Polls a condition, for windows and files that other processes make.
await() {
  local _
  for _ in $(seq 1 100); do
    if "$@"; then return 0; fi
    sleep 0.2
  done
  return 1
}

# The first visible window whose name matches $1, if any.
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
gone() { [ -z "$(visible "$1")" ]; }
# Waits for a window whose name matches $1 and focuses it; leaves its id in $dialog. Polled, as
# xdotool's own wait gives up when a window closes while it looks.
found() { dialog="$(visible "$1")"; [ -n "$dialog" ]; }
await_window() {
  await found "$1" || fail "no window '$1' came up"
  xdotool windowfocus --sync "$dialog"
}
# Saves the screen as $1 in the folder $shots, when the script was given one (needs ImageMagick).
shoot() { if [ -n "${shots:-}" ] && command -v import >/dev/null; then mkdir -p "$shots" && import -window root "$shots/$1"; fi; }

# Every row shown selected, extracted into $1 through Qt's folder dialog.
extract_shown() {
  xdotool windowfocus --sync "$window"
  xdotool mousemove "$row_x" "$row_y" click 1
  xdotool key ctrl+a ctrl+shift+e
  await_window '^Seleccione el directorio'
  xdotool type --delay 20 "$1"
  xdotool key Return
  await_window '^Información$'
  xdotool key Return
  await gone '^Información$' || fail "the message stayed"
}
# The files below the folder $1, "./a|./b/c|".
files() { (cd "$1" && find . -type f | sort | tr '\n' '|'); }

# Starts the window on the archive $1, from the work folder, and waits for it: leaves its process
# in $corvane, its window in $window and the middle of the first row's name in $row_x, $row_y.
start_window() {
  (cd "$work" && exec "$build/bin/corvane" "$1") 2>"$work/corvane.log" &
  corvane=$!
  pids+=("$corvane")
  local name
  name="$(basename "$1")"
  await found "^${name//./\\.} — Corvane$" || fail "the window on $name did not come up: $(cat "$work/corvane.log")"
  window="$dialog"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Tool bar 29, name panel 19, path bar 22, titles 18; the first row below them.
  row_x=$((X + 40)) row_y=$((Y + 29 + 19 + 22 + 18 + 9))
}

# Presses at a new drag source whose top is at TOP and moves in steps onto the window's middle
# ($target_x, $target_y); leaves the source's pid in $source and what the target did in
# $work/source.out.
drag_from_source() {
  local top=$1 step
  shift
  : >"$work/source.out"
  "$build/tests/ui_drag_source" 1000 "$top" "$@" >"$work/source.out" 2>/dev/null &
  source=$!
  pids+=("$source")
  timeout 20 xdotool search --sync --onlyvisible --pid "$source" --name '^drag-source$' >/dev/null ||
    fail "the drag source did not come up"
  xdotool mousemove 1040 $((top + 30)) mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((1040 + (target_x - 1040) * step / 10)) $((top + 30 + (target_y - top - 30) * step / 10))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  await test -s "$work/source.out" || fail "the drag did not end"
}
