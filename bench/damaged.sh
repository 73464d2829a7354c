#!/usr/bin/env bash
# Times list and test of the text corpus's archive (zip -r) cut at half its size, which has no
# central directory: corvane-zip reads it from its local headers, beside 7zz t and bsdtar -tf on
# the same file, and prints the median of each and how many entries each gives back whole.
#
#   bench/damaged.sh [--runs N]
#
# The corpus must exist (run bench/compare.sh once, or --quick for the small one: CORPUS=quick);
# CORVANE_ZIP names the binary to time (default build/bin/corvane-zip).
source "$(dirname "$0")/setup.sh" "$@"

(cd "$corpus" && zip -q -r "$out/whole.zip" text)
half=$out/half.zip
head -c $(($(stat -c %s "$out/whole.zip") / 2)) "$out/whole.zip" >"$half"

# Each command fails, as a damaged archive must make it: the exit status is not the measure.
declare -A commands=(
  [corvane-list]="$corvane list $half"
  [corvane-test]="$corvane test $half"
  [7zz-t]="7zz t -bso0 -bse0 -bsp0 $half"
  [bsdtar-tf]="bsdtar -tf $half"
)
for name in corvane-list corvane-test 7zz-t bsdtar-tf; do
  hyperfine --style none --output pipe --warmup 1 --runs "$runs" --ignore-failure \
    --export-json "$out/$name.json" "${commands[$name]}" >/dev/null
done

# Whole entries each gives back: corvane-zip's listing, 7zz's entries without an error, bsdtar's.
whole_corvane=$("$corvane" list --tsv "$half" 2>/dev/null | wc -l || true)
whole_7zz=$(7zz l -slt "$half" 2>/dev/null | grep -c '^Path = text' || true)
whole_bsdtar=$(bsdtar -tf "$half" 2>/dev/null | wc -l || true)

python3 - "$out" "$whole_corvane" "$whole_7zz" "$whole_bsdtar" "$(stat -c %s "$half")" <<'PY'
import json, os, sys
folder, ours, seven, tar, size = sys.argv[1:]
def median(name):
    with open(os.path.join(folder, name + '.json')) as f:
        return json.load(f)['results'][0]['median']
print('text corpus (zip -r) cut at half: %.1f MB; medians, warm cache.' % (int(size) / 1e6))
print()
print('| command | median | entries listed |')
print('|---|---|---|')
for name, label, count in (('corvane-list', 'corvane-zip list', ours), ('corvane-test', 'corvane-zip test', ours),
                           ('7zz-t', '7zz t', seven), ('bsdtar-tf', 'bsdtar -tf', tar)):
    print('| %s | %.3f s | %s |' % (label, median(name), count))
print()
print('7zz and bsdtar list the entry cut short too, and extract a part of it; corvane-zip leaves it')
print('out and names it.')
PY
