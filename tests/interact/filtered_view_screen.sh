#!/usr/bin/env bash
# Shows the Filtered Result View in a real view window, takes a screenshot of the X display
# with ImageMagick's import while the test holds the window open, and checks that every list
# row with text shows ink and every empty row none. The screenshot stays in the work folder.
# Usage: filtered_view_screen.sh <test program> <work folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/wine-env.sh"
program="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
export TARNWELL_SHOT_DIR="Z:${work//\//\\}"
"$WINE_LOADER" "$program" --gtest_filter='FilteredViewScreen.*' &
pid=$!
for _ in $(seq 1 1200); do
  [ -f "$work/ready" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$work/ready" ]; then
  wait "$pid" || true
  echo "the view was not shown"
  exit 1
fi
import -window root "$work/filtered_view.png"
touch "$work/taken"
wait "$pid"
/usr/bin/python3 "$here/check_screen_rows.py" "$work/filtered_view.png" "$work/layout.txt"
