#!/usr/bin/env bash
# Runs the screenshot tests of the view tests: a test paints and asks for a screenshot with a
# "ready" file; this script then plays the test's mouse and key steps, if it wrote any, and
# takes a screenshot of the X display from outside Wine as shot.png, which the test reads
# back, keeps under its own name and checks. A "click" file holding a screen point asks for a
# click of the left mouse button there at once; an "xdotool" file holds the arguments of any
# other real input, and goes once it was sent. Arguments: the test program, a folder for the
# files, and the tests to run (a gtest filter).
set -euo pipefail
program="$1"
folder="$2"
filter="${3:-PaintWindow.Screenshot*}"
source "$(dirname "$0")/../../scripts/wine-env.sh"
rm -rf "$folder"
mkdir -p "$folder"
TARNWELL_SCREENSHOT_DIR="$folder" "$WINE_LOADER" "$program" --gtest_filter="$filter" &
test_pid=$!
for _ in $(seq 1 3000); do
  if ! kill -0 "$test_pid" 2>/dev/null; then break; fi
  if [ -f "$folder/click" ]; then
    read -r x y < "$folder/click"
    rm "$folder/click"
    xdotool mousemove "$x" "$y" click 1
  fi
  if [ -f "$folder/xdotool" ]; then
    # shellcheck disable=SC2046
    xdotool $(cat "$folder/xdotool") || echo "xdotool failed: $(cat "$folder/xdotool")" >&2
    rm "$folder/xdotool"
  fi
  if [ -f "$folder/ready" ]; then
    # Steps the test wrote, one xdotool command a line, are played first.
    if [ -f "$folder/steps" ]; then
      while read -r step; do xdotool ${step%$'\r'}; done <"$folder/steps"
      rm "$folder/steps"
      sleep 1
    fi
    import -window root "$folder/shot.part.png"
    rm "$folder/ready"
    mv "$folder/shot.part.png" "$folder/shot.png"
  fi
  sleep 0.1
done
wait "$test_pid"
