# Common settings of the project's scripts; sourced, never run.
# Every checkout keeps its own state (dependency sources, Wine prefix, X display),
# so two checkouts on one machine never disturb each other.

PALMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PALMORA_STATE="${PALMORA_STATE:-$PALMORA_ROOT/.state}"
PALMORA_DEPS="$PALMORA_STATE/deps"
export WINEPREFIX="${PALMORA_WINEPREFIX:-$PALMORA_STATE/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko download prompts in a new prefix, and no menu entries on this
# machine for the shortcuts installers make inside Wine.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}"
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# A Wine prefix binds its desktop to the display of its first run, so each
# checkout picks its display number once and keeps it.
palmora_display_number() {
  local file="$PALMORA_STATE/display"
  if [ -n "${PALMORA_DISPLAY:-}" ]; then
    echo "${PALMORA_DISPLAY#:}"
  elif [ -s "$file" ]; then
    cat "$file"
  else
    mkdir -p "$PALMORA_STATE" "$PALMORA_ROOT/.state"
    # One choice at a time in a checkout, so that test machines made side by side, or
    # in separate runs, never share a number: skip displays in use and those the
    # checkout's other states keep for their prefixes.
    local guard
    exec {guard}>"$PALMORA_ROOT/.state/display-choice.lock"
    flock "$guard"
    local kept=" $(cat "$PALMORA_ROOT/.state/display" "$PALMORA_ROOT"/build/*/machines/*/display 2>/dev/null | tr '\n' ' ') "
    # Start from a number derived from the checkout's path.
    local n=$(( 60 + $(printf '%s' "$PALMORA_ROOT" | cksum | cut -d' ' -f1) % 200 ))
    while [ -e "/tmp/.X${n}-lock" ] || [[ "$kept" == *" $n "* ]]; do n=$(( n + 1 )); done
    echo "$n" > "$file"
    exec {guard}>&-
    echo "$n"
  fi
}
export DISPLAY=":$(palmora_display_number)"
