#!/usr/bin/env bash
# Times ripgrep over a tree (warm cache, best of four) for the searches of search_bench and
# passes the times to it, which prints its own searches of the loaded text as ratios to them.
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

best_ms() {
  local best=0 t0 t
  rg "$@" "$tree" >/dev/null || true
  for _ in 1 2 3 4; do
    t0=$(date +%s%N)
    rg "$@" "$tree" >/dev/null || true
    t=$(( $(date +%s%N) - t0 ))
    if [ "$best" = 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e6 }'
}

args=()
for ((i = 0; i < ${#searches[@]}; i += 2)); do
  mask="${searches[i]}"
  pattern="${searches[i + 1]}"
  lines=$( (rg -i -c -j1 -e "$pattern" "$tree" || true) | awk -F: '{ n += $NF } END { print n + 0 }')
  args+=("$mask" "$(best_ms -i -c -j1 -e "$pattern")" "$(best_ms -i -c -e "$pattern")" "$lines")
done
wine_ready
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/search_bench.exe" "Z:${stream//\//\\}" "$(nproc)" "${args[@]}"
