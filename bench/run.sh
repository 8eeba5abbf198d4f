#!/usr/bin/env bash
# Builds and runs the benchmarks. Every figure is printed as a ratio to a baseline measured in
# the same run, since absolute times on shared machines mean little.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/wine-env.sh"
# Every benchmark program of bench/CMakeLists.txt, built once.
bash "$here/../scripts/build.sh" $(sed -n 's/^add_executable(\([a-z_0-9]*\) .*/\1/p' "$here/CMakeLists.txt") >/dev/null
stream="$BUILD_DIR/bench/usr-include.snap"
if [ ! -f "$stream" ]; then
  mkdir -p "$(dirname "$stream")"
  python3 "$here/make_stream.py" "${BENCH_TREE:-/usr/include}" "$stream"
fi
tree="${BENCH_TREE:-/usr/include}"
# A zip and a tar of the same tree, made once per tree.
archives="$BUILD_DIR/bench/$(echo "${tree#/}" | tr '/' '-')"
if [ ! -f "$archives.zip" ] || [ ! -f "$archives.tar" ]; then
  python3 "$here/make_archives.py" "$tree" "$archives.zip" "$archives.tar"
fi
wine_ready
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/text_store_bench.exe" "Z:${stream//\//\\}"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/folder_load_bench.exe" "Z:${tree//\//\\}" \
  "Z:${archives//\//\\}.zip" "Z:${archives//\//\\}.tar"
bash "$here/search_bench.sh" "$stream" "$tree"
c_source="$here/../archive/inflate.cpp"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/syntax_colouring_bench.exe" "Z:${c_source//\//\\}"
# The download benchmark talks to the test server on 127.0.0.1, started here and stopped after:
# a 50 MB body, and beside it a body of 200,000 one-byte chunks loaded as a URL is loaded, each
# against a plain socket loop receiving the same answer.
servers="$here/../tests/net/net_servers.py"
net_dir="$BUILD_DIR/bench/net"
/usr/bin/python3 "$servers" start "$net_dir"
trap '/usr/bin/python3 "$servers" stop "$net_dir"' EXIT
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/net_download_bench.exe" "$(cat "$net_dir/http.port")"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/compose_bench.exe"
bench_tmp="$BUILD_DIR/bench"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/replace_bench.exe" "Z:${bench_tmp//\//\\}"
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/paint_bench.exe"
# Inflate of a 50 MB text entry: the first 50 MB of the stream, deflated.
"$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/inflate_bench.exe" "Z:${stream//\//\\}"
# pxk against the standard tools on inputs of its own, made once.
bash "$here/pxk_bench.sh"
# Last: it runs the program on a display of its own and stops Wine when done.
bash "$here/startup_bench.sh" "${BENCH_TREE:-/usr/include}"
