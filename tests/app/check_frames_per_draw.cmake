# cmake -DEXE=crosswire -DWORK=folder -P check_frames_per_draw.cmake
# The operator's run in a window under Xvfb, once with every frame drawn and once with one frame
# in eight drawn: the frames left undrawn are simulated all the same, so both end on the same
# state's hash and outcome. Long enough for the menu's taps, the seat, the scope and missiles
# flown onto targets, each of which reads the interface or the cameras.
file(REMOVE_RECURSE ${WORK})
set(run xvfb-run -a -s "-screen 0 1280x720x24" ${EXE} --autopilot --seed 1 --frames 1200 --pref-int tutorial=1
  --width 400 --height 180)

include(${CMAKE_CURRENT_LIST_DIR}/run_and_tail.cmake)

run_and_tail(whole ${run} --data-dir ${WORK}/whole)
run_and_tail(sparse ${run} --data-dir ${WORK}/sparse --frames-per-draw 8)
if(NOT whole MATCHES "outcome: none after 1200 frames")
  message(FATAL_ERROR "the run did not play its 1200 frames:\n${whole}")
endif()
if(NOT whole STREQUAL sparse)
  message(FATAL_ERROR "drawing one frame in eight changed the run\nevery frame drawn:\n${whole}\none in eight:\n${sparse}")
endif()
message(STATUS "both runs:\n${whole}")
