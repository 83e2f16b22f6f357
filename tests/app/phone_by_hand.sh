#!/bin/bash
# The car's phone clicked through the X server with real input while the mouse had been captured
# for looking: the operator (--autopilot=car) walks a later run's player to the car and gets in,
# then leaves the map to the script. A click on the view during the walk captures the mouse; the
# phone coming up must free it, and a real click on a place's button must start the trip (the
# phone goes away).
#   phone_by_hand.sh GAME XSHOT WORK        (run inside an X server: xvfb-run -a ...)
set -u
GAME_EXE=$1
XSHOT=$2
WORK=$3
source "$(dirname "$0")/by_hand.sh"

start_game --autopilot=car --seed 1 --pref-int tutorial=1
wait_log 300 "navigation mesh of 'Navigation' "

# A click on the view captures the mouse for looking, while the operator walks.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    logged "the mouse is captured for looking" && break
    click 900 300
    sleep 2
done
wait_log 30 "the mouse is captured for looking"

# The phone: its near-black case beside the map, below the map's square.
PHONE="450 590 380 50"
PHONE_SHOWN='r < 40 && g < 40 && b < 45'
wait_screen 600 $PHONE "$PHONE_SHOWN" "the car's phone"
wait_log 30 "the mouse is free"
"$XSHOT" "$WORK/phone.png" >/dev/null
# The Ridge's button, right of the car's own place on the map: a real click where it is drawn.
press 697 485 0.2
wait_screen 60 $PHONE "!($PHONE_SHOWN)" "the trip under way (the phone put away)"
"$XSHOT" "$WORK/trip.png" >/dev/null
exit 0
