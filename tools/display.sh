#!/usr/bin/env bash
# Starts or stops the X display the tests and the main job run on: the Xorg dummy
# driver with a 1024x768 primary monitor and an 800x480 monitor to its right,
# which Wine lists as \\.\DISPLAY1 and \\.\DISPLAY2.
#   tools/display.sh start | stop | status
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

n="${DISPLAY#:}"
pidfile="$PALMORA_STATE/xorg.pid"
conf="$PALMORA_STATE/xorg-dummy.conf"

write_config() {
  mkdir -p "$PALMORA_STATE"
  cat > "$conf" <<'CONF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "mon"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "mon"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2048 1024
  EndSubSection
EndSection
CONF
}

running() {
  [ -s "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

two_monitors() {
  xrandr 2>/dev/null | grep -q '^DUMMY1 connected 800x480+1024+0'
}

start() {
  if running && two_monitors; then return 0; fi
  running && stop
  write_config
  if [ -e "/tmp/.X${n}-lock" ]; then
    local owner
    owner=$(tr -d ' ' < "/tmp/.X${n}-lock" 2>/dev/null || true)
    if [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null; then
      echo "display $DISPLAY is used by another X server (pid $owner); set PALMORA_DISPLAY or edit $PALMORA_STATE/display" >&2
      exit 1
    fi
    rm -f "/tmp/.X${n}-lock" "/tmp/.X11-unix/X${n}"
  fi
  Xorg "$DISPLAY" -config "$conf" -noreset -nolisten tcp \
       -logfile "$PALMORA_STATE/xorg.log" >"$PALMORA_STATE/xorg.out" 2>&1 &
  echo $! > "$pidfile"
  for _ in $(seq 1 100); do
    xrandr >/dev/null 2>&1 && break
    sleep 0.1
  done
  xrandr >/dev/null 2>&1 || { echo "X server $DISPLAY did not start; see $PALMORA_STATE/xorg.log" >&2; exit 1; }
  xrandr --newmode "800x480_60" 29.5 800 824 896 992 480 483 493 500 -hsync +vsync 2>/dev/null || true
  xrandr --addmode DUMMY1 800x480_60
  xrandr --output DUMMY0 --mode 1024x768 --primary --output DUMMY1 --mode 800x480_60 --right-of DUMMY0
  two_monitors || { echo "the second monitor is missing on $DISPLAY" >&2; exit 1; }
}

stop() {
  # Wine's server holds the display open; end it first.
  "$WINESERVER" -k 2>/dev/null || true
  if running; then
    kill "$(cat "$pidfile")" 2>/dev/null || true
    for _ in $(seq 1 50); do running || break; sleep 0.1; done
  fi
  rm -f "$pidfile"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) if running && two_monitors; then echo "running on $DISPLAY"; else echo "stopped"; exit 1; fi ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
