#!/usr/bin/env bash
# Times two builds of corvane-zip against each other on compare.sh's corpus, both in one
# hyperfine call per operation so that they meet the same state of the machine, and prints the
# median of each and their ratio (new / old): what a change did to speed.
#
#   bench/versus.sh OLD-corvane-zip NEW-corvane-zip [--runs N]
#
# The corpus must exist (run bench/compare.sh once, or --quick for the small one: CORPUS=quick).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: bench/versus.sh OLD NEW [--runs N]" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
runs=5
[ "${3:-}" = --runs ] && runs=$4
corpus=$root/bench/corpus/${CORPUS:-full}
[ -e "$corpus/.complete-v2" ] || { echo "versus.sh: no corpus in $corpus (run bench/compare.sh)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '| operation | threads | old | new | new / old |\n|---|---|---|---|---|\n'
cd "$corpus"
for data in text large.bin random.bin tiny; do
  name=${data%.bin}
  R=$out/common-$name.zip
  zip -q -r "$R" "$data"
  for op in create list test extract; do
    for threads in 0 1; do
      [ "$op" = list ] && [ "$threads" = 1 ] && continue
      opts=""
      [ "$threads" = 1 ] && opts="--threads 1"
      case $op in
        create) cmd="create $opts $out/a.zip $data"; prep="rm -f $out/a.zip" ;;
        list) cmd="list $R"; prep="true" ;;
        test) cmd="test $opts $R"; prep="true" ;;
        extract) cmd="extract $opts $R $out/x"; prep="rm -rf $out/x && mkdir -p $out/x" ;;
      esac
      hyperfine --style none --output pipe --warmup 1 --runs "$runs" --prepare "$prep" \
        --export-json "$out/t.json" "$old $cmd" "$new $cmd" >/dev/null
      python3 - "$out/t.json" "$op $name" "$([ "$threads" = 1 ] && echo 1 || echo all)" <<'EOF'
import json, statistics, sys
results = json.load(open(sys.argv[1]))['results']
old, new = (statistics.median(r['times']) for r in results)
print(f'| {sys.argv[2]} | {sys.argv[3]} | {old:.3f} s | {new:.3f} s | {new / old:.2f} |')
EOF
    done
  done
  rm -rf "$out"/x "$out"/a.zip "$R"
done
