# Shared by the scripts that play the game through the X server with real input (xdotool), as a
# person does: the game in a 1280 x 720 window on a fresh data folder, waits on its log and on
# what the screen shows (read back with xshot), never on a count of frames.
#   GAME_EXE=... XSHOT=... WORK=...; source by_hand.sh; start_game [OPTIONS...]
rm -rf "$WORK"
mkdir -p "$WORK"
LOG=$WORK/game.log

fail() {
    echo "play: $*"
    "$XSHOT" "$WORK/failed.png" >/dev/null 2>&1 && echo "play: the screen is in $WORK/failed.png"
    echo "--- the game's log"
    grep -v '^ *#\|leak\|^$' "$LOG"
    exit 1
}
alive() { kill -0 $GAME 2>/dev/null || fail "the game ended"; }

# Waits up to $1 seconds for a log line holding $2.
wait_log() {
    local seconds=$1 text=$2
    for ((i = 0; i < seconds * 10; i++)); do
        grep -qF -- "$text" "$LOG" && { echo "play: log: $text"; return 0; }
        alive
        sleep 0.1
    done
    fail "no \"$text\" in the log after $seconds s"
}
logged() { grep -qF -- "$1" "$LOG"; }

# The mean colour (r g b) of a rectangle given in window pixels.
mean() { "$XSHOT" "$WORK/screen.png" $((WX + $1)) $((WY + $2)) "$3" "$4" | sed 's/^mean: //'; }
# Waits up to $1 seconds until the rectangle x y w h ($2-$5) passes the awk test $6 on r, g, b.
wait_screen() {
    local seconds=$1 x=$2 y=$3 w=$4 h=$5 test=$6 what=$7 r g b
    for ((i = 0; i < seconds * 4; i++)); do
        read -r r g b < <(mean "$x" "$y" "$w" "$h")
        if awk -v r="$r" -v g="$g" -v b="$b" "BEGIN { exit !($test) }"; then
            echo "play: screen: $what ($r $g $b)"
            return 0
        fi
        alive
        sleep 0.25
    done
    fail "the screen does not show $what (mean colour $r $g $b)"
}

# Pointer moves and presses in window pixels.
move() { xdotool mousemove $((WX + $1)) $((WY + $2)); }
click() { move "$1" "$2"; xdotool click 1; }
# A press held for $3 seconds. The pointer comes to rest first: a button takes a press only once
# a frame has seen the pointer over it, and a slow frame must see the button down.
press() { move "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep "$3"; xdotool mouseup 1; }
# A finger's drag: press at x y, go by dx dy in steps, hold there, come back by -dx -dy.
drag_hold() {
    local x=$1 y=$2 dx=$3 dy=$4 hold=$5
    move "$x" "$y"
    xdotool mousedown 1
    for s in 1 2 3 4 5; do move $((x + dx * s / 5)) $((y + dy * s / 5)); sleep 0.03; done
    sleep "$hold"
}
key_hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

# Starts the game with OPTIONS and finds its window (WX, WY: its place on the screen).
start_game() {
    "$GAME_EXE" --width 1280 --height 720 --data-dir "$WORK/data" "$@" >"$LOG" 2>&1 &
    GAME=$!
    trap 'kill $GAME 2>/dev/null; wait $GAME 2>/dev/null' EXIT
    WIN=$(xdotool search --sync --name '^Crosswire$' | head -1)
    [ -n "$WIN" ] || fail "no game window"
    eval "$(xdotool getwindowgeometry --shell "$WIN" | sed 's/^X=/WX=/; s/^Y=/WY=/' | grep '^W[XY]=')"
    echo "play: window $WIN at $WX,$WY"
}

# From the main menu to the battlefield: "Play" is a light button on the left.
play_from_menu() {
    local attempt r g b
    wait_screen 180 100 300 300 60 'r > 150 && g > 150 && b > 120' "the menu's Play button"
    # A click in the first frames may come before the menu listens; click again while it still shows.
    for attempt in 1 2 3 4 5; do
        click 260 333
        sleep 3
        read -r r g b < <(mean 100 300 300 60)
        awk -v r="$r" "BEGIN { exit !(r > 150) }" || break
    done
}
