#!/usr/bin/env bash
# Sets up the machine, builds Tarnwell and starts it under Wine on the user's display:
#
#   bash scripts/run.sh [what to load]
#
# What to load is a folder, a file, an archive, an http:// or ftp:// address, or the program's
# own parameters (for example -dir FOLDER -file *.txt); the paths of this machine among them are
# handed over as Wine sees them. Without an argument Tarnwell shows its intro text. The setup
# needs root (sudo is used when it is there).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY is not set); Tarnwell needs an X display to open its window" >&2
  exit 1
fi

if [ "$(id -u)" = 0 ]; then
  bash "$here/setup.sh"
elif command -v sudo >/dev/null; then
  sudo bash "$here/setup.sh"
else
  echo "run: the setup installs packages and needs root (or sudo)" >&2
  exit 1
fi

if ! timeout 20 xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "run: cannot open the display $DISPLAY" >&2
  exit 1
fi

source "$here/wine-env.sh"
if [ "$TARNWELL_ARCH" != i686 ]; then
  echo "run: this machine cannot run 32-bit code; starting the 64-bit build of the same sources"
fi
bash "$here/build.sh" tarnwell >/dev/null
wine_ready

args=()
for arg in "$@"; do
  if [ -e "$arg" ]; then
    path="$(realpath "$arg")"
    args+=("Z:${path//\//\\}")
  else
    args+=("$arg")
  fi
done
exec "$WINE_LOADER" "$BUILD_DIR/tarnwell.exe" "${args[@]}"
