#!/bin/bash
# Plays the start of a first run the way a person does, through the X server with real input:
# a click on "Play" in the menu, a drag on the on-screen stick, a click on the view that captures
# the mouse and relative mouse moves that turn it, the walk keys, the use key, Esc and a click
# on the pause menu, a press on the on-screen fire button for the scope, mouse moves that aim, and
# the key that launches the rocket. Every step waits on what the screen shows (read back from the X
# server with xshot) and on the tutorial's log lines, never on a count of frames.
#   play_by_hand.sh GAME XSHOT WORK        (run inside an X server: xvfb-run -a ...)
set -u
GAME_EXE=$1
XSHOT=$2
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK"
LOG=$WORK/game.log

"$GAME_EXE" --width 1280 --height 720 --data-dir "$WORK/data" >"$LOG" 2>&1 &
GAME=$!
trap 'kill $GAME 2>/dev/null; wait $GAME 2>/dev/null' EXIT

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

WIN=$(xdotool search --sync --name '^Crosswire$' | head -1)
[ -n "$WIN" ] || fail "no game window"
eval "$(xdotool getwindowgeometry --shell "$WIN" | sed 's/^X=/WX=/; s/^Y=/WY=/' | grep '^W[XY]=')"
echo "play: window $WIN at $WX,$WY"

# Where the 1920 x 1080 design's controls land in a 1280 x 720 window (two thirds of it).
STICK_X=153 STICK_Y=567
FIRE_X=1147 FIRE_Y=553
# The hint panel's left end (slate blue), clear of its words.
HINT="400 110 16 90"
HINT_SHOWN='b > 50 && b > r + 10 && b < 140'

# The menu: "Play" is a light button on the left.
wait_screen 180 100 300 300 60 'r > 150 && g > 150 && b > 120' "the menu's Play button"
# A click in the first frames may come before the menu listens; click again while it still shows.
for attempt in 1 2 3 4 5; do
    click 260 333
    sleep 3
    read -r r g b < <(mean 100 300 300 60)
    awk -v r="$r" "BEGIN { exit !(r > 150) }" || break
done

# The battlefield behind the loading screen, and the first hint.
wait_log 300 "tutorial step 1 of"
wait_screen 60 $HINT "$HINT_SHOWN" "the first hint"

# Push the stick forward, then back: a drag on the drawn stick.
for attempt in 1 2 3; do
    drag_hold $STICK_X $STICK_Y 0 -70 0.3
    for s in 1 2 3 4 5; do move $STICK_X $((STICK_Y - 70 + 170 * s / 5)); sleep 0.03; done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
    logged "tutorial step 2 of" && break
done
wait_log 60 "tutorial step 2 of"

# Look around: a click on the view captures the mouse, which then turns it. The launcher stands
# about 25 degrees to the right of the way the player faces at the start.
click 900 400
sleep 0.3
for s in 1 2 3 4 5; do xdotool mousemove_relative -- 20 0; sleep 0.05; done
wait_log 60 "tutorial step 3 of"

# Walk up to the launcher: it stands a little to the right and below the middle of the view.
# Turn onto it (a sideways pixel turns the view four times as far as an up-down one), then walk
# in short steps until the hint moves on.
for s in 1 2 3 4 5 6; do xdotool mousemove_relative -- 6 0; sleep 0.05; done
for s in 1 2 3 4 5 6 7 8 9; do xdotool mousemove_relative -- 0 30; sleep 0.05; done
for ((i = 0; i < 30; i++)); do
    logged "tutorial step 4 of" && break
    key_hold w 0.12
    sleep 0.3
done
wait_log 60 "tutorial step 4 of"

# Sit at it with the use key.
key_hold e 0.2
wait_log 60 "tutorial step 5 of"

# Esc lets the mouse go and stops the game behind the pause menu; a click on "Resume" goes on.
key_hold Escape 0.1
wait_screen 60 500 270 100 40 'r > 150 && g > 150 && b > 120' "the pause menu's Resume button"
click 640 293
# (The button is a warm light grey; the sky behind it is blue.)
wait_screen 60 500 270 100 40 '!(r > 150 && g > 150 && b > 120 && b < r + 10)' "the game again"

# The scope: a click on the drawn fire button while the mouse is free.
wait_screen 60 $((FIRE_X - 30)) $((FIRE_Y - 30)) 60 60 'r > 120 && r > b + 60' "the fire button"
press $FIRE_X $FIRE_Y 0.3
wait_log 60 "tutorial step 6 of"
# Seen through the scope the crosshair's black arms cross the middle of the view.
wait_screen 60 520 358 60 4 'r < 90 && g < 90 && b < 90' "the scope's crosshair"

# Aim: a click on the view captures the mouse, whose moves then turn the scope (a sideways pixel
# turns the view about five pixels at this magnification). The step waits for a tank under the
# crosshair: sweep right in small moves, then back left, until one is there.
click 900 400
sleep 0.3
aim_sweep() {
    local dx=$1 steps=$2
    for ((i = 0; i < steps; i++)); do
        logged "tutorial step 7 of" && return 0
        xdotool mousemove_relative -- "$dx" 0
        sleep 0.25
    done
}
aim_sweep 2 60
aim_sweep -2 120
wait_log 60 "tutorial step 7 of"

# Fire: the fire key launches the rocket.
key_hold f 0.2
wait_log 60 "tutorial step 8 of"
"$XSHOT" "$WORK/launched.png" >/dev/null
echo "play: a rocket is on its way; the screen is in $WORK/launched.png"
# (Whether it hits is left open: a tank drives on during the flight, and this script does not
# follow it with the crosshair as a person would.)
exit 0
