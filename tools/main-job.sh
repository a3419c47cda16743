#!/usr/bin/env bash
# The main job: sets up the machine, builds the 64-bit product and its installer, and
# runs the product as a user does, under Wine on the test display: the installer
# installs it silently, a simulated touch monitor is plugged, "Tapdeck Manager.exe"
# starts as the start-up entry starts it and runs the main program Tapdeck.exe on
# the monitor; touches, a second monitor, and the manager's Exit follow. Screenshots
# of each step go to build/win64/screens/main-job/.
#
# The job runs in a Wine prefix of its own (.state/mainjob-prefix), set to Windows 10:
# the installed product stays there, apart from the prefix the tests use.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export PALMORA_WINEPREFIX="${PALMORA_WINEPREFIX:-$here/../.state/mainjob-prefix}"
source "$here/env.sh"
cd "$PALMORA_ROOT"

"$here/setup.sh"
"$here/prefix-windows.sh" win10
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target mainjob

"$here/display.sh" start
trap '"$WINESERVER" -k 2>/dev/null || true; "$here/display.sh" stop' EXIT
# The display's third monitor (\\.\DISPLAY3, 800x480 right of the second) takes the
# second touch monitor.
"$WINESERVER" -p 2>/dev/null || true
# The simulated devices' drivers, just built, go into the prefix first.
"$here/wine-run.sh" build/win64/bin/simdevices.exe install
"$here/wine-run.sh" build/win64/bin/mainjob.exe
