# Shared by the scripts that drive the real window under Xvfb; sourced after they set `script`
# (their name, for messages) and with their own arguments. Re-runs the script under xvfb-run,
# makes a work folder, and ends every started process (in `pids`) when the script ends.
# The window runs on Xvfb's display, also when CTest asks the other tests for offscreen.
unset QT_QPA_PLATFORM
if [ -z "${CORVANE_IN_XVFB:-}" ]; then
  CORVANE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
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
