#!/bin/sh
# private-includes.sh passes a tree whose window, programs and public headers include only
# public headers, and fails one that does otherwise, naming each offending line and no other.
set -eu
check=$(dirname "$0")/private-includes.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/ui" "$tree/app/cli" "$tree/archive/core" "$tree/archive/read"
printf '#include "archive/ZipFile.hpp"\n' >"$tree/ui/Window.cpp"
printf '#include <QWidget>\n#include "archive/Methods.hpp"\n' >"$tree/app/cli/Main.cpp"
printf '#include "archive/ZipFile.hpp"\n' >"$tree/archive/Public.hpp"
printf '#include "archive/core/ZipState.hpp"\n' >"$tree/archive/read/Inner.cpp"
"$check" "$tree" || { echo "a tree of public includes was refused"; exit 1; }

printf '#include "archive/ZipFile.hpp"\n#include "archive/read/EntryStream.hpp"\n' >"$tree/ui/Window.cpp"
printf '  # include <archive/codec/MethodTable.hpp>\n' >"$tree/app/cli/Rows.hpp"
printf '#include "archive/core/ZipState.hpp"\n' >"$tree/archive/Public.hpp"
if out=$("$check" "$tree"); then
  echo "private includes were let through"; exit 1
fi
expected='ui/Window.cpp:2:#include "archive/read/EntryStream.hpp"
app/cli/Rows.hpp:1:  # include <archive/codec/MethodTable.hpp>
archive/Public.hpp:1:#include "archive/core/ZipState.hpp"'
echo "$out" | tail -n +2 | sort >"$tree/got"
echo "$expected" | sort >"$tree/want"
diff "$tree/want" "$tree/got"
