#!/usr/bin/env bash
# Runs the BraskEngine executable in game mode on hostile copies of the sample game, on an X
# server of its own:
#  1. a pipe or /dev/zero as config.ini or GlobalVariableFile.txt ends the engine at once with the
#     fatal message and status 1, without waiting on the pipe or reading the device;
#  2. a pipe as Mono.dll is not handed to Mono: the game ends with status 1 as without its scripts;
#  3. a StartingScene and board paths in the scene that leave the game folder are refused with a
#     message; the engine runs on and ends with status 0 on SIGTERM;
#  4. links that lead out of the folder (config.ini, the global-variable file, the node layouts'
#     folder, a texture's converted copy and its old temporary, folders linked to / and /usr, the
#     editor's script mirror) are neither read nor written through: the files outside keep their
#     bytes, nothing new appears beside them, and the engine starts at once.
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

# $1 = what, $2 = the line expected, $3 = "frames" to wait for drawn frames first (a refused
# starting scene leaves an empty one): the engine on $game refuses it, runs on and ends on SIGTERM.
refused_case() {
    (cd "$game" && DISPLAY=$display exec "$engine" > "$game/out.txt" 2>&1) &
    local pid=$!
    wait_for_window "$display" $pid "$game/out.txt"
    [ "${3:-}" = frames ] && wait_for_frames "$display" "$window" $pid "$game/out.txt"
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

# Links out of the game folder. The victims are files outside with known bytes.
outside="$work/victims"
mkdir -p "$outside/imnodes" "$outside/scripts"
echo "outside config" > "$outside/config.ini"
echo "outside globals" > "$outside/globals.txt"
echo "victim texture" > "$outside/texture.bkt"
echo "victim temporary" > "$outside/texture.temp"
echo "victim layout" > "$outside/imnodes/imnodes-savefileKeyCounter.txt"
echo "victim script" > "$outside/scripts/Victim.cs"
echo "[Window][Victim]" > "$outside/imgui.ini"
echo "victim colours" > "$outside/ImGuiStyle.txt"
cp "$sample/Resources/Audio/start.wav" "$outside/start.wav"
cp "$sample/Mono.dll" "$outside/Mono.dll"
snapshot() { (cd "$outside" && find . -printf '%p %s %l\n' | sort && cat $(find . -type f | sort)) | md5sum; }
before=$(snapshot)

fatal_case config-link "Resources/Config/config.ini" "$outside/config.ini" "Fatal Error. Config.ini not found."
fatal_case globals-link "GlobalVariableFile.txt" "$outside/globals.txt" "Global Variable File missing"

game="$work/links"
cp -r "$sample" "$game"
rm -rf "$game/Resources/Imnodes"
ln -s "$outside/imnodes" "$game/Resources/Imnodes"
cp "$sample/Resources/Textures/default.bkt" "$game/Resources/Textures/planted.dds"
ln -s "$outside/texture.bkt" "$game/Resources/Textures/planted.bkt"
ln -s "$outside/texture.temp" "$game/Resources/Textures/planted.bkt.temp"
sed -i '0,/default\.bkt/s//planted.dds/' "$game/Resources/Scenes/SampleScene.scene"
grep -q 'planted\.dds' "$game/Resources/Scenes/SampleScene.scene" || fail "no texture path to change"
ln -s / "$game/Resources/Root"
rm "$game/Resources/Audio/start.wav"
ln -s "$outside/start.wav" "$game/Resources/Audio/start.wav"
ln -s /usr "$game/Resources/Usr"
refused_case "links out of the game folder" "leads outside the game folder" frames
[ "$(snapshot)" = "$before" ] || fail "a file outside the game folder was changed"
grep -q 'planted\.bkt.*leads outside the game folder' "$game/out.txt" ||
    { cat "$game/out.txt"; fail "no message for the texture's linked copy"; }
grep -q 'Audio/start\.wav" leads outside the game folder; it is not read\.' "$game/out.txt" ||
    { cat "$game/out.txt"; fail "no message for the linked sound"; }
echo "ok: nothing outside is read or written through the links"
passed=$((passed + 1))

game="$work/mono-link"
cp -r "$sample" "$game"
rm -f "$game/Mono.dll"
ln -s "$outside/Mono.dll" "$game/Mono.dll"
(cd "$game" && DISPLAY=$display exec timeout 60 "$engine" > "$game/out.txt" 2>&1)
status=$?
[ $status -eq 1 ] || { cat "$game/out.txt"; fail "Mono.dll linked out: exit status $status, expected 1"; }
grep -qx '"Mono.dll" leads outside the game folder; it is not loaded.' "$game/out.txt" ||
    { cat "$game/out.txt"; fail "Mono.dll linked out: no message"; }
echo "ok: Mono.dll linked out of the folder -> not loaded, exit 1"
passed=$((passed + 1))

# The editor clears its script mirror at start and reads its layout and colours; it writes the
# layout at exit. Linked out, all are left alone.
game="$work/mirror"
cp -r "$sample" "$game"
sed -i 's/^EditorActive .*/EditorActive 1/' "$game/Resources/Config/config.ini"
rm -rf "$game/Resources/Scripts"
ln -s "$outside/scripts" "$game/Resources/Scripts"
ln -s "$outside/imgui.ini" "$game/imgui.ini"
ln -s "$outside/ImGuiStyle.txt" "$game/ImGuiStyle.txt"
refused_case "a script mirror linked out of the game folder" \
    "\"Resources/Scripts\" leads outside the game folder; it is not cleared." frames
[ "$(snapshot)" = "$before" ] || fail "the editor changed a file its links lead to"
grep -qF '"imgui.ini" leads outside the game folder' "$game/out.txt" ||
    grep -qF 'imgui.ini cannot be read: it leads outside the game folder' "$game/out.txt" ||
    { cat "$game/out.txt"; fail "no message for the linked layout file"; }
echo "ok: the linked script mirror, layout and colours are left alone"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
