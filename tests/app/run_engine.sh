#!/usr/bin/env bash
# Runs the BraskEngine executable for real on an X server of its own:
#  1. in a copy of the sample game it opens its window with the configured title and size and
#     exits 0 through the normal shutdown on SIGTERM and on SIGINT, writing the global variables
#     back as they were;
#  2. without a configuration file it prints the fatal message and exits 1 without a window.
set -u
engine=$(realpath "$1")
sample=$(realpath "$2")
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/common.sh"

work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill -KILL $server 2>/dev/null; rm -rf "$work"' EXIT

run_until_signal() {  # $1 = signal
    local dir="$work/game-$1"
    cp -r "$sample" "$dir"
    # An old time on the copy, so that the shutdown's rewrite shows even when it writes the same text.
    touch -d @946684800 "$dir/GlobalVariableFile.txt"
    (cd "$dir" && DISPLAY=$display exec "$engine" > "$dir/out.txt" 2>&1) &
    local pid=$!
    wait_for_window "$display" $pid "$dir/out.txt"
    local geometry
    geometry=$(DISPLAY=$display xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    [ "$geometry" = "1280x720" ] || { kill -KILL $pid; fail "window geometry $geometry, expected 1280x720"; }
    wait_for_frames "$display" "$window" $pid "$dir/out.txt"
    kill "-$1" $pid
    wait $pid
    local status=$?
    [ $status -eq 0 ] || { cat "$dir/out.txt"; fail "exit status $status after SIG$1"; }
    grep -q "Config.ini file loaded successfully." "$dir/out.txt" || fail "no load message"
    ! grep -q "was not loaded" "$dir/out.txt" || { cat "$dir/out.txt"; fail "the starting scene was not loaded"; }
    [ -z "$(find "$dir" -name '*.temp' -o -name '*.cmdSave')" ] || fail "scene copies left behind"
    [ "$(stat -c %Y "$dir/GlobalVariableFile.txt")" != 946684800 ] || fail "global variables not written back"
    cmp -s "$sample/GlobalVariableFile.txt" "$dir/GlobalVariableFile.txt" || fail "global variables written back changed"
    echo "ok: window 1280x720, SIG$1 -> exit 0"
}

start_server  # of its own, so that no other window covers the engine's
run_until_signal TERM
run_until_signal INT

empty="$work/empty"
mkdir -p "$empty"
output=$(cd "$empty" && timeout 20 "$engine" 2>&1)
status=$?
[ $status -eq 1 ] || fail "missing configuration: exit status $status, expected 1"
printf '%s\n' "$output" | grep -qx "Fatal Error. Config.ini not found." || fail "missing configuration: got '$output'"
echo "ok: missing configuration -> fatal message, exit 1"

noglobals="$work/noglobals"
cp -r "$sample" "$noglobals"
rm "$noglobals/GlobalVariableFile.txt"
output=$(cd "$noglobals" && timeout 20 "$engine" 2>&1)
status=$?
[ $status -eq 1 ] || fail "missing global variables: exit status $status, expected 1"
printf '%s\n' "$output" | grep -q "^Global Variable File missing" || fail "missing global variables: got '$output'"
echo "ok: missing global-variable file -> message, exit 1"
echo "4 passed, 0 failed"
