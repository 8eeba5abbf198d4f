#!/usr/bin/env bash
# Times ripgrep over a tree (warm cache, the median of seven runs) on one thread and on its
# default threads for the searches of search_bench and passes the times to it, which prints
# its own searches of the loaded text, on one thread and on every core, as ratios to them.
# Usage: search_bench.sh <snapfile stream of the tree> <tree>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/wine-env.sh"
stream="$1"
tree="$2"
bash "$here/../scripts/build.sh" search_bench >/dev/null

# Each search: the find mask, and the ripgrep pattern that selects the same lines.
searches=(
  "buffer" "buffer"
  "const*char" "const.*char|char.*const"
  "width NEAR height" "width|height"
)

median_ms() {
  local t0 times=()
  rg "$@" "$tree" >/dev/null || true
  for _ in 1 2 3 4 5 6 7; do
    t0=$(date +%s%N)
    rg "$@" "$tree" >/dev/null || true
    times+=($(( $(date +%s%N) - t0 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk 'NR == 4 { printf "%.3f", $1 / 1e6 }'
}

args=()
for ((i = 0; i < ${#searches[@]}; i += 2)); do
  mask="${searches[i]}"
  pattern="${searches[i + 1]}"
  lines=$( (rg -i -c -j1 -e "$pattern" "$tree" || true) | awk -F: '{ n += $NF } END { print n + 0 }')
  args+=("$mask" "$(median_ms -i -c -j1 -e "$pattern")" "$(median_ms -i -c -e "$pattern")" "$lines")
done
wine_ready
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/search_bench.exe" "Z:${stream//\//\\}" "$(nproc)" "${args[@]}"
