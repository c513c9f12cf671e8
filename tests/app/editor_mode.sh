#!/usr/bin/env bash
# Runs the BraskEngine executable in editor mode (EditorActive 1) on an X server of its own:
#  1. SIGTERM ends it through the normal shutdown with status 0, leaving no scene copies and the
#     GUI's layout file with our dock layout;
#  2. killing the X server under it ends it within a few seconds with the lost-display message and
#     status 1, as in game mode.
set -u
engine=$(realpath "$1")
sample=$(realpath "$2")
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/common.sh"

work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill -KILL $server 2>/dev/null; rm -rf "$work"' EXIT

start_editor() {  # $1 = folder
    cp -r "$sample" "$1"
    sed -i 's/^EditorActive .*/EditorActive 1/' "$1/Resources/Config/config.ini"
    (cd "$1" && DISPLAY=$display exec "$engine" > "$1/out.txt" 2>&1) &
    pid=$!
    wait_for_window "$display" $pid "$1/out.txt"
    wait_for_frames "$display" "$window" $pid "$1/out.txt"
}

start_server
game="$work/closed"
start_editor "$game"
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || { cat "$game/out.txt"; fail "exit status $status after SIGTERM"; }
[ -z "$(find "$game" -name '*.temp' -o -name '*.cmdSave')" ] || fail "scene copies left behind"
grep -q '^\[BraskDock\]\[Layout\]$' "$game/imgui.ini" || fail "imgui.ini without the dock layout"
echo "ok: editor mode, SIGTERM -> exit 0, layout kept"

game="$work/lost"
start_editor "$game"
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
[ -z "$(find "$game" -name '*.temp' -o -name '*.cmdSave')" ] || fail "scene copies left behind"
echo "ok: editor mode, display lost -> message, exit 1"
echo "2 passed, 0 failed"
