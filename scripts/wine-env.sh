# Sourced by the build, test and run scripts. TARNWELL_ARCH picks the build (i686, the product,
# or x86_64 for machines whose kernel cannot run 32-bit code); each has its own build folder and
# Wine prefix. Wine is quiet, and time zone and language are fixed so tests see the same clock.
TARNWELL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Answers whether this machine can run 32-bit x86 code at all (Wine's 32-bit loader is one).
can_run_32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

if [ -z "${TARNWELL_ARCH:-}" ]; then
  if can_run_32bit; then TARNWELL_ARCH=i686; else TARNWELL_ARCH=x86_64; fi
fi
export TARNWELL_ARCH
BUILD_DIR="${TARNWELL_BUILD:-$TARNWELL_ROOT/build/$TARNWELL_ARCH}"
if [ "$TARNWELL_ARCH" = i686 ]; then
  WINE_LOADER=/usr/lib/wine/wine
  export WINEARCH=win32
else
  WINE_LOADER=/usr/lib/wine/wine64
  export WINEARCH=win64
fi
export WINEPREFIX="$TARNWELL_ROOT/build/wineprefix-$WINEARCH"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export TZ=UTC
export LANG=C.UTF-8
export LC_ALL=C.UTF-8

wine_ready() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE_LOADER" wineboot -u >/dev/null 2>&1 || true
    wineserver -w
  fi
  # A persistent wineserver makes each test program start fast. Wine's own background
  # services are started here, detached, so that they never hold a test runner's output open.
  wineserver -p >/dev/null 2>&1 || true
  "$WINE_LOADER" wineboot </dev/null >/dev/null 2>&1 || true
}
