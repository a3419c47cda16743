#!/usr/bin/env bash
# Runs a Windows program of the x86_64 build under the project's Wine prefix and display.
# CTest uses it as the cross-compiling emulator.
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
exec "$WINE64" "$@"
