#!/usr/bin/env bash
# Runs the BraskEngine executable in game mode on a copy of the sample game without its script
# assembly (Mono.dll), on an X server of its own: it prints "Failed to load Mono Assembly" once
# and ends with status 1 through the normal shutdown (the global variables written back, no
# scene copies left), without a stream of warnings.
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
rm -f "$game/Mono.dll"
touch -d @946684800 "$game/GlobalVariableFile.txt"
(cd "$game" && DISPLAY=$display exec timeout 60 "$engine" > "$game/out.txt" 2>&1)
status=$?
[ $status -eq 1 ] || { cat "$game/out.txt"; fail "exit status $status, expected 1"; }
[ "$(grep -c '^Failed to load Mono Assembly$' "$game/out.txt")" -eq 1 ] ||
    { cat "$game/out.txt"; fail "not one line \"Failed to load Mono Assembly\""; }
# The one scripted entity of the sample scene may be named once as it goes; never a stream.
[ "$(grep -c 'Empty MonoClas' "$game/out.txt")" -le 1 ] || { cat "$game/out.txt"; fail "repeated warnings"; }
! grep -q 'Found.*Found' "$game/out.txt" || { cat "$game/out.txt"; fail "warnings without line ends"; }
[ "$(stat -c %Y "$game/GlobalVariableFile.txt")" != 946684800 ] || fail "global variables not written back"
cmp -s "$sample/GlobalVariableFile.txt" "$game/GlobalVariableFile.txt" || fail "global variables written back changed"
[ -z "$(find "$game" -name '*.temp' -o -name '*.cmdSave')" ] || fail "scene copies left behind"
echo "ok: game mode without Mono.dll -> message, normal shutdown, exit 1"
echo "1 passed, 0 failed"
