#!/usr/bin/env bash
# Sets up the machine, builds both presets and runs every test under Wine.
#   tools/test.sh [extra ctest arguments, e.g. -R CmdLine]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
cd "$PALMORA_ROOT"

"$here/setup.sh"

# The shipped 32-bit product: compiled and linked (this machine cannot run it).
cmake --preset win32 >/dev/null
cmake --build --preset win32
"$here/check-exports.sh" build/win32/bin
"$here/check-xp-imports.sh" build/win32/bin
/usr/bin/python3 "$here/check-manifests.py" build/win32/bin build/win32/installer/TapdeckSetup.exe

# The 64-bit build, whose tests run under Wine.
cmake --preset win64 >/dev/null
cmake --build --preset win64

"$here/display.sh" start
trap '"$here/display.sh" stop' EXIT
# One Wine server for the whole run, so test programs never start while it shuts down.
"$WINESERVER" -p 2>/dev/null || true
# The simulated devices' drivers, just built, go into the prefix before any test plugs one.
"$here/wine-run.sh" build/win64/bin/simdevices.exe install
jobs=$(nproc); [ "$jobs" -gt 6 ] && jobs=6
ctest --preset win64 -j "$jobs" "$@"
