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
source "$(dirname "$0")/by_hand.sh"

start_game

# Where the 1920 x 1080 design's controls land in a 1280 x 720 window (two thirds of it).
STICK_X=153 STICK_Y=567
FIRE_X=1147 FIRE_Y=553
# The hint panel's left end (slate blue), clear of its words.
HINT="400 110 16 90"
HINT_SHOWN='b > 50 && b > r + 10 && b < 140'

play_from_menu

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
# Turns made before the capture takes hold would be lost, and on a busy machine a frame may take a
# tenth of a second: the turn waits for the game's word.
wait_log 60 "the mouse is captured for looking"
for s in 1 2 3 4 5; do xdotool mousemove_relative -- 20 0; sleep 0.05; done
wait_log 60 "tutorial step 3 of"

# Walk up to the launcher: it stands a little to the right and below the middle of the view.
# Turn onto it (a sideways pixel turns the view four times as far as an up-down one), then walk
# in short steps until the hint moves on.
for s in 1 2 3 4 5 6; do xdotool mousemove_relative -- 6 0; sleep 0.05; done
for s in 1 2 3 4 5 6 7 8 9; do xdotool mousemove_relative -- 0 30; sleep 0.05; done
# On a busy machine a frame may take a fifth of a second, and a key held for less than a frame is
# never seen: each step holds the key longer than that, and there are enough steps for a slow run.
for ((i = 0; i < 60; i++)); do
    logged "tutorial step 4 of" && break
    key_hold w 0.3
    sleep 0.2
done
wait_log 60 "tutorial step 4 of"

# Sit at it with the use key.
key_hold e 0.4
wait_log 60 "tutorial step 5 of"

# Esc lets the mouse go and stops the game behind the pause menu; a click on "Resume" goes on.
key_hold Escape 0.4
wait_log 30 "the mouse is free"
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
key_hold f 0.4
wait_log 60 "tutorial step 8 of"
"$XSHOT" "$WORK/launched.png" >/dev/null
echo "play: a rocket is on its way; the screen is in $WORK/launched.png"
# (Whether it hits is left open: a tank drives on during the flight, and this script does not
# follow it with the crosshair as a person would.)
exit 0
