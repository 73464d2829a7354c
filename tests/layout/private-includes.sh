#!/bin/sh
# Fails, naming each line, where the window or the programs (ui/, app/) or a public header of the
# engine (archive/*.hpp) include one of the engine's private headers (archive/FOLDER/...): they
# know the engine only through its public headers.
set -eu
cd "${1:?usage: private-includes.sh SOURCE_DIR}"
private='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]archive/[^/">]*/'
found=$({
  find ui app -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) 2>/dev/null || true
  find archive -maxdepth 1 -type f -name '*.hpp'
} | sort | xargs grep -nE "$private" /dev/null || true)
[ -z "$found" ] && exit 0
echo "Private engine headers included where only the public ones (archive/*.hpp) may be:"
echo "$found"
exit 1
