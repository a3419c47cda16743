#!/usr/bin/env bash
# Starts or stops the X display the tests and the main job run on: the Xorg dummy
# driver with five monitors in a row, which Wine lists in this order:
#   \\.\DISPLAY1 1024x768 at 0,0 (primary)
#   \\.\DISPLAY2  800x480 at 1024,0 (the simulated touch monitor of model 102)
#   \\.\DISPLAY3  800x480 at 1824,0 (a second touch monitor, or one more TV screen)
#   \\.\DISPLAY4 1024x600 at 2624,0 (the wireless models' size)
#   \\.\DISPLAY5 1920x1080 at 3648,0 (the size the interface is designed for)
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
    Virtual 5568 1080
  EndSubSection
EndSection
CONF
}

running() {
  [ -s "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

# Output, mode and where it lies, left to right.
monitors=(
  "DUMMY0 1024x768 0x0"
  "DUMMY1 800x480_60 1024x0"
  "DUMMY2 800x480_60 1824x0"
  "DUMMY3 1024x600_60 2624x0"
  "DUMMY4 1920x1080_60 3648x0"
)

# A full query (xrandr without options) also makes the server report newly used
# outputs as connected; Wine asks only for the current state.
all_monitors() {
  local shown m
  shown=$(xrandr 2>/dev/null) || return 1
  for m in "${monitors[@]}"; do
    set -- $m
    grep -q "^$1 connected \\(primary \\)\\?${2%_60}+${3/x/+}" <<<"$shown" || return 1
  done
}

start() {
  if running && all_monitors; then return 0; fi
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
  xrandr --newmode "1024x600_60" 49.0 1024 1072 1168 1312 600 603 613 624 -hsync +vsync 2>/dev/null || true
  xrandr --newmode "1920x1080_60" 173.0 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync 2>/dev/null || true
  local layout=() m
  for m in "${monitors[@]}"; do
    set -- $m
    [ "$1" = DUMMY0 ] || xrandr --addmode "$1" "$2"
    layout+=(--output "$1" --mode "$2" --pos "$3")
  done
  xrandr "${layout[@]}" --output DUMMY0 --primary
  all_monitors || { echo "a monitor is missing on $DISPLAY" >&2; exit 1; }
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
  status) if running && all_monitors; then echo "running on $DISPLAY"; else echo "stopped"; exit 1; fi ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
