#!/usr/bin/env bash
# Runs layout_bench several times (default 5), each run in processes of its own, and prints
# the median and the range of every figure. The 200-page walk gets a process of its own, so
# that the peak memory it reports is its own. Needs jq (not installed by scripts/deps.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLANE_BUILD_DIR:-$top/build}
runs=${1:-5}
command -v jq >/dev/null || { echo "jq is missing" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "before: $(uptime)"
for i in $(seq "$runs"); do
    "$build/bench/layout_bench" --benchmark_filter='Warm|Cold|Status' --benchmark_min_time=2 \
        --benchmark_format=json >"$out/changes$i.json" 2>/dev/null
    "$build/bench/layout_bench" --benchmark_filter=Step \
        --benchmark_format=json >"$out/step$i.json" 2>/dev/null
    echo "run $i done: $(uptime)"
done
echo "after: $(uptime)"

jq -s -r '
  def shown: (. * 100 | round / 100);
  [.[].benchmarks[]] | group_by(.name)[] | . as $runs |
  ($runs[0] | to_entries
   | map(select(((.value | type) == "number") and
                (.key | IN("family_index", "per_family_instance_index", "repetitions",
                           "repetition_index", "threads", "iterations") | not)))
   | map(.key)) as $keys |
  "\($runs[0].name): \($runs | length) runs, times in \($runs[0].time_unit)",
  ($keys[] as $k | ($runs | map(.[$k]) | sort) as $v |
   "  \($k): median \($v[($v | length) / 2 | floor] | shown), range \($v[0] | shown) to \($v[-1] | shown)")
' "$out"/*.json
