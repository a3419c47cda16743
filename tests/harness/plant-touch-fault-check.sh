#!/usr/bin/env bash
# tests/harness/plant-touch-fault.sh plants each of its faults into the sources as they
# stand (its entry line found once, the planted lines in after it) and puts every file
# back byte for byte; a copy it cannot make stops it before anything changes. It writes
# a file beside the source and moves it into place (never in place), refuses a tree
# another run holds or where any file it plants into holds a planted fault still, and
# leaves a file changed while the fault was planted as it is, beside the file as it
# was. Given a Ninja build of the checkout, each planted file also compiles (syntax
# only) as the build compiles the file it stands for. Planted into copies of this
# checkout's files, never into the checkout.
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

for fault in drop split stall end readerstall memoryhold; do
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

touch_file=shell/core/app/main/TapdeckDlgTouch.cpp
put_tree_back() { cp "$source/$touch_file" "$tree/$touch_file"; }

# The planted file is a new file moved into the source's place, not the source
# written over.
before=$(stat -c %i "$tree/$touch_file")
during=$(bash "$plant" --check stall 3 "$tree" stat -c %i 2>/dev/null | grep -xE "[0-9]+" | tail -1)
if [ -z "$during" ] || [ "$during" = "$before" ]; then
  echo "FAIL: the planted file was written in place (inode $before, planted $during)"
  failed=1
fi
same_as_source || { echo "FAIL: planting through a new file left the files changed"; failed=1; }
echo "written beside and moved into place: inode $before, planted $during"

# A second run while one holds the tree changes nothing.
out=$(bash "$plant" --check stall 3 "$tree" bash "$plant" --check drop 3 "$tree" 2>&1)
rc=$?
if [ $rc -eq 0 ] || ! grep -q 'another plant-touch-fault run holds' <<<"$out"; then
  echo "FAIL: a second run in a tree another holds was not refused: exit $rc: $out"
  failed=1
fi
same_as_source || { echo "FAIL: two runs in one tree left the files changed"; failed=1; }
echo "a second run in the tree: exit $rc"

# A tree whose file still holds a planted fault (a run killed before it put it back).
printf '// planted fault: left by a run cut short\n' >>"$tree/$touch_file"
cp "$tree/$touch_file" "$tree/left-planted"
out=$(bash "$plant" --check drop 3 "$tree" 2>&1)
rc=$?
if [ $rc -ne 4 ] || ! cmp -s "$tree/$touch_file" "$tree/left-planted"; then
  echo "FAIL: a file still planted was not refused or changed: exit $rc: $out"
  failed=1
fi
rm -f "$tree/left-planted"
put_tree_back
echo "a file still planted: exit $rc"

# ... also when the fault still planted is in another file than the one planting now.
reader_file=devicelink/src/HidDeviceList.cpp
printf '// planted fault: left by a run cut short\n' >>"$tree/$reader_file"
out=$(bash "$plant" --check drop 3 "$tree" 2>&1)
rc=$?
if [ $rc -ne 4 ] || ! cmp -s "$tree/$touch_file" "$source/$touch_file"; then
  echo "FAIL: a fault still planted in another file was not refused, or the file was changed: exit $rc: $out"
  failed=1
fi
cp "$source/$reader_file" "$tree/$reader_file"
echo "a fault still planted in another file: exit $rc"

# A file edited while the fault was planted stays as it is, and so does the copy of
# the file as it was.
out=$(bash "$plant" --check drop 3 "$tree" sh -c 'echo "// an edit made meanwhile" >>"$1"' _ 2>&1)
rc=$?
kept=$(sed -n 's/.*the file as it was before is \(.*\): put it back by hand.*/\1/p' <<<"$out")
if [ $rc -ne 3 ] || ! grep -q 'an edit made meanwhile' "$tree/$touch_file" ||
  ! grep -q 'planted fault' "$tree/$touch_file" || [ -z "$kept" ] || ! cmp -s "$kept" "$source/$touch_file"; then
  echo "FAIL: a file edited meanwhile was not left beside the file as it was: exit $rc: $out"
  failed=1
fi
[ -n "$kept" ] && rm -f "$kept"
put_tree_back
echo "a file edited meanwhile: exit $rc, both kept"
same_as_source || { echo "FAIL: the files were not put back after the checks"; failed=1; }
exit $failed
