#!/usr/bin/env bash
# Runs the BraskEngine executable on an X server of its own and kills that server under it: the
# engine must end within a few seconds with a message naming the lost display and status 1,
# having written the global-variable file (as a normal exit does) and left no scene copies.
set -u
engine=$(realpath "$1")
sample=$(realpath "$2")
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/common.sh"

work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill -KILL $server 2>/dev/null; rm -rf "$work"' EXIT

start_server

game="$work/game"
cp -r "$sample" "$game"
touch -d '2001-01-01 00:00' "$game/GlobalVariableFile.txt"
(cd "$game" && DISPLAY=$display exec "$engine" > "$game/out.txt" 2>&1) &
pid=$!
wait_for_window "$display" $pid "$game/out.txt"
wait_for_frames "$display" "$window" $pid "$game/out.txt"

kill -KILL $server
server=""
for tries in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then
    kill -KILL $pid
    cat "$game/out.txt"
    fail "still running 5 s after the display was lost"
fi
wait $pid
status=$?
[ $status -eq 1 ] || { cat "$game/out.txt"; fail "exit status $status, expected 1"; }
grep -qx "Lost the connection to the display $display: the engine stops." "$game/out.txt" ||
    { cat "$game/out.txt"; fail "no message naming $display"; }
[ "$game/GlobalVariableFile.txt" -nt "$work/display" ] || fail "the global-variable file was not written"
cmp -s "$sample/GlobalVariableFile.txt" "$game/GlobalVariableFile.txt" || fail "the global-variable file changed"
[ -z "$(find "$game" -name '*.temp' -o -name '*.cmdSave')" ] || fail "scene copies left behind"
echo "ok: display lost -> message, files written, exit 1"
echo "1 passed, 0 failed"
