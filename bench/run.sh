#!/usr/bin/env bash
# Builds and runs the benchmarks. Every figure is printed as a ratio to a baseline measured in
# the same run, since absolute times on shared machines mean little.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/wine-env.sh"
bash "$here/../scripts/build.sh" text_store_bench folder_load_bench replace_bench >/dev/null
stream="$BUILD_DIR/bench/usr-include.snap"
if [ ! -f "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  python3 "$here/make_stream.py" "${BENCH_TREE:-/usr/include}" "$stream"
fi
wine_ready
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/text_store_bench.exe" "Z:${stream//\//\\}"
tree="${BENCH_TREE:-/usr/include}"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/folder_load_bench.exe" "Z:${tree//\//\\}"
bench_tmp="$BUILD_DIR/bench"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/replace_bench.exe" "Z:${bench_tmp//\//\\}"
