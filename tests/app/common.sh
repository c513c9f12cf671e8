# Shared by the scripts that run the BraskEngine executable: an X server of their own, the engine's
# window, and its first drawn frames. Waits are generous (a minute) and end as soon as what they
# wait for is there, so a busy machine only makes a test slower. Expects $work and fail().

start_server() {  # sets $server and $display
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    for tries in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "no X server of our own"
    display=":$(head -n 1 "$work/display")"
}

# $1 = display, $2 = engine pid, $3 = its output file, $4 = the window title (BraskEngine when
# not given); sets $window.
wait_for_window() {
    window=""
    local tries title=${4:-BraskEngine}
    # Polled rather than --sync: a connection Xvfb drops under load just means another try.
    for tries in $(seq 300); do
        window=$(DISPLAY=$1 xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$2" 2>/dev/null || break
        sleep 0.2
    done
    kill -KILL "$2" 2>/dev/null
    cat "$3"
    fail "no window titled $title on $1"
}

# The number of grey levels in a small copy of the window's picture.
window_levels() {  # $1 = display, $2 = window
    local geometry position size
    geometry=$(DISPLAY=$1 xdotool getwindowgeometry "$2" 2>/dev/null)
    position=$(printf '%s\n' "$geometry" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')
    size=$(printf '%s\n' "$geometry" | sed -n 's/.*Geometry: //p')
    [ -n "$position" ] && [ -n "$size" ] || { echo 0; return; }
    ffmpeg -loglevel error -f x11grab -video_size "$size" -i "$1+$position" -frames:v 1 \
        -vf scale=64:36 -pix_fmt gray -f rawvideo - 2>/dev/null | od -An -tu1 -v | tr -s ' ' '\n' | sort -u | wc -l
}

# Waits until the engine has drawn frames into its window (more than a few grey levels).
# $1 = display, $2 = window, $3 = engine pid, $4 = its output file.
wait_for_frames() {
    local tries
    for tries in $(seq 120); do
        [ "$(window_levels "$1" "$2")" -gt 8 ] && { sleep 0.5; return 0; }
        kill -0 "$3" 2>/dev/null || break
        sleep 0.5
    done
    kill -KILL "$3" 2>/dev/null
    cat "$4"
    fail "no frame drawn in the window on $1"
}
