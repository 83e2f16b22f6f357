#!/bin/bash
# Plays a later run (the tutorial done) through the X server with real input: the mouse captured
# for looking by a click on the view, the player standing still until the fight kills them, then
# a real click on the death panel's "Restart", which must start the map again. The death panel
# has to free the captured mouse for that click to reach its button.
#   restart_by_hand.sh GAME XSHOT WORK        (run inside an X server: xvfb-run -a ...)
set -u
GAME_EXE=$1
XSHOT=$2
WORK=$3
source "$(dirname "$0")/by_hand.sh"

# The map's navigation mesh is made (or copied from the run's cache) once per start; a second
# line is the map started again.
MAP_LOADED="navigation mesh of 'Navigation' "
loads() { grep -cF -- "$MAP_LOADED" "$LOG"; }

start_game --seed 1 --pref-int tutorial=1
play_from_menu
wait_log 300 "$MAP_LOADED"
# The death panel's dim red over the left of the view, clear of the stick and the counters.
PANEL="40 250 100 100"
PANEL_SHOWN='r > g + 25 && r > b + 25'
wait_screen 60 $PANEL "!($PANEL_SHOWN)" "the battlefield"

# A click on the view captures the mouse for looking.
click 900 400
wait_log 60 "the mouse is captured for looking"

# Standing still, the player is killed once the fight comes (a drone within a few minutes).
wait_screen 600 $PANEL "$PANEL_SHOWN" "the death panel"
# The panel frees the mouse, so the click below reaches its button instead of the look.
wait_log 10 "the mouse is free"
"$XSHOT" "$WORK/dead.png" >/dev/null
# "Restart", a light button below the middle: a real click where it is drawn.
wait_screen 30 480 420 40 60 'r > 180 && g > 180 && b > 170' "the death panel's Restart button"
before=$(loads)
press 640 453 0.2
for ((i = 0; i < 1200 && $(loads) == before; i++)); do alive; sleep 0.1; done
[ "$(loads)" -gt "$before" ] || fail "\"Restart\" did not start the map again"
echo "play: log: the map started again"
wait_screen 120 $PANEL "!($PANEL_SHOWN)" "the battlefield again, without the death panel"
"$XSHOT" "$WORK/restarted.png" >/dev/null
exit 0
