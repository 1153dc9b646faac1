#!/bin/sh
# The pipe and the cable here and in the peer on the same grid: the peer
# takes the layers BM_LinePipe's and BM_LineCable's answers chose, then
# vorelda-bench runs with the peer's answers and counts the peer's time over
# its own ("peer / ours") and the largest difference of the zone ends.
#   bench/peer/section_compare.sh [vorelda-bench [benchmark options]]
# The default benchmark is build-release/bench/vorelda-bench, filtered to the
# sections' four; Debian's python3 with python3-scipy runs the peer (or PYTHON).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../../build-release/bench/vorelda-bench}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- --benchmark_filter='^BM_Line(Pipe|Cable)(FinalGrid)?$'
python=${PYTHON:-/usr/bin/python3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

"$bench" --benchmark_filter='^BM_Line(Pipe|Cable)$' --benchmark_min_time=0.05 --benchmark_out="$scratch/grid.json" \
    --benchmark_out_format=json >/dev/null 2>&1
for case in pipe cable; do
    layers=$("$python" -c 'import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == sys.argv[2]:
        print(int(b["layers"]))' "$scratch/grid.json" "BM_Line$(echo "$case" | sed 's/^./\U&/')")
    "$python" "$here/section_peer.py" "$case" --layers "$layers" --out "$scratch/peer.txt"
    echo
done
VORELDA_SECTION_PEER="$scratch/peer.txt" "$bench" "$@"
