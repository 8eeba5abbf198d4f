#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine.
# Idempotent: what is already present is skipped. Runs as root, non-interactive.
set -euo pipefail

DEPS_ROOT="${TARNWELL_DEPS:-/opt/tarnwell-deps}"
export DEBIAN_FRONTEND=noninteractive

need_pkgs=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev cmake make googletest dpkg-dev
           wine wine32:i386 wine64 xvfb xdotool xclip imagemagick 7zip python3 python3-pyftpdlib)
# The generator of the system's pictures (resources/images/make_images.py).
need_pkgs+=(python3-pil fonts-dejavu-core fonts-dejavu-extra)
need_pkgs+=(ripgrep)  # the baseline of the search benchmark
# Wine has no "Courier New" or "Fixedsys": the fixed-pitch face it falls back to for the main
# fonts, with Courier New's metrics.
need_pkgs+=(fonts-liberation)

missing=()
for p in "${need_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

src_list=/etc/apt/sources.list.d/tarnwell-src.sources
updated=0
apt_update() { [ "$updated" = 1 ] || { apt-get update -qq; updated=1; }; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
if [ ! -f "$src_list" ]; then
  cat > "$src_list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi

if [ "${#missing[@]}" -gt 0 ]; then
  apt_update
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

TOOLCHAIN="$(cd "$(dirname "$0")/.." && pwd)/scripts/mingw-toolchain.cmake"

# Builds one library from Debian's source package with the project's toolchain.
build_dep() {
  local arch="$1" pkg="$2" marker="$3"; shift 3
  local DEPS_PREFIX="$DEPS_ROOT/$arch"
  [ -f "$DEPS_PREFIX/$marker" ] && return 0
  apt_update
  local work; work="$(mktemp -d)"
  (
    cd "$work"
    # The index can name a version whose files are not served; try the listed ones in turn.
    local v ok=0
    for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2}'); do
      rm -rf ./*
      if apt-get source -qq --download-only "$pkg=$v" >/dev/null 2>&1; then ok=1; break; fi
    done
    [ "$ok" = 1 ] || { echo "setup: no source of $pkg could be fetched" >&2; exit 1; }
    dpkg-source -x ./*.dsc src >/dev/null
    cmake -S src -B build -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DTARNWELL_ARCH="$arch" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DCMAKE_PREFIX_PATH="$DEPS_PREFIX" "$@" >/dev/null
    cmake --build build -j"$(nproc)" >/dev/null
    cmake --install build >/dev/null
  )
  rm -rf "$work"
}

for arch in i686 x86_64; do
  build_dep "$arch" libjpeg-turbo lib/libjpeg.a \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  build_dep "$arch" libpng1.6 lib/libpng16.a \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
    -DZLIB_ROOT=/usr/$arch-w64-mingw32
done
echo "setup: ready"
