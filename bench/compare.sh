#!/usr/bin/env bash
# Times corvane-zip beside zip/unzip, Python's zipfile, bsdtar, 7-Zip and (for single large files)
# pigz on one corpus, in one run, warm cache, and prints the median of each tool, the ratio of
# corvane-zip's median to it, and corvane-zip's time over what one core can do at best (zlib or
# libdeflate from memory to memory, whichever is faster, bench/limits).
#
#   bench/compare.sh [--quick] [--huge] [--million] [--runs N] [--methods-only] [--large-only]
#                    [--changes-only]
#
# A second table gives, for the text corpus, the speed of each method corvane-zip compresses with
# on every core and on one, and the archive's size, beside 7zz -mm=X (--methods-only: that table
# alone). A third gives test and extract of one large entry (large.bin) on 1, 4 and every thread,
# in corvane-zip's own archive (deflated in pieces, with their index) and in zip's (one stream),
# beside 7zz and unzip (--large-only: that table alone). A fourth gives changes to an archive of
# 1 GiB beside zip: one new file added, one changed file replacing its entry (zip -u) and one
# entry deleted (zip -d), wall and CPU time (--changes-only: that table alone). --million adds a
# last one: test and list of an archive of 1,000,000 tiny stored entries (ZIP64, made once by
# Python's zipfile), with corvane-zip's peak resident memory beside the directory's own size.
#
# The corpus is generated once, deterministically, under bench/corpus/full/ (about 520 MB;
# --quick makes a small one under bench/corpus/quick/ for trying the script out; --huge adds, beside
# it, a file of 5 GiB (large.bin twenty times) and 100,000 tiny files, for ZIP64). Archives and
# extracted trees go to bench/out/ (CORVANE_BENCH_OUT to choose another folder). CORVANE_ZIP names
# the binary to time (default build/bin/corvane-zip, built when missing; corvane-limits is taken
# from the bench/ folder beside its bin/). The table also goes to OUT/table.md. Needs hyperfine and
# pigz (scripts/install-deps installs them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
huge=0
million=0
runs=5
methods_only=0
large_only=0
changes_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --huge) huge=1 ;;
    --million) million=1 ;;
    --runs) runs=$2; shift ;;
    --methods-only) methods_only=1 ;;
    --large-only) large_only=1 ;;
    --changes-only) changes_only=1 ;;
    *) echo "usage: bench/compare.sh [--quick] [--huge] [--million] [--runs N] [--methods-only] [--large-only] [--changes-only]" >&2
       exit 2 ;;
  esac
  shift
done

corvane=${CORVANE_ZIP:-$root/build/bin/corvane-zip}
if [ ! -x "$corvane" ]; then
  "$root/scripts/build"
fi
limits=$(dirname "$(dirname "$corvane")")/bench/corvane-limits
[ -x "$limits" ] || { echo "compare.sh: $limits is missing (build the corvane-limits target)" >&2; exit 1; }
for tool in hyperfine zip unzip python3 bsdtar 7zz pigz /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

if [ $quick -eq 1 ]; then corpus=$root/bench/corpus/quick; else corpus=$root/bench/corpus/full; fi
out=${CORVANE_BENCH_OUT:-$root/bench/out}
rm -rf "$out"
mkdir -p "$out/json"

# ------------------------------------------------------------------------------------- corpus

