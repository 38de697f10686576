#!/usr/bin/env bash
# The editor as a designer meets it: the real program on a virtual display with a window manager (openbox), the
# sample data set and its level, driven by keys and clicks of the display, judged by what the screen shows.
#
# Usage: tools/smoke-test.sh EDITOR SAMPLE_DATA [OUT_DIR]
#   EDITOR       the editor executable
#   SAMPLE_DATA  a sample data set (tools/sampledata writes one); the test works on a copy
#   OUT_DIR      where the pictures, the editor's output and its settings go (default: a new temporary folder)
#
# The checks run in order, each a function named check_<name> listed in CHECKS; each prints what it measured and
# returns non-zero when the editor failed it, which ends the run. A new check is a function and an entry in CHECKS
# at the place where its state is reached (the editor started, its level shown, ...). What checks share:
#   $EDITOR_PID       the editor's process          $OUT            the output folder
#   $EDITOR_LOG       its stdout and stderr         $DATA           the data set the editor works on
#   $FRAME $VIEW      the X windows of the frame and of the 3D view
#   shot NAME         the 3D view's picture, as $OUT/NAME.png
#   settle NAME       the same once the picture stands still
#   changed A B F     pixels of the centre half of two pictures that differ by more than F percent
#   boxes             the titles of the message, error and assertion boxes on the screen, one per line
set -uo pipefail

if [ "${1:-}" != "--on-display" ]; then
    [ $# -ge 2 ] || { sed -n '2,20p' "$0"; exit 2; }
    editor=$(readlink -f "$1")
    data=$(readlink -f "$2")
    out=${3:-$(mktemp -d "${TMPDIR:-/tmp}/editor-smoke.XXXXXX")}
    mkdir -p "$out"
    out=$(readlink -f "$out")
    for tool in xvfb-run openbox xdotool xwininfo xprop import compare; do
        command -v "$tool" > /dev/null || { echo "smoke test: $tool is missing (tools/install-deps.sh)"; exit 1; }
    done
    exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$0" --on-display "$editor" "$data" "$out"
fi
EDITOR=$2
SOURCE_DATA=$3
OUT=$4
DATA=$OUT/data
EDITOR_LOG=$OUT/editor.log
EDITOR_PID=
FRAME=
VIEW=
WM_PID=

CHECKS=(
    started
    view_drawn
    mini_map_drawn
    no_box
    keys_move_camera
    stroke_undone
    idle_load
    terminated
    quiet_toolkit
)

say() { echo "smoke: $*"; }

# Waits up to $1 seconds for the command to succeed.
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.5
    done
}

shot() { import -window "$VIEW" "$OUT/$1.png" 2> /dev/null; }

# The view's picture once it stands still (two pictures half a second apart alike), within 20 s.
settle() {
    local name=$1 end=$((SECONDS + 20))
    shot "$name"
    while ((SECONDS < end)); do
        sleep 0.5
        shot "$name-next"
        if [ "$(changed "$name" "$name-next" 0)" = 0 ]; then
            rm -f "$OUT/$name-next.png"
            return 0
        fi
        mv "$OUT/$name-next.png" "$OUT/$name.png"
    done
    say "the view did not stand still for the picture $name"
    return 1
}

changed() {
    local size
    size=$(convert "$OUT/$1.png" -format '%[fx:int(w/2)]x%[fx:int(h/2)]+%[fx:int(w/4)]+%[fx:int(h/4)]' info:)
    compare -metric AE -fuzz "$3%" -crop "$size" "$OUT/$1.png" "$OUT/$2.png" null: 2>&1 | cut -d' ' -f1
}

colours() { convert "$OUT/$1.png" -format %k info:; }

# A box is a dialog window with a box's caption: the program's name (its message boxes), or an error, assertion,
# fatal or warning box. The frame bears the program's name too while it has no document, but is no dialog.
boxes() {
    local id name
    for id in $(xdotool search --onlyvisible --name . 2> /dev/null); do
        name=$(xdotool getwindowname "$id" 2> /dev/null) || continue
        case $name in
        ZYNEditor | *Error* | *Assertion* | *Fatal* | *Warning*)
            xprop -id "$id" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$name"
            ;;
        esac
    done
}

# The process is there and has not ended (an ended child stays a zombie until it is waited for).
editor_running() { [ -n "$EDITOR_PID" ] && grep -qs '^State:[[:space:]]*[^Z]' "/proc/$EDITOR_PID/status"; }

# The frame's child with an X window of its own and the largest area: the 3D view's GL canvas.
find_view() {
    FRAME=$(xdotool search --onlyvisible --name ' - ZYNEditor$' 2> /dev/null | head -n 1)
    [ -n "$FRAME" ] || return 1
    VIEW=$(xwininfo -children -id "$FRAME" | awk '$1 ~ /^0x/ {
            split($0, g, /[ ]+/); for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, s, /[x+]/);
            if (s[1] * s[2] > best) { best = s[1] * s[2]; id = $1 } } }
        END { if (best >= 10000) print id }')
    [ -n "$VIEW" ]
}

