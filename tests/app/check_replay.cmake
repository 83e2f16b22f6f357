# cmake -DEXE=crosswire -DWORK=folder [-DWINDOW=1] [-DPREFS="--pref-int;gyro=1"] [-DNO_TOUCH=1] -P check_replay.cmake
# Records the autopilot's run of the map (in a window under Xvfb when WINDOW is set, with the
# extra preference options PREFS), replays the file headless on a fresh data folder without them,
# and requires the same last lines: the state's hash and the outcome with its frame count. Then
# one byte of one event is changed, and the replay must be refused with exit status 2 and one
# line naming the file.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(recording ${WORK}/run.replay)
set(record_command ${EXE} --autopilot --seed 1 --record ${recording} --data-dir ${WORK}/record --pref-int tutorial=1 ${PREFS})
if(WINDOW)
  # The software rasteriser's cost grows with the pixels while what is checked here (a windowed
  # run's input replays to the same end) does not: a small window, and the scene drawn at half of
  # it as the resolution setting lets a player choose, keep this whole-map play affordable on a
  # two-core machine.
  set(record_command xvfb-run -a -s "-screen 0 1280x720x24" ${record_command} --width 640 --height 360
    --pref-float resolution=0.5)
else()
  list(APPEND record_command --headless)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/run_and_tail.cmake)

run_and_tail(recorded ${record_command})
if(NOT recorded MATCHES "outcome: win after")
  message(FATAL_ERROR "the recorded run did not win:\n${recorded}")
endif()
# The replay's data folder holds a player's own settings (a sensitivity, the language, the finished
# tutorial, each of its type): the replay runs on the recorded ones and leaves the folder as it
# was, byte for byte, with nothing added (no analytics either).
set(player_prefs "{\n  \"language\": {\"string\": \"Russian\"},\n  \"sensitivity\": {\"float\": 0.25},\n  \"tutorial\": {\"int\": 1}\n}\n")
file(WRITE ${WORK}/replay/prefs.json "${player_prefs}")
file(SHA256 ${WORK}/replay/prefs.json player_hash)
run_and_tail(replayed ${EXE} --headless --replay ${recording} --data-dir ${WORK}/replay --pref-int tutorial=1)
if(NOT recorded STREQUAL replayed)
  message(FATAL_ERROR "the replay ended otherwise than its recording\nrecorded:\n${recorded}\nreplayed:\n${replayed}")
endif()
message(STATUS "recorded and replayed:\n${replayed}")
file(SHA256 ${WORK}/replay/prefs.json after_hash)
file(GLOB left_over RELATIVE ${WORK}/replay ${WORK}/replay/*)
if(NOT after_hash STREQUAL player_hash OR NOT left_over STREQUAL "prefs.json")
  file(READ ${WORK}/replay/prefs.json after)
  message(FATAL_ERROR "the replay changed the player's data folder (it holds: ${left_over}):\n${after}")
endif()

# A run played on the controller holds no touch at all.
file(READ ${recording} text)
if(NO_TOUCH AND text MATCHES "\n[0-9]+ pointer-")
  message(FATAL_ERROR "the controller's run holds pointer events")
endif()
# One digit of the first pointer (or controller) event, changed.
string(REGEX MATCH "\n[0-9]+ (pointer-[a-z]+|pad-axis) -?[0-9]+ -?[0-9]" event "${text}")
if(NOT event)
  message(FATAL_ERROR "the recording holds no pointer or controller event")
endif()
string(LENGTH "${event}" n)
math(EXPR last "${n} - 1")
string(SUBSTRING "${event}" ${last} 1 digit)
string(SUBSTRING "${event}" 0 ${last} head)
if(digit STREQUAL "9")
  set(digit 8)
else()
  math(EXPR digit "${digit} + 1")
endif()
string(FIND "${text}" "${event}" at)
string(SUBSTRING "${text}" 0 ${at} before)
string(LENGTH "${before}${event}" skip)
string(SUBSTRING "${text}" ${skip} -1 after)
set(edited ${WORK}/edited.replay)
file(WRITE ${edited} "${before}${head}${digit}${after}")
execute_process(COMMAND ${EXE} --headless --replay ${edited} --data-dir ${WORK}/edited --pref-int tutorial=1
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
string(STRIP "${err}" line)
if(NOT status EQUAL 2 OR line MATCHES "\n")
  message(FATAL_ERROR "the edited replay file: exit status ${status}, expected 2 and one line\nstdout: ${out}\nstderr: ${err}")
endif()
string(FIND "${line}" "${edited}" named)
if(named EQUAL -1 OR NOT line MATCHES "checksum")
  message(FATAL_ERROR "the refusal does not name the file and its checksum: ${line}")
endif()
message(STATUS "edited file refused: ${line}")
