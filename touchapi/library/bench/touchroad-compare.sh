#!/usr/bin/env bash
# The touch road with the product's poll beside the same road with a fixed 8 ms grid
# (touchroad_bench and touchroad_bench --fixed-grid), in turns: every round runs both
# polls at each report period, the order swapped from round to round, so that
# whatever load the machine carries falls on both alike. Prints each run's figures as
# it ends, the machine's load average before and after, and per touch length, period
# and poll the median over the rounds of the 99th percentile, the median latency, the
# lost share and its parts by cause (the road's, the harness's, the controller's under
# Wine, untraced: see touchroad_bench), with the losses in pauses after which the touch
# library's chain began anew.
#
#   touchapi/library/bench/touchroad-compare.sh [--samples N[,N...]] [rounds [touches [periods...]]]
#   (defaults: touches of 6 samples, 5 rounds of 500 touches at report periods of 4, 8
#   and 10 ms; --samples 6,60 plays taps and drags of 60 samples in every round)
#
# Needs the win64 build, the display up (tools/display.sh start), the simulated
# drivers installed (tools/wine-run.sh build/win64/bin/simdevices.exe install) and no
# test using the simulated devices meanwhile.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
lengths=(6)
if [ "${1:-}" = --samples ]; then
  IFS=, read -r -a lengths <<< "${2:?touchroad-compare: --samples needs a length}"
  shift 2
fi
rounds="${1:-5}"
touches="${2:-500}"
shift $(( $# > 2 ? 2 : $# ))
periods=("$@")
[ ${#periods[@]} -gt 0 ] || periods=(4 8 10)

bench="$root/build/win64/bin/touchroad_bench.exe"
[ -f "$bench" ] || { echo "touchroad-compare: no $bench (build the win64 preset)" >&2; exit 1; }
results="$(mktemp)"
trap 'rm -f "$results"' EXIT

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2)); then polls=(product fixed); else polls=(fixed product); fi
  for samples in "${lengths[@]}"; do
    for period in "${periods[@]}"; do
      for poll in "${polls[@]}"; do
        flag=()
        [ "$poll" = fixed ] && flag=(--fixed-grid)
        line="$("$root/tools/wine-run.sh" "$bench" "$touches" --period "$period" --samples "$samples" "${flag[@]}" \
                2>/dev/null | tr -d '\r' | grep '^summary:' || true)"
        if [ -z "$line" ]; then
          echo "round $round: $poll poll at $period ms, touches of $samples samples, gave no figures" >&2
          continue
        fi
        echo "round $round: $line"
        echo "$line" >> "$results"
      done
    done
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

/usr/bin/python3 - "$results" <<'PY'
import re, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    f = dict(re.findall(r"(\w+)=([\w.]+)", line))
    runs.setdefault((int(f["samples"]), float(f["period"]), f["poll"]), []).append(f)
print("\nmedian over the rounds (rounds run); lost: all, then by cause: the road's (of it read late by the library),")
print("the harness's, the controller's, untraced; paused: of the lost, those in pauses after which the library's")
print("chain began anew (counted by cause too), and the pauses (those that cut the touch in two)")
print("samples  report period  poll      p99 ms  median ms  lost %  road % (late)  harness %  contr. %  untraced %  "
      "paused %  pauses (cuts)  runs")
for key in sorted(runs, key=lambda k: (k[0], k[1], k[2] != "product")):
    samples, period, poll = key
    rs = runs[key]
    med = lambda field: statistics.median(float(r.get(field, 0)) for r in rs)
    print(f"{samples:7d}  {period:8.1f} ms    {poll:8s} {med('p99'):7.2f} {med('median'):9.2f} {med('lost'):7.2f} "
          f"{med('road'):7.2f} ({med('readlate'):4.2f}) {med('harness'):10.2f} {med('controller'):9.2f} {med('untraced'):11.2f} {med('paused'):9.2f} "
          f"{med('pauses'):7.0f} ({med('cuts'):.0f})  {len(rs):4d}")
PY
