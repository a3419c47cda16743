#!/usr/bin/env bash
# Times the phases of a run, so that a slow phase stands out in the CI log.
#   tools/ci-time.sh start                    forget the phases of an earlier run
#   tools/ci-time.sh phase <name> <command>   run the command as a phase; prints its
#                                             wall-clock and CPU seconds when it ends
#   tools/ci-time.sh summary                  the table of this run's phases
# The phases are kept in .state/ci-phases (PALMORA_CI_PHASES names another file). A
# phase's CPU time is its processes' own (user and system), not the machine's.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
log="${PALMORA_CI_PHASES:-$PALMORA_STATE/ci-phases}"

now() { date +%s.%N; }
# User plus system seconds of this shell's ended children, into `cpu`. `times` must
# run in this shell itself: a subshell would count only its own children.
children_cpu() {
  local file
  file=$(mktemp)
  times > "$file"
  cpu=$(awk 'function sec(x,  m) { m = x; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", x); sub(/s$/, "", x); return m * 60 + x }
             NR == 2 { printf "%.1f", sec($1) + sec($2) }' "$file")
  rm -f "$file"
}

case "${1:-}" in
  start)
    mkdir -p "$(dirname "$log")"
    : > "$log"
    ;;
  phase)
    [ $# -ge 3 ] || { echo "usage: $0 phase <name> <command...>" >&2; exit 2; }
    name="$2"; shift 2
    mkdir -p "$(dirname "$log")"
    echo "ci-time: ${name}: started $(date '+%H:%M:%S')"
    begin=$(now)
    "$@"
    status=$?
    wall=$(awk -v a="$begin" -v b="$(now)" 'BEGIN { printf "%.0f", b - a }')
    children_cpu
    printf '%s\t%s\t%s\t%s\n' "$name" "$wall" "$cpu" "$status" >> "$log"
    printf 'ci-time: %s: %s s wall, %s s CPU, exit %s\n' "$name" "$wall" "$cpu" "$status"
    exit $status
    ;;
  summary)
    [ -s "$log" ] || exit 0
    awk -F'\t' -v cores="$(nproc)" '
      BEGIN { printf "ci-time: phases of this run (%d cores, load %s)\n", cores, "'"$(cut -d' ' -f1-3 /proc/loadavg)"'" }
      { printf "ci-time:   %-24s %6d s wall %8.0f s CPU%s\n", $1, $2, $3, ($4 == 0 ? "" : "  FAILED (" $4 ")"); wall += $2; cpu += $3 }
      END { printf "ci-time:   %-24s %6d s wall %8.0f s CPU (%d min %02d s)\n", "all", wall, cpu, wall / 60, wall % 60 }' "$log"
    ;;
  *)
    echo "usage: $0 start | phase <name> <command...> | summary" >&2
    exit 2
    ;;
esac
