#!/usr/bin/env bash
# Builds and runs the benchmarks. Every figure is printed as a ratio to a baseline measured in
# the same run, since absolute times on shared machines mean little.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/wine-env.sh"
bash "$here/../scripts/build.sh" text_store_bench folder_load_bench inflate_bench >/dev/null
tree="${BENCH_TREE:-/usr/include}"
key="$(echo "${tree#/}" | tr '/' '-')"
stream="$BUILD_DIR/bench/$key.snap"
if [ ! -f "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  python3 "$here/make_stream.py" "$tree" "$stream"
fi
zip="$BUILD_DIR/bench/$key.zip"
tar="$BUILD_DIR/bench/$key.tar"
if [ ! -f "$zip" ] || [ ! -f "$tar" ]; then
  python3 "$here/make_archives.py" "$tree" "$zip" "$tar"
fi
wine_ready
windows() { local path="$1"; echo "Z:${path//\//\\}"; }
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/text_store_bench.exe" "$(windows "$stream")"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/folder_load_bench.exe" "$(windows "$tree")" "$(windows "$zip")" \
  "$(windows "$tar")"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/inflate_bench.exe" "$(windows "$stream")"