view_centre() {
    eval "$(xdotool getwindowgeometry --shell "$VIEW")"
    echo "$((WIDTH / 2)) $((HEIGHT / 2))"
}

# Clicks at a point of the view, or presses there and drags along the points given.
click_view() { xdotool mousemove --window "$VIEW" "$1" "$2" click 1; }
drag_view() {
    xdotool mousemove --window "$VIEW" "$1" "$2" mousedown 1
    shift 2
    while [ $# -ge 2 ]; do
        sleep 0.3
        xdotool mousemove --window "$VIEW" "$1" "$2"
        shift 2
    done
    sleep 0.3
    xdotool mouseup 1
}
# The pointer off the view: the brush's footprint follows it there.
pointer_away() { xdotool mousemove 0 1023; }

check_started() {
    # A fresh home (no settings of an earlier run) and a fresh copy of the data.
    rm -rf "$OUT/home" "$DATA" "$OUT"/*.png "$OUT"/data-*.txt
    cp -r "$SOURCE_DATA" "$DATA" || return 1
    find "$DATA" -type f -printf '%P %s %T@\n' | sort > "$OUT/data-before.txt"
    mkdir -p "$OUT/home"
    openbox > /dev/null 2>&1 &
    WM_PID=$!
    sleep 1
    HOME=$OUT/home "$EDITOR" -data "$DATA" "$DATA/Levels/Sample.hvm" > "$EDITOR_LOG" 2>&1 &
    EDITOR_PID=$!
    frame_or_box() { find_view || [ -n "$(boxes)" ] || ! editor_running; }
    if ! wait_for 90 frame_or_box || [ -z "$VIEW" ]; then
        say "no frame with a 3D view; boxes: $(boxes | tr '\n' ' ')"
        import -window root "$OUT/screen.png" 2> /dev/null
        return 1
    fi
    say "frame $FRAME, 3D view $VIEW"
}

check_view_drawn() {
    local count=0
    view_has_picture() {
        shot start
        count=$(colours start)
        ((count > 200)) || [ -n "$(boxes)" ]
    }
    if ! wait_for 60 view_has_picture || ((count <= 200)); then
        say "the 3D view shows $count colours: no level drawn"
        return 1
    fi
    say "the 3D view shows $count colours"
}

# The mini-map window shows the level's ground in many colours and the camera's red marker on it.
check_mini_map_drawn() {
    local window count=0 red=0
    window=$(xdotool search --onlyvisible --name '^MiniMap View$' 2> /dev/null | head -n 1)
    if [ -z "$window" ]; then
        say "no mini-map window"
        return 1
    fi
    mini_map_has_picture() {
        import -window "$window" "$OUT/mini-map.png" 2> /dev/null || return 1
        count=$(colours mini-map)
        red=$(convert "$OUT/mini-map.png" -fx 'r > 0.8 && g < 0.25 && b < 0.25' -format '%[fx:round(mean * w * h)]' info:)
        ((count > 200 && red > 10))
    }
    wait_for 20 mini_map_has_picture
    say "the mini-map shows $count colours, $red pixels of its camera marker"
    ((count > 200 && red > 10))
}

check_no_box() {
    sleep 2
    local open
    open=$(boxes)
    if [ -n "$open" ]; then
        say "boxes open after start-up: $open"
        import -window root "$OUT/boxes.png" 2> /dev/null
        return 1
    fi
    say "no box open"
}

# The view keeps the keyboard after a click; Up held moves its camera far more than the world's animation moves
# the picture in the same time.
check_keys_move_camera() {
    read -r cx cy < <(view_centre)
    click_view "$cx" "$cy"
    pointer_away
    sleep 1
    shot still-0
    sleep 1.5
    shot still-1
    xdotool keydown Up
    sleep 1.5
    xdotool keyup Up
    sleep 0.3
    shot up
    local animation moved
    animation=$(changed still-0 still-1 10)
    moved=$(changed still-1 up 10)
    say "in 1.5 s the animation changed $animation pixels, Up held $moved"
    ((moved > 5000 && moved > 5 * animation))
}

# With the world standing still, a stroke of the terrain's smoothing tool with a large brush changes the picture
# and Ctrl+Z gives the picture back. Standing still: no animation, no clouds and no mini-map, whose pictures update
# the clouds and move the time of day on as a side effect. The pointer rests at one point of the view for every
# picture compared, so that the brush's footprint lies there in each. The first edit after the animation stopped
# brings the moving things forward to their standing place, so the first stroke and its undo only prepare; the
# second stroke is the one compared.
check_stroke_undone() {
    read -r cx cy < <(view_centre)
    local rest_x=$cx rest_y=$((cy * 7 / 4)) stroke_y=$((cy * 3 / 2))
    # The game's camera over the map's centre: the stroke lies on open ground before it, whatever the keys moved.
    xdotool key Home key alt+g
    xdotool key ctrl+m key c key a key slash
    # The mode's panel took the keyboard; the pointer over the view gives it back and makes it the active view.
    xdotool mousemove --window "$VIEW" "$rest_x" "$rest_y"
    sleep 2
    for _ in 1 2 3 4; do xdotool key bracketright; done
    stroke() {
        drag_view $((cx - 60)) "$stroke_y" $((cx - 30)) "$stroke_y" "$cx" "$stroke_y" $((cx + 30)) "$stroke_y" \
            $((cx + 60)) "$stroke_y"
        xdotool mousemove --window "$VIEW" "$rest_x" "$rest_y"
    }
    # An undo gives the footprint back where its stroke left it; the pointer's next move lays it at the rest again.
    undo() {
        xdotool key ctrl+z
        sleep 0.5
        xdotool mousemove --window "$VIEW" "$rest_x" $((rest_y - 8))
        sleep 0.5
        xdotool mousemove --window "$VIEW" "$rest_x" "$rest_y"
    }
    settle unedited || return 1
    stroke
    settle first-stroke || return 1
    local first
    first=$(changed unedited first-stroke 5)
    if ((first < 2000)); then
        say "the first stroke changed $first pixels: no stroke"
        return 1
    fi
    undo
    settle before-stroke || return 1
    stroke
    settle stroke || return 1
    undo
    settle undone || return 1
    local stroke left
    stroke=$(changed before-stroke stroke 5)
    left=$(changed before-stroke undone 2)
    say "the stroke changed $stroke pixels, $left stay changed after Ctrl+Z"
    ((stroke > 2000 && left <= 20))
}

# With the level open, the animation off and no input, the editor waits: under 10 % of a core over 10 s, or the
# limit SMOKE_IDLE_LIMIT names (a build under the sanitizers and coverage counters runs each timer tick several times
# slower; a frame drawn on every tick would still cost it most of a core). The clouds and the mini-map, which the
# stroke's check turned off, are on again: still pictures both, with the world still.
check_idle_load() {
    xdotool key ctrl+m key c
    pointer_away
    sleep 3
    local ticks_per_second before after load
    ticks_per_second=$(getconf CLK_TCK)
    before=$(cpu_ticks) || return 1
    sleep 10
    after=$(cpu_ticks) || return 1
    load=$(((after - before) * 100 / (10 * ticks_per_second)))
    local limit=${SMOKE_IDLE_LIMIT:-10}
    say "idle with the animation off: $load % of a core over 10 s (limit $limit %)"
    ((load < limit))
}

# The processor time the editor has used so far, in clock ticks (user and system, all threads).
cpu_ticks() {
    local stat fields
    stat=$(< "/proc/$EDITOR_PID/stat") || return 1
    # The command's name, in parentheses, may hold spaces: the fields are counted after it.
    stat=${stat##*) }
    read -r -a fields <<< "$stat"
    echo $((fields[11] + fields[12]))
}

# SIGTERM ends the editor within 2 s: its settings written, the level not written, no file of its own left in the
# data folder.
check_terminated() {
    local start=$EPOCHREALTIME status
    kill -TERM "$EDITOR_PID"
    if ! wait_for 2 eval '! editor_running'; then
        say "still running 2 s after SIGTERM"
        return 1
    fi
    wait "$EDITOR_PID"
    status=$?
    say "ended $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }') s after SIGTERM, status $status"
    EDITOR_PID=
    find "$DATA" -type f -printf '%P %s %T@\n' | sort > "$OUT/data-after.txt"
    if ! cmp -s "$OUT/data-before.txt" "$OUT/data-after.txt"; then
        say "the data folder changed:"
        diff "$OUT/data-before.txt" "$OUT/data-after.txt"
        return 1
    fi
    if ! grep -qs '^\[MainFrameSettings\]' "$OUT/home/.config/Vorne Entertainment/Ashen Crown/ZYNEditor.ini"; then
        say "the frame's settings were not written"
        return 1
    fi
    ((status == 143))
}

# The session's output holds no warning of the toolkit's libraries: each is a layout or timing fault of the editor's
# use of them.
check_quiet_toolkit() {
    local warnings
    warnings=$(grep -E '\b(Gtk|Gdk|GLib|GLib-[A-Za-z]+|Pango|GdkPixbuf|Atk)-(CRITICAL|WARNING|ERROR)\b' "$EDITOR_LOG")
    if [ -n "$warnings" ]; then
        say "the toolkit warned $(wc -l <<< "$warnings") times:"
        echo "$warnings"
        return 1
    fi
    say "no toolkit warning"
}

finish() {
    [ -n "$EDITOR_PID" ] && kill -KILL "$EDITOR_PID" 2> /dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2> /dev/null
}
trap finish EXIT

for check in "${CHECKS[@]}"; do
    if [ -n "$EDITOR_PID" ] && ! editor_running; then
        say "the editor ended before the check $check; the end of its output:"
        tail -n 30 "$EDITOR_LOG"
        exit 1
    fi
    if ! "check_$check"; then
        say "FAILED: $check (pictures and the editor's output in $OUT)"
        tail -n 30 "$EDITOR_LOG"
        exit 1
    fi
done
say "passed (pictures and the editor's output in $OUT)"
