#!/usr/bin/env bash
# Runs the BraskEngine executable in game mode on hostile copies of the sample game, on an X
# server of its own:
#  1. a pipe or /dev/zero as config.ini or GlobalVariableFile.txt ends the engine at once with the
#     fatal message and status 1, without waiting on the pipe or reading the device;
#  2. a pipe as Mono.dll is not handed to Mono: the game ends with status 1 as without its scripts;
#  3. a StartingScene and board paths in the scene that leave the game folder are refused with a
#     message; the engine runs on and ends with status 0 on SIGTERM.
set -u
engine=$(realpath "$1")
sample=$(realpath "$2")
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/common.sh"

work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill -KILL $server 2>/dev/null; rm -rf "$work"' EXIT
passed=0

start_server

# $1 = name, $2 = file in the game to replace, $3 = fifo or a link target, $4 = the line expected.
fatal_case() {
    local game="$work/$1"
    cp -r "$sample" "$game"
    rm -f "$game/$2"
    if [ "$3" = fifo ]; then mkfifo "$game/$2"; else ln -s "$3" "$game/$2"; fi
    local output status
    # 20 s is far more than a refusal takes; a blocked read would end in timeout's 124.
    output=$(cd "$game" && DISPLAY=$display timeout 20 "$engine" 2>&1)
    status=$?
    [ $status -eq 1 ] || { printf '%s\n' "$output"; fail "$1: exit status $status, expected 1"; }
    printf '%s\n' "$output" | grep -qx "$4" || { printf '%s\n' "$output"; fail "$1: no line '$4'"; }
    echo "ok: $1 -> fatal message, exit 1"
    passed=$((passed + 1))
}

fatal_case config-fifo "Resources/Config/config.ini" fifo "Fatal Error. Config.ini not found."
fatal_case config-zero "Resources/Config/config.ini" /dev/zero "Fatal Error. Config.ini not found."
fatal_case globals-fifo "GlobalVariableFile.txt" fifo "Global Variable File missing"
fatal_case globals-zero "GlobalVariableFile.txt" /dev/zero "Global Variable File missing"

game="$work/mono-fifo"
cp -r "$sample" "$game"
rm -f "$game/Mono.dll"
mkfifo "$game/Mono.dll"
(cd "$game" && DISPLAY=$display exec timeout 60 "$engine" > "$game/out.txt" 2>&1)
status=$?
[ $status -eq 1 ] || { cat "$game/out.txt"; fail "Mono.dll a pipe: exit status $status, expected 1"; }
grep -qx "Mono.dll is not a regular file; it is not loaded." "$game/out.txt" &&
    grep -qx "Failed to load Mono Assembly" "$game/out.txt" || { cat "$game/out.txt"; fail "Mono.dll a pipe: messages"; }
echo "ok: Mono.dll a pipe -> not loaded, exit 1"
passed=$((passed + 1))

# A starting scene and a board beside the game folder, named by paths that climb out of it.
game="$work/games/folder"
mkdir -p "$work/games" "$work/outside"
cp -r "$sample" "$game"
cp "$sample/Resources/Scenes/SampleScene.scene" "$work/outside/Victim.scene"
cp "$sample/Resources/Boards/KeyCounter.board" "$work/outside/Out.board"
sed -i 's|^StartingScene .*|StartingScene ..\\..\\outside\\Victim|' "$game/Resources/Config/config.ini"
cp "$sample/Resources/Scenes/SampleScene.scene" "$game/Resources/Scenes/Escaping.scene"
sed -i 's|"Board Path": "Resources/Boards/KeyCounter.board"|"Board Path": "../../outside/Out.board"|' \
    "$game/Resources/Scenes/Escaping.scene"
grep -q '"Board Path": "../../outside/Out.board"' "$game/Resources/Scenes/Escaping.scene" || fail "no board path to change"

# $1 = what, $2 = the line expected: the engine on $game refuses it, runs on and ends on SIGTERM.
refused_case() {
    (cd "$game" && DISPLAY=$display exec "$engine" > "$game/out.txt" 2>&1) &
    local pid=$!
    wait_for_window "$display" $pid "$game/out.txt"
    kill -TERM $pid
    wait $pid
    local status=$?
    [ $status -eq 0 ] || { cat "$game/out.txt"; fail "$1: exit status $status after SIGTERM"; }
    grep -qF "$2" "$game/out.txt" || { cat "$game/out.txt"; fail "$1: no message"; }
    echo "ok: $1 is refused"
    passed=$((passed + 1))
}

refused_case "a starting scene outside the game folder" \
    'StartingScene "..\..\outside\Victim" leaves the game folder; it is not used.'

# The scene that names the board outside, as the starting scene.
sed -i 's|^StartingScene .*|StartingScene Escaping|' "$game/Resources/Config/config.ini"
refused_case "a board path outside the game folder" \
    '"Board Path" "../../outside/Out.board" leaves the game folder; it is not read.'

echo "$passed passed, 0 failed"
