#!/usr/bin/env bash
# Runs the screenshot test of the view tests: the test paints a composed view and says so in
# a "ready" file; this script then takes a screenshot of the X display from outside Wine,
# which the test reads back and checks. Arguments: the test program, a folder for the files.
set -euo pipefail
program="$1"
folder="$2"
source "$(dirname "$0")/../../scripts/wine-env.sh"
rm -rf "$folder"
mkdir -p "$folder"
TARNWELL_SCREENSHOT_DIR="$folder" "$WINE_LOADER" "$program" --gtest_filter='PaintWindow.Screenshot*' &
test_pid=$!
for _ in $(seq 1 600); do
  if [ -f "$folder/ready" ] || ! kill -0 "$test_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -f "$folder/ready" ]; then
  import -window root "$folder/shot.part.png"
  mv "$folder/shot.part.png" "$folder/shot.png"
fi
wait "$test_pid"
