#!/usr/bin/env bash
# Runs the button click test of the view tests: the test paints a view with its bars and says
# so in a "ready" file that holds the screen point of a button; this script takes a
# screenshot, clicks that point with xdotool, waits for the test's "clicked" file and takes a
# second screenshot. The test reads both back and checks them. Arguments: the test program,
# a folder for the files.
set -euo pipefail
program="$1"
folder="$2"
source "$(dirname "$0")/../../scripts/wine-env.sh"
rm -rf "$folder"
mkdir -p "$folder"
TARNWELL_SCREENSHOT_DIR="$folder" "$WINE_LOADER" "$program" --gtest_filter='ButtonWindow.*' &
test_pid=$!

# Waits up to 60 s for a file the test writes; false when the test ended first.
wait_for() {
  for _ in $(seq 1 600); do
    if [ -f "$folder/$1" ]; then return 0; fi
    if ! kill -0 "$test_pid" 2>/dev/null; then return 1; fi
    sleep 0.1
  done
  return 1
}

shoot() {
  import -window root "$folder/$1.part.png"
  mv "$folder/$1.part.png" "$folder/$1"
}

if wait_for ready; then
  shoot before.png
  read -r x y < "$folder/ready"
  xdotool mousemove "$x" "$y" click 1
  if wait_for clicked; then shoot after.png; fi
fi
wait "$test_pid"