# text/: many small text files (9,700, about 137 MB); large.bin: 256 MiB of mixed data;
# random.bin: 64 MiB of noise; tiny/: 60,000 files of 20 to 200 bytes.
generate_corpus() {
  python3 - "$corpus" "$quick" <<'EOF'
import os, random, sys

corpus, quick = sys.argv[1], sys.argv[2] == '1'
scale = 64 if quick else 1
MiB = 1024 * 1024
rng = random.Random(20240601)

syllables = ['ar', 'chi', 've', 'en', 'try', 'de', 'fla', 'te', 'fol', 'der', 'na', 'me', 'str',
             'eam', 'hea', 'cen', 'tral', 'rec', 'ord', 'zi', 'po', 'lum', 'qua', 'tor', 'is']
vocabulary = [''.join(rng.choices(syllables, k=rng.randint(1, 4))) for _ in range(6000)]

def text(size):
    words = rng.choices(vocabulary, k=size // 6 + 16)
    lines = [' '.join(words[i:i + 12]) for i in range(0, len(words), 12)]
    return ('\n'.join(lines) + '\n').encode()[:size]

def mixed(size):
    parts, total = [], 0
    while total < size:
        kind, length = rng.randrange(4), min(MiB, size - total)
        if kind == 0:
            parts.append(text(length))
        elif kind == 1:
            parts.append(rng.randbytes(length))
        elif kind == 2:
            parts.append(bytes(length))
        else:  # records of counters and flags, as binary files hold them
            parts.append(b''.join(i.to_bytes(4, 'little') + bytes([i % 7, 0, 0, 255])
                                  for i in range(total, total + length // 8 + 1))[:length])
        total += length
    return b''.join(parts)

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)

text_files = 9700 // scale
for i in range(text_files):
    size = int(min(max(rng.lognormvariate(9.15, 0.9), 200), 400000))
    write(os.path.join(corpus, 'text', 'd%03d' % (i // 100), 'f%05d.txt' % i), text(size))
write(os.path.join(corpus, 'large.bin'), mixed(256 * MiB // scale))
write(os.path.join(corpus, 'random.bin'), rng.randbytes(64 * MiB // scale))
for i in range(60000 // scale):
    write(os.path.join(corpus, 'tiny', 'd%02d' % (i // 1000), 't%05d.txt' % i),
          text(rng.randint(20, 200)))
EOF
}

stamp=$corpus/.complete-v2
if [ ! -e "$stamp" ]; then
  echo "compare.sh: generating the corpus in $corpus" >&2
  rm -rf "$corpus"
  mkdir -p "$corpus"
  generate_corpus
  touch "$stamp"
fi

datasets=(text large.bin random.bin tiny)
if [ $huge -eq 1 ]; then
  if [ ! -e "$corpus/.complete-huge" ]; then
    echo "compare.sh: generating the huge corpus in $corpus" >&2
    rm -rf "$corpus/huge.bin" "$corpus/tiny100k"
    for _ in $(seq 20); do cat "$corpus/large.bin"; done >"$corpus/huge.bin"
    python3 - "$corpus/tiny100k" <<'EOF'
import os, random, sys
rng = random.Random(20261221)
for i in range(100000):
    folder = os.path.join(sys.argv[1], 'd%03d' % (i // 1000))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 't%06d.txt' % i), 'wb') as f:
        f.write(rng.randbytes(rng.randint(10, 100)).hex().encode())
EOF
    touch "$corpus/.complete-huge"
  fi
  datasets+=(huge.bin tiny100k)
fi

# ------------------------------------------------------------------------------------- timing

operations=(create store list test extract)
tools=(corvane corvane-mt1 zip python bsdtar 7zz-mt1 7zz pigz)
declare -A label=([corvane]="corvane-zip" [corvane-mt1]="corvane-zip --threads 1" [zip]="zip/unzip"
                  [python]="python3 zipfile" [bsdtar]="bsdtar" [7zz-mt1]="7zz -mmt1" [7zz]="7zz" [pigz]="pigz")

# The command of one tool for one operation, empty where the tool has none; A is its archive, R the
# common archive read by list, test and extract (written by zip), X the extraction folder. "store"
# is create without compression.
command_for() {
  local tool=$1 op=$2 data=$3 A=$4 R=$5 X=$6
  case "$tool/$op" in
    corvane/create) echo "$corvane create $A $data" ;;
    corvane/store) echo "$corvane create --store $A $data" ;;
    corvane/list) echo "$corvane list $R" ;;
    corvane/test) echo "$corvane test $R" ;;
    corvane/extract) echo "$corvane extract $R $X" ;;
    corvane-mt1/create) echo "$corvane create --threads 1 $A $data" ;;
    corvane-mt1/store) echo "$corvane create --store --threads 1 $A $data" ;;
    corvane-mt1/test) echo "$corvane test --threads 1 $R" ;;
    corvane-mt1/extract) echo "$corvane extract --threads 1 $R $X" ;;
    zip/create) echo "zip -q -r $A $data" ;;
    zip/store) echo "zip -q -0 -r $A $data" ;;
    zip/list) echo "unzip -l $R" ;;
    zip/test) echo "unzip -tq $R" ;;
    zip/extract) echo "unzip -q $R -d $X" ;;
    python/create) echo "python3 -m zipfile -c $A $data" ;;
    python/list) echo "python3 -m zipfile -l $R" ;;
    python/test) echo "python3 -m zipfile -t $R" ;;
    python/extract) echo "python3 -m zipfile -e $R $X" ;;
    bsdtar/create) echo "bsdtar --format zip -cf $A $data" ;;
    bsdtar/store) echo "bsdtar --format zip --options zip:compression=store -cf $A $data" ;;
    bsdtar/list) echo "bsdtar -tf $R" ;;
    bsdtar/test) echo "bsdtar -xOf $R" ;;  # decompresses and checks, writing nothing
    bsdtar/extract) echo "bsdtar -xf $R -C $X" ;;
    7zz*/*)
      local threads=""
      [ "$tool" = 7zz-mt1 ] && threads="-mmt1"
      case $op in
        create) echo "7zz a -tzip $threads -bso0 -bsp0 $A $data" ;;
        store) echo "7zz a -tzip -mx0 $threads -bso0 -bsp0 $A $data" ;;
        list) echo "7zz l $threads $R" ;;
        test) echo "7zz t $threads -bso0 -bsp0 $R" ;;
        extract) echo "7zz x $threads -bso0 -bsp0 -o$X $R" ;;
      esac ;;
    # A one-entry ZIP of one file, compressed on every core.
    pigz/create) [ -f "$data" ] && echo "pigz --zip -c $data > $A" ;;
  esac
  return 0
}

prepare_for() {
  local op=$1 A=$2 X=$3
  case $op in
    create|store) echo "rm -f $A" ;;
    extract) echo "rm -rf $X && mkdir -p $X" ;;
    *) echo "true" ;;
  esac
}

# Peak resident memory in KiB of one run (GNU time: a small parent, whose own pages do not
# count, as a forking interpreter's would).
peak_memory() {
  /usr/bin/time -f %M -o "$out/rss" sh -c "$1" >/dev/null
  cat "$out/rss"
}

cd "$corpus"
{ [ $methods_only -eq 1 ] || [ $large_only -eq 1 ] || [ $changes_only -eq 1 ]; } && datasets=()
for data in "${datasets[@]}"; do
  name=${data%.bin}
  R=$out/common-$name.zip
  zip -q -r "$R" "$data"
  echo "compare.sh: one-core limits of $name" >&2
  "$limits" --rounds 3 "$data" >"$out/json/limits-$name.txt"
  for op in "${operations[@]}"; do
    for tool in "${tools[@]}"; do
      A=$out/$tool-$name.zip
      X=$out/x-$tool
      cmd=$(command_for "$tool" "$op" "$data" "$A" "$R" "$X")
      [ -n "$cmd" ] || continue
      prep=$(prepare_for "$op" "$A" "$X")
      echo "compare.sh: $op $name: ${label[$tool]}" >&2
      hyperfine --style none --output pipe --warmup 1 --runs "$runs" --prepare "$prep" \
        --export-json "$out/json/$op-$name-$tool.json" "$cmd" >/dev/null
      [ "$op" = create ] && [ -f "$A" ] && stat -c %s "$A" >"$out/json/size-$name-$tool.txt"
      if [ "$tool" = corvane ]; then
        eval "$prep"
        peak_memory "$cmd" >"$out/json/$op-$name-$tool.rss"
      fi
    done
  done
  rm -rf "$out"/x-* "$out"/*-"$name".zip
done

# ------------------------------------------------------------------------------------- methods

# Each method on the text corpus: corvane-zip on every core and on one, and 7zz with the same
# method where it writes it into a ZIP (it writes no Zstandard there).
methods=(deflate bzip2 xz zstd)
{ [ $large_only -eq 1 ] || [ $changes_only -eq 1 ]; } && methods=()
declare -A sevenzip_method=([deflate]=Deflate [bzip2]=BZip2 [xz]=XZ)
for method in "${methods[@]}"; do
  for variant in all one 7zz; do
    A=$out/method-$method-$variant.zip
    case $variant in
      all) cmd="$corvane create --method $method $A text" ;;
      one) cmd="$corvane create --method $method --threads 1 $A text" ;;
      7zz)
        [ -n "${sevenzip_method[$method]:-}" ] || continue
        cmd="7zz a -tzip -mm=${sevenzip_method[$method]} -bso0 -bsp0 $A text" ;;
    esac
    echo "compare.sh: create text --method $method: $variant" >&2
    hyperfine --style none --output pipe --warmup 1 --runs "$runs" --prepare "rm -f $A" \
      --export-json "$out/json/method-$method-$variant.json" "$cmd" >/dev/null
    stat -c %s "$A" >"$out/json/method-$method-$variant.size"
    rm -f "$A"
  done
done

# ------------------------------------------------------------------------------------- table

names=()
for data in "${datasets[@]}"; do names+=("${data%.bin}"); done
[ $methods_only -eq 1 ] || [ $large_only -eq 1 ] || [ $changes_only -eq 1 ] || python3 - "$out/json" "${tools[*]}" "${operations[*]}" "$(nproc)" "${names[*]}" <<'EOF' | tee "$out/table.md"
import datetime, json, os, sys

folder, tools, operations, cores = sys.argv[1], sys.argv[2].split(), sys.argv[3].split(), sys.argv[4]
datasets = sys.argv[5].split()
labels = {'corvane': 'corvane-zip', 'corvane-mt1': 'corvane-zip --threads 1', 'zip': 'zip/unzip',
          'python': 'python3 zipfile', 'bsdtar': 'bsdtar', '7zz-mt1': '7zz -mmt1', '7zz': '7zz', 'pigz': 'pigz'}

def median(op, data, tool):
    path = os.path.join(folder, '%s-%s-%s.json' % (op, data, tool))
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)['results'][0]['median']

# What one core needs at best for each operation, from corvane-limits: reading the files, their
# CRC-32 and deflating them to create; inflating them with the CRC-32 of what comes out to test or
# extract. Each with zlib and with libdeflate; the faster one counts, and is named.
def limit(op, data):
    with open(os.path.join(folder, 'limits-%s.txt' % data)) as f:
        fields = f.read().split()
    read, crc, deflate, inflate_crc = (float(x) for x in fields[3:7])
    fast_crc, fast_deflate, fast_inflate_crc = (float(x) for x in fields[8:11])
    each = {'create': (read + crc + deflate, read + fast_crc + fast_deflate),
            'store': (read + crc, read + fast_crc),
            'test': (inflate_crc, fast_inflate_crc),
            'extract': (inflate_crc, fast_inflate_crc)}.get(op)
    if each is None:
        return None
    return (each[0], 'zlib') if each[0] <= each[1] else (each[1], 'libdeflate')

print('%s cores, %s; medians of the runs, warm cache.' % (cores, datetime.date.today().isoformat()))
print()
header = ['operation'] + [labels[t] for t in tools] + ['one-core limit', 'ours / limit', 'our peak RSS']
print('| ' + ' | '.join(header) + ' |')
print('|' + '---|' * len(header))
for data in datasets:
    for op in operations:
        ours = median(op, data, 'corvane')
        cells = ['%s %s' % (op, data), '%.3f s' % ours]
        for tool in tools[1:]:
            theirs = median(op, data, tool)
            cells.append('-' if theirs is None else '%.3f s (%.2f)' % (theirs, ours / theirs))
        best = limit(op, data)
        cells += ['-', '-'] if best is None else ['%.3f s (%s)' % best, '%.2f' % (ours / best[0])]
        with open(os.path.join(folder, '%s-%s-corvane.rss' % (op, data))) as f:
            cells.append('%.1f MiB' % (int(f.read()) / 1024))
        print('| ' + ' | '.join(cells) + ' |')
print()
print('(N) is corvane-zip\'s median over the tool\'s: below 1 corvane-zip is faster. "store" is create')
print('without compression. Common archives for list, test and extract were written by zip -r. The')
print('one-core limit is zlib or libdeflate, whichever is faster (named), from memory to memory on')
print('one core (bench/limits): read, CRC-32 and deflate the files at the default level (create,')
print('store without the deflating), or inflate them with the CRC-32 of what comes out (test,')
print('extract; writing the files is not counted).')

# The archives that create wrote, in bytes, and over corvane-zip's own (below 1: smaller).
def size(data, tool):
    path = os.path.join(folder, 'size-%s-%s.txt' % (data, tool))
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return int(f.read())

print()
print('| archive size (create) | ' + ' | '.join(labels[t] for t in tools) + ' |')
print('|' + '---|' * (len(tools) + 1))
for data in datasets:
    ours = size(data, 'corvane')
    cells = [data, '-' if ours is None else '{:,}'.format(ours)]
    for tool in tools[1:]:
        theirs = size(data, tool)
        cells.append('-' if theirs is None or ours is None else '{:,} ({:.3f})'.format(theirs, theirs / ours))
    print('| ' + ' | '.join(cells) + ' |')
EOF

[ $large_only -eq 1 ] || [ $changes_only -eq 1 ] || python3 - "$out/json" "${methods[*]}" <<'EOF' | tee -a "$out/table.md"
import json, os, sys

folder, methods = sys.argv[1], sys.argv[2].split()

def read(method, variant, suffix):
    path = os.path.join(folder, 'method-%s-%s.%s' % (method, variant, suffix))
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)['results'][0]['median'] if suffix == 'json' else int(f.read()) / (1024 * 1024)

def cell(method, variant, suffix, form):
    value = read(method, variant, suffix)
    return '-' if value is None else form % value

print()
print('create text with each method; medians of the runs, archive sizes in MiB.')
print()
print('| method | corvane-zip | corvane-zip --threads 1 | 7zz -mm=X | size: corvane-zip | size: 7zz |')
print('|---|---|---|---|---|---|')
for method in methods:
    print('| ' + ' | '.join([method, cell(method, 'all', 'json', '%.3f s'), cell(method, 'one', 'json', '%.3f s'),
                             cell(method, '7zz', 'json', '%.3f s'), cell(method, 'all', 'size', '%.1f'),
                             cell(method, '7zz', 'size', '%.1f')]) + ' |')
EOF

# ------------------------------------------------------------------------- the cost of safety

# Changes to an archive of 1 GiB (four stored files of 256 MiB and a note): one new file added,
# the note changed and added again (replacing its entry; zip -u) and one of the large entries
# deleted (zip -d). corvane-zip writes a new archive beside the old one (the entries copied by the
# kernel), syncs it and moves it over the old; zip writes a temporary archive and renames it too.
if [ $methods_only -eq 0 ] && [ $large_only -eq 0 ]; then
gig=$out/gig
mkdir -p "$gig"
for part in 1 2 3 4; do ln -sf "$corpus/large.bin" "$gig/part$part.bin"; done
echo "a note" >"$gig/note.txt"
(cd "$gig" && zip -q -0 base.zip part1.bin part2.bin part3.bin part4.bin note.txt)
echo "a new file" >"$gig/new.txt"
echo "the note, changed" >"$gig/note.txt"
touch -d '+1 hour' "$gig/note.txt"
changes=(add replace delete)
declare -A change_ours=([add]="add a.zip new.txt" [replace]="add a.zip note.txt" [delete]="delete a.zip part2.bin")
declare -A change_zip=([add]="zip -q a.zip new.txt" [replace]="zip -q -u a.zip note.txt" [delete]="zip -q -d a.zip part2.bin")
for change in "${changes[@]}"; do
  echo "compare.sh: $change in 1 GiB" >&2
  hyperfine --style none --output pipe --warmup 1 --runs "$runs" --prepare "cp $gig/base.zip $gig/a.zip" \
    --export-json "$out/json/change-$change.json" "cd $gig && $corvane ${change_ours[$change]}" \
    "cd $gig && ${change_zip[$change]}" >/dev/null
done
python3 - "$out/json" "${changes[*]}" <<'PYEOF' | tee -a "$out/table.md"
import json, os, sys
folder, changes = sys.argv[1], sys.argv[2].split()
titles = {'add': 'add one new file', 'replace': 'add one changed file (replace; zip -u)',
          'delete': 'delete one entry of 256 MiB (zip -d)'}
print()
print('Changes to a 1 GiB archive: median wall time, and mean CPU time (user + system).')
print()
print('| change | corvane-zip | zip | corvane-zip CPU | zip CPU |')
print('|---|---|---|---|---|')
for change in changes:
    ours, theirs = json.load(open(os.path.join(folder, 'change-%s.json' % change)))['results']
    cpu = lambda r: r['user'] + r['system']
    print('| %s | %.3f s | %.3f s (%.2f) | %.3f s | %.3f s |' % (titles[change], ours['median'], theirs['median'],
          ours['median'] / theirs['median'], cpu(ours), cpu(theirs)))
PYEOF
rm -rf "$gig"
fi

# ------------------------------------------------------------------------- one large entry

# large.bin as one entry: corvane-zip's archive holds it in pieces with their index, zip's as one
# stream that only one core can inflate. Test and extract of each on 1, 4 and every thread.
if [ $methods_only -eq 0 ] && [ $changes_only -eq 0 ]; then
big=$out/big
mkdir -p "$big"
(cd "$corpus" && "$corvane" create "$big/ours.zip" large.bin && zip -q "$big/zip.zip" large.bin)
for maker in ours zip; do
  A=$big/$maker.zip
  for op in test extract; do
    cmds=()
    for threads in 1 4 0; do
      opts=""
      [ "$threads" = 0 ] || opts="--threads $threads"
      case $op in
        test) cmds+=("$corvane test $opts $A") ;;
        extract) cmds+=("$corvane extract $opts $A $big/x") ;;
      esac
    done
    case $op in
      test) cmds+=("7zz t -bso0 -bsp0 $A" "unzip -tq $A") ;;
      extract) cmds+=("7zz x -bso0 -bsp0 -o$big/x $A" "unzip -q $A -d $big/x") ;;
    esac
    prep=true
    [ "$op" = extract ] && prep="rm -rf $big/x && mkdir -p $big/x"
    echo "compare.sh: $op large.bin in $maker's archive" >&2
    hyperfine --style none --output pipe --warmup 1 --runs "$runs" --prepare "$prep" \
      --export-json "$out/json/big-$op-$maker.json" "${cmds[@]}" >/dev/null
  done
done
python3 - "$out/json" "$(nproc)" <<'PYEOF' | tee -a "$out/table.md"
import json, os, sys
folder, cores = sys.argv[1], sys.argv[2]
print()
print('large.bin as one entry, in the archive corvane-zip made (pieces, indexed) and zip made (one stream); medians.')
print()
print('| operation | corvane-zip --threads 1 | --threads 4 | every core (%s) | 7zz | unzip |' % cores)
print('|---|---|---|---|---|---|')
for maker, title in (('ours', "corvane-zip's"), ('zip', "zip's")):
    for op in ('test', 'extract'):
        results = json.load(open(os.path.join(folder, 'big-%s-%s.json' % (op, maker))))['results']
        print('| %s, %s archive | ' % (op, title) + ' | '.join('%.3f s' % r['median'] for r in results) + ' |')
PYEOF
rm -rf "$big"
fi

# ------------------------------------------------------------------------ a million entries

# Per-entry costs: 1,000,000 stored entries of a few bytes, in a thousand folders. The directory
# alone is about 61 MB; what corvane-zip holds beyond it is given per entry.
if [ $million -eq 1 ]; then
million_zip=$corpus/million.zip
if [ ! -e "$corpus/.complete-million" ]; then
  echo "compare.sh: generating $million_zip" >&2
  python3 - "$million_zip" <<'PYEOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED, allowZip64=True) as z:
    for i in range(1000000):
        info = zipfile.ZipInfo('d%03d/t%06d.txt' % (i // 1000, i), (2024, 6, 1, 12, 0, 0))
        z.writestr(info, b'%d\n' % (i * 7919))
PYEOF
  touch "$corpus/.complete-million"
fi
echo "compare.sh: test and list of a million entries" >&2
hyperfine --style none --output pipe --warmup 1 --runs "$runs" --export-json "$out/json/million-test.json" \
  "$corvane test $million_zip" "$corvane test --threads 1 $million_zip" "unzip -tq $million_zip" \
  "7zz t -bso0 -bsp0 $million_zip" >/dev/null
hyperfine --style none --output pipe --warmup 1 --runs "$runs" --export-json "$out/json/million-list.json" \
  "$corvane list $million_zip" "unzip -l $million_zip" "unzip -Z1 $million_zip" "7zz l $million_zip" >/dev/null
peak_memory "$corvane test $million_zip" >"$out/json/million-test.rss"
peak_memory "$corvane list $million_zip" >"$out/json/million-list.rss"
python3 - "$out/json" "$million_zip" <<'PYEOF' | tee -a "$out/table.md"
import json, os, struct, sys
folder, archive = sys.argv[1], sys.argv[2]
with open(archive, 'rb') as f:  # the ZIP64 end record's directory size
    f.seek(-22 - 20 - 56, 2)
    directory = struct.unpack('<Q', f.read(56)[40:48])[0]
def results(name):
    return json.load(open(os.path.join(folder, 'million-%s.json' % name)))['results']
def rss(name):
    return int(open(os.path.join(folder, 'million-%s.rss' % name)).read()) * 1024
print()
print('1,000,000 tiny stored entries (ZIP64; directory %.1f MB); medians, (N): corvane-zip over the tool.' % (directory / 1e6))
print()
print('| operation | corvane-zip | --threads 1 | peer | peer | peer | peak RSS | beyond the directory, per entry |')
print('|---|---|---|---|---|---|---|---|')
test = [r['median'] for r in results('test')]
print('| test | %.3f s | %.3f s | unzip -tq %.3f s (%.2f) | 7zz t %.3f s (%.2f) | - | %.0f MiB | %.0f bytes |' % (
    test[0], test[1], test[2], test[0] / test[2], test[3], test[0] / test[3], rss('test') / 2**20,
    (rss('test') - directory) / 1e6))
listing = [r['median'] for r in results('list')]
print('| list | %.3f s | - | unzip -l %.3f s (%.2f) | unzip -Z1 %.3f s (%.2f) | 7zz l %.3f s (%.2f) | %.0f MiB | %.0f bytes |' % (
    listing[0], listing[1], listing[0] / listing[1], listing[2], listing[0] / listing[2], listing[3],
    listing[0] / listing[3], rss('list') / 2**20, (rss('list') - directory) / 1e6))
PYEOF
fi
