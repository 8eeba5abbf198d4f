#!/usr/bin/env bash
# Sets up the machine, builds everything and runs all tests under Wine, with a private
# X display for the tests that open windows. Extra arguments go to ctest.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ "${TARNWELL_SKIP_SETUP:-}" != 1 ]; then
  bash "$here/setup.sh"
fi
source "$here/wine-env.sh"
if [ "$TARNWELL_ARCH" != i686 ]; then
  # The product is the 32-bit build: it must always compile cleanly, even where it cannot run.
  echo "test: this machine cannot run 32-bit code; tests run the $TARNWELL_ARCH build of the same sources"
  TARNWELL_ARCH=i686 bash "$here/build.sh"
fi
bash "$here/build.sh"

display=":$(( 90 + RANDOM % 400 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
cleanup() { wineserver -k >/dev/null 2>&1 || true; kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

wine_ready
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" "$@"
