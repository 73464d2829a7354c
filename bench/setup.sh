# Sourced by the benchmark scripts that time corvane-zip on compare.sh's corpus: takes their
# [--runs N], finds the binary (CORVANE_ZIP, default build/bin/corvane-zip) and the corpus
# (CORPUS=quick for the small one), and gives them a work folder, $out, removed at exit.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
[ "${1:-}" = --runs ] && runs=$2
corvane=$(realpath "${CORVANE_ZIP:-$root/build/bin/corvane-zip}")
corpus=$root/bench/corpus/${CORPUS:-full}
[ -e "$corpus/.complete-v2" ] ||
  { echo "$(basename "$0"): no corpus in $corpus (run bench/compare.sh)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
