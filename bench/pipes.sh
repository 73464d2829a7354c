#!/usr/bin/env bash
# Times reading and writing an archive through a pipe, in one pass, beside the same work on a
# file: test of the text corpus's archive from zip -r and from zip - (data descriptors) as a
# file and from standard input, beside bsdtar reading standard input; create of the corpus to
# standard output beside create of a file. Prints medians and each run's largest memory.
#
#   bench/pipes.sh [--runs N]
#
# The corpus must exist (run bench/compare.sh once, or CORPUS=quick for the small one);
# CORVANE_ZIP names the binary to time (default build/bin/corvane-zip).
source "$(dirname "$0")/setup.sh" "$@"

(cd "$corpus" && zip -q -r "$out/file.zip" text && zip -q -r - text >"$out/stream.zip")

declare -A commands=(
  [test-file]="$corvane test --threads 1 $out/file.zip"
  [test-pipe]="$corvane test - <$out/file.zip"
  [test-stream-pipe]="$corvane test - <$out/stream.zip"
  [bsdtar-pipe]="bsdtar -xOf - <$out/stream.zip"
  [create-file]="cd $corpus && $corvane create $out/made.zip text"
  [create-pipe]="cd $corpus && $corvane create - text >$out/made-pipe.zip"
)
names=(test-file test-pipe test-stream-pipe bsdtar-pipe create-file create-pipe)
for name in "${names[@]}"; do
  hyperfine --style none --output pipe --warmup 1 --runs "$runs" \
    --export-json "$out/$name.json" "${commands[$name]}" >/dev/null
  /usr/bin/time -f %M -o "$out/$name.rss" bash -c "${commands[$name]}" >/dev/null
done

python3 - "$out" "${names[@]}" <<'PY'
import json, os, sys
folder, names = sys.argv[1], sys.argv[2:]
labels = {'test-file': 'corvane-zip test FILE (1 thread)', 'test-pipe': 'corvane-zip test - < zip -r',
          'test-stream-pipe': 'corvane-zip test - < zip -', 'bsdtar-pipe': 'bsdtar -xOf - < zip -',
          'create-file': 'corvane-zip create FILE', 'create-pipe': 'corvane-zip create - > FILE'}
print('text corpus; medians, warm cache; memory: the largest resident set of one run.')
print()
print('| command | median | user+sys | memory |')
print('|---|---|---|---|')
for name in names:
    with open(os.path.join(folder, name + '.json')) as f:
        result = json.load(f)['results'][0]
    with open(os.path.join(folder, name + '.rss')) as f:
        rss = int(f.read().split()[-1])
    print('| %s | %.3f s | %.3f s | %.0f MiB |' % (labels[name], result['median'], result['user'] + result['system'],
                                                   rss / 1024))
PY
