#!/usr/bin/env bash
# One editor per game folder, with real processes on an X server of their own:
#  1. the first editor takes the folder and removes the temporaries that dead processes left
#     (a live process's stays);
#  2. a second editor in the same folder names the first one's process and exits 1 without
#     touching the play copy, the undo snapshots or the lock;
#  3. a game started in the folder meanwhile takes no lock and leaves the editor's copies alone;
#  4. the first editor still ends cleanly and removes its own copies;
#  5. a lock file that is a hard link, a symbolic link or a folder is refused: the editor names
#     it with the reason and exits 1 before it touches anything (the linked file keeps its bytes).
set -u
engine=$(realpath "$1")
sample=$(realpath "$2")
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/common.sh"

work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill -KILL $server 2>/dev/null; [ -n "${first:-}" ] && kill -KILL $first 2>/dev/null; rm -rf "$work"' EXIT
start_server

game="$work/game"
cp -r "$sample" "$game"
config="$game/Resources/Config/config.ini"
sed -i 's/^EditorActive .*/EditorActive 1/' "$config"
scenes="$game/Resources/Scenes"
sh -c 'exit 0' &
dead=$!
wait $dead
echo partial > "$scenes/SampleScene.scene.$dead.tmp~"
echo writing > "$scenes/Other.scene.$$.tmp~"

(cd "$game" && DISPLAY=$display exec "$engine" > "$work/first.txt" 2>&1) &
first=$!
wait_for_window "$display" $first "$work/first.txt"
wait_for_frames "$display" "$window" $first "$work/first.txt"
[ ! -e "$scenes/SampleScene.scene.$dead.tmp~" ] || fail "a dead process's temporary was left"
[ -e "$scenes/Other.scene.$$.tmp~" ] || fail "a live process's temporary was removed"
rm "$scenes/Other.scene.$$.tmp~"
[ "$(head -n 1 "$game/.BraskEditor.lock")" = "$first" ] || fail "the lock file does not name the editor"
copies() { find "$scenes" \( -name '*.temp' -o -name '*.cmdSave' \) -exec md5sum {} + | sort; }
before=$(copies)
[ -n "$before" ] || { cat "$work/first.txt"; fail "the editor wrote no play copy or snapshot"; }
echo "ok: the first editor takes the folder and sweeps dead temporaries"

output=$(cd "$game" && DISPLAY=$display timeout 60 "$engine" 2>&1)
status=$?
[ $status -eq 1 ] || fail "second editor: exit status $status, expected 1"
printf '%s\n' "$output" | grep -qx "Another editor (process $first) is working in the game folder $game; this editor stops." ||
    fail "second editor: got '$output'"
[ "$(copies)" = "$before" ] || fail "the second editor changed the first one's copies"
[ "$(head -n 1 "$game/.BraskEditor.lock")" = "$first" ] || fail "the second editor took the lock file"
echo "ok: a second editor names the first and exits 1, touching nothing"

sed -i 's/^EditorActive .*/EditorActive 0/; s/^WindowTitle .*/WindowTitle BraskGame/' "$config"
(cd "$game" && DISPLAY=$display exec "$engine" > "$work/game.txt" 2>&1) &
played=$!
wait_for_window "$display" $played "$work/game.txt" BraskGame
wait_for_frames "$display" "$window" $played "$work/game.txt"
kill -TERM $played
wait $played
status=$?
[ $status -eq 0 ] || { cat "$work/game.txt"; fail "game: exit status $status after SIGTERM"; }
[ "$(copies)" = "$before" ] || fail "the game changed the editor's copies"
kill -0 $first 2>/dev/null || fail "the editor ended while the game ran"
echo "ok: a game in the folder leaves the editor's copies alone"

kill -TERM $first
wait $first
status=$?
first=""
[ $status -eq 0 ] || { cat "$work/first.txt"; fail "first editor: exit status $status after SIGTERM"; }
[ -z "$(find "$game" -name '*.temp' -o -name '*.cmdSave')" ] || fail "the editor left its copies"
echo "ok: the first editor ends cleanly"

sed -i 's/^EditorActive .*/EditorActive 1/' "$config"
lock="$game/.BraskEditor.lock"
victim="$work/victim.txt"
folder=$(cd "$game" && pwd -P)
for kind in "hard link" "symbolic link" "folder"; do
    rm -rf "$lock"
    printf 'the victim'"'"'s bytes\n' > "$victim"
    case $kind in
        "hard link") ln "$victim" "$lock"; reason="is a hard link" ;;
        "symbolic link") ln -s "$victim" "$lock"; reason="is a symbolic link" ;;
        folder) mkdir "$lock"; reason="is not a regular file" ;;
    esac
    echo partial > "$scenes/SampleScene.scene.$dead.tmp~"
    output=$(cd "$game" && DISPLAY=$display timeout 60 "$engine" 2>&1)
    status=$?
    [ $status -eq 1 ] || { printf '%s\n' "$output"; fail "$kind as the lock: exit status $status, expected 1"; }
    printf '%s\n' "$output" | grep -qxF "The game folder cannot be locked for the editor: \"$folder/.BraskEditor.lock\" $reason; this editor stops." ||
        fail "$kind as the lock: got '$output'"
    [ "$(cat "$victim")" = "the victim's bytes" ] || fail "$kind as the lock: the linked file was changed"
    [ -e "$scenes/SampleScene.scene.$dead.tmp~" ] || fail "$kind as the lock: the unlocked editor swept the folder"
    [ -z "$(find "$game" -name '*.temp' -o -name '*.cmdSave')" ] || fail "$kind as the lock: the editor wrote copies"
    echo "ok: a $kind as the lock file is refused with its reason, exit 1, nothing touched"
done
echo "7 passed, 0 failed"
