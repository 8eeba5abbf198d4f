#!/usr/bin/env bash
# Runs a test program under Wine in a Wine prefix made for this run alone and removed after
# it, so that tests may change the registry and the desktop. Its home folder is empty, so
# Wine links no folder of the user's into the prefix.
# Usage: throwaway_prefix.sh <work folder> <program> [arguments...]
source "$(dirname "$0")/../../scripts/wine-env.sh"
work="$1"
shift
rm -rf "$work"
mkdir -p "$work/home"
export WINEPREFIX="$work/prefix" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" TARNWELL_THROWAWAY_PREFIX="$work/prefix"
"$WINE_LOADER" wineboot -i </dev/null >/dev/null 2>&1
"$WINE_LOADER" "$@"
status=$?
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
rm -rf "$work"
exit $status
