#!/usr/bin/env bash
# Configures and builds Tarnwell, its tests and benchmarks for Windows. The i686 build is the
# product; where the machine cannot run 32-bit code, the tests run a 64-bit build of the same
# sources (see wine-env.sh).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cmake -S "$TARNWELL_ROOT" -B "$BUILD_DIR" \
  -DCMAKE_TOOLCHAIN_FILE="$TARNWELL_ROOT/scripts/mingw-toolchain.cmake" \
  -DTARNWELL_ARCH="$TARNWELL_ARCH" \
  -DTARNWELL_DEPS="${TARNWELL_DEPS:-/opt/tarnwell-deps}/$TARNWELL_ARCH" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$TARNWELL_ROOT/scripts/wine-run.sh" \
  -DTARNWELL_TESTS=ON -DTARNWELL_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" -- --no-print-directory "$@"
