#!/usr/bin/env bash
# The main job: sets up the machine, builds the product and its installer, and runs
# the product as a user does, under Wine on the test display: the installer installs
# it silently, a simulated touch monitor is plugged, "Tapdeck Manager.exe" starts as
# the start-up entry starts it and runs the main program Tapdeck.exe on the monitor;
# touches, a second monitor, and the manager's Exit follow. Screenshots of each step
# go to build/<build>/screens/main-job/.
#
# Where the machine runs 32-bit programs (tools/runs-32bit.sh) the job installs the
# shipped 32-bit product (build/win32/installer/TapdeckSetup.exe) and drives it with
# the 32-bit job, beside the x86_64 build's simulated drivers, as 64-bit Windows runs
# 64-bit drivers beside 32-bit programs; elsewhere it installs the 64-bit build's.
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
if "$here/runs-32bit.sh" wine; then
  job=win32
  cmake --build --preset win64 --target simdevices palmsimhid qvkelvo
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target mainjob
  # The 32-bit job plugs its monitors through the simulation's installer, which finds
  # the drivers and their INF beside it.
  cp build/win64/bin/palmsimhid.sys build/win64/bin/palmsimhid.inf build/win64/bin/qvkelvo.sys build/win32/bin/
else
  job=win64
  cmake --build --preset win64 --target mainjob
fi
echo "job: the $job build's installer and programs"

"$here/display.sh" start
trap '"$WINESERVER" -k 2>/dev/null || true; "$here/display.sh" stop' EXIT
# The display's third monitor (\\.\DISPLAY3, 800x480 right of the second) takes the
# second touch monitor.
"$WINESERVER" -p 2>/dev/null || true
# The simulated devices' drivers, just built, go into the prefix first, and their
# services are registered by the x86_64 installer.
"$here/wine-run.sh" build/win64/bin/simdevices.exe install
"$here/wine-run.sh" "build/$job/bin/mainjob.exe"
