#!/usr/bin/env bash
# Start to first painted text: the program started on a folder tree until its first view has
# painted the loaded text (timed from outside by the end-to-end probe, which watches the
# program's start-up-done byte), against the headless load of the same tree in the same run.
#   bench/startup_bench.sh FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/wine-env.sh"
bash "$here/../scripts/build.sh" startup_bench tarnwell tarn_probe >/dev/null
program="$BUILD_DIR/tarnwell.exe"
tools=$([ "$TARNWELL_ARCH" = i686 ] && echo i686 || echo x86_64)-w64-mingw32
base=$("$tools-objdump" -p "$program" | awk '/^ImageBase/ {print $2}')
symbol=$("$tools-nm" "$program" | awk '$3 == "gStartupDone" || $3 == "_gStartupDone" {print $1}')
rva=$(printf '0x%x' $((16#$symbol - 16#$base)))
display=":$(( 500 + RANDOM % 400 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
# Wine's desktop process follows the display it was started on: it goes with the display.
trap 'wineserver -k >/dev/null 2>&1 || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY="$display"
# The whole tree loads without the load-limit question.
export TARN_CONFIG="maxload:4000"
wine_ready
tree="Z:${1//\//\\}"
read -r headless files lines < <("$here/../scripts/wine-run.sh" "$BUILD_DIR/bench/startup_bench.exe" "$tree" | tr -d '\r')
best=""
for round in 1 2 3; do
  ms=$("$here/../scripts/wine-run.sh" "$BUILD_DIR/tests/tarn_probe.exe" launch "$rva" "Z:${program//\//\\}" "$tree" | tr -d '\r')
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "program start on $files files, $lines lines: $best ms to the first painted text, headless load $headless ms"
awk -v s="$best" -v h="$headless" -v b="$TARNWELL_ARCH build" \
  'BEGIN { printf "start to first painted text: %.2f x the headless load (%s, target <= 1.1)\n", s / h, b }'
