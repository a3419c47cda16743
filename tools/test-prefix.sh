#!/usr/bin/env bash
# Prepares a Wine prefix of the tests' own, for tests that install the product or run
# the manager as its own process: what they write (App Paths, the product's machine
# values, the users' profiles) then never touches the checkout's prefix. The
# simulated devices' drivers go into it too, by the x86_64 simdevices.exe, which
# registers their services before any test plugs (a 32-bit program must never be the
# first). A Windows version (win7, win10) and a screen DPI, when given, are set for
# every program of the prefix (tools/prefix-windows.sh).
#   tools/test-prefix.sh <prefix folder> <the x86_64 build's bin folder> [<Windows version> [<DPI>]]
set -euo pipefail
export PALMORA_WINEPREFIX="$1"
bin="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
"$here/wine-prefix.sh"
if [ -n "${3:-}" ]; then "$here/prefix-windows.sh" "$3" ${4:+"$4"}; fi
"$WINE64" "$bin/simdevices.exe" install
