#!/usr/bin/env bash
# Runs the screenshot test of the view tests: the test paints a composed view and says so in
# a "ready" file; this script then plays the test's mouse steps, if it wrote any, and takes a
# screenshot of the X display from outside Wine, which the test reads back and checks.
# Arguments: the test program, a folder for the files, and optionally the tests to run
# (PaintWindow.Screenshot* without).
set -euo pipefail
program="$1"
folder="$2"
filter="${3:-PaintWindow.Screenshot*}"
source "$(dirname "$0")/../../scripts/wine-env.sh"
rm -rf "$folder"
mkdir -p "$folder"
TARNWELL_SCREENSHOT_DIR="$folder" "$WINE_LOADER" "$program" --gtest_filter="$filter" &
test_pid=$!
for _ in $(seq 1 600); do
  if [ -f "$folder/ready" ] || ! kill -0 "$test_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -f "$folder/ready" ]; then
  # Mouse and key steps the test wrote, one xdotool command a line, are played first.
  if [ -f "$folder/steps" ]; then
    while read -r step; do xdotool ${step%$'\r'}; done <"$folder/steps"
    sleep 1
  fi
  import -window root "$folder/shot.part.png"
  mv "$folder/shot.part.png" "$folder/shot.png"
fi
wait "$test_pid"
