#!/usr/bin/env bash
# tests/harness/plant-touch-fault.sh plants each of its faults into the sources as they
# stand (its entry line found once, the planted lines in after it) and puts every file
# back byte for byte; a copy it cannot make stops it before anything changes. Given a
# Ninja build of the checkout, each planted file also compiles (syntax only) as the
# build compiles the file it stands for. Planted into copies of this checkout's files,
# never into the checkout.
#   plant-touch-fault-check.sh <plant-touch-fault.sh> <source root> [<ninja> <build dir>]
set -uo pipefail
plant="$1" source="$2" ninja="${3:-}" build="${4:-}"
files="shell/core/app/main/TapdeckDlgTouch.cpp devicelink/src/HidDeviceList.cpp"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for file in $files; do
  mkdir -p "$tree/$(dirname "$file")" && cp "$source/$file" "$tree/$file" || { echo "FAIL: no copy of $file"; exit 1; }
done
failed=0
same_as_source() {
  for file in $files; do cmp -s "$source/$file" "$tree/$file" || return 1; done
}
# The build's command for a source file of the checkout (relative path), found among
# the objects of the same name.
build_command() {
  local object command
  for object in $("$ninja" -C "$build" -t targets all | sed -n "s|^\([^:]*/$(basename "$1")\.obj\): .*|\1|p"); do
    command=$("$ninja" -C "$build" -t commands -s "$object")
    [[ "$command" == *" -c $source/$1"* ]] && { printf '%s\n' "$command" | sed -E "s| -MD -MT [^ ]+ -MF [^ ]+||; s| -o [^ ]+| -fsyntax-only|"; return; }
  done
}
# The planted file compiled in the checkout's file's place: its own headers from beside it.
compiles_as() {  # <file> <planted copy>
  local command
  command=$(build_command "$1")
  [ -n "$command" ] || { echo "no build command for $1"; return 1; }
  command="${command/" -c $source/$1"/ -c $2} -iquote $source/$(dirname "$1")"
  (cd "$build" && eval "$command")
}
check_command=()
if [ -n "$build" ]; then
  export -f build_command compiles_as
  export ninja build source
  check_command=(bash -c 'compiles_as "$1" "$2"' _)
fi

for fault in drop split stall end readerstall; do
  file=shell/core/app/main/TapdeckDlgTouch.cpp
  [ "$fault" = readerstall ] && file=devicelink/src/HidDeviceList.cpp
  out=$(bash "$plant" --check "$fault" 3 "$tree" ${check_command[@]+"${check_command[@]}" "$file"} 2>&1)
  rc=$?
  added=$(grep -c '^+ ' <<<"$out")
  if [ $rc -ne 0 ] || [ "$added" -lt 5 ] || ! grep -q '^+.*planted fault' <<<"$out"; then
    echo "FAIL: $fault was not planted${build:+ or did not compile} (exit $rc, $added lines added):"
    echo "$out"
    failed=1
  else
    echo "$fault: planted $added lines${build:+, compiled}"
  fi
  same_as_source || { echo "FAIL: $fault left the files changed"; failed=1; }
done

# No copy, no change.
out=$(TMPDIR="$tree/none" bash "$plant" --check drop 3 "$tree" 2>&1)
rc=$?
if [ $rc -eq 0 ] || ! grep -q 'nothing changed' <<<"$out"; then
  echo "FAIL: planting without a copy: exit $rc: $out"
  failed=1
fi
same_as_source || { echo "FAIL: planting without a copy changed the files"; failed=1; }
echo "without a copy: exit $rc"

bash "$plant" --check crumble 3 "$tree" >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL: an unknown fault was not refused"; failed=1; }
exit $failed
