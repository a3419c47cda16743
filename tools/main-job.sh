#!/usr/bin/env bash
# The main job: sets up the machine, builds the 64-bit programs and shows the road of
# one touch under Wine on the two-monitor test display. A simulated touch monitor is
# plugged (touch controller, display adapter on the 800x480 monitor, USB hub), the
# main program Tapdeck.exe is started on it with the manager's command line and
# prints what it does (start-up, its monitor and touch device, each touch calibrated
# to the monitor) while a tap and a drag are played into the controller; then it is
# closed with the manager's close code and the monitor is unplugged.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
cd "$PALMORA_ROOT"

"$here/setup.sh"
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target mainjob

"$here/display.sh" start
trap '"$here/display.sh" stop' EXIT
"$WINESERVER" -p 2>/dev/null || true
# The simulated devices' drivers, just built, go into the prefix first.
"$here/wine-run.sh" build/win64/bin/simdevices.exe install
"$here/wine-run.sh" build/win64/bin/mainjob.exe
