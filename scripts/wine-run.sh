#!/usr/bin/env bash
# CTest's emulator: runs one Windows program under Wine with the project's prefix.
source "$(dirname "$0")/wine-env.sh"
exec "$WINE_LOADER" "$@"
