# cmake -DEXE=crosswire -DWORK=folder -P check_replay_unfinished.cmake
# A recording whose run is killed part way: the file it leaves is refused as unfinished (exit
# status 2, one line naming it), and with --unfinished it plays its whole frames to the end.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(recording ${WORK}/killed.replay)
# Killed by the time limit, long before the frames asked for; played on past the map's ending,
# so a fast build that wins within the limit is killed all the same.
execute_process(COMMAND ${EXE} --headless --autopilot --seed 1 --frames 100000000 --keep-running --record ${recording} --data-dir ${WORK}/record
    --pref-int tutorial=1 RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 8)
if(status EQUAL 0 OR NOT EXISTS ${recording})
  message(FATAL_ERROR "the recording was meant to be killed, not to end (status ${status})")
endif()
execute_process(COMMAND ${EXE} --headless --replay ${recording} --data-dir ${WORK}/replay
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
string(STRIP "${err}" line)
if(NOT status EQUAL 2 OR line MATCHES "\n" OR NOT line MATCHES "unfinished" OR NOT line MATCHES "killed.replay")
  message(FATAL_ERROR "the unfinished file: exit status ${status}, expected 2 and one line naming it as unfinished\nstderr: ${err}")
endif()
string(REGEX MATCH "its first ([0-9]+) frames" frames "${line}")
set(frames ${CMAKE_MATCH_1})
if(NOT frames GREATER 0)
  message(FATAL_ERROR "the refusal does not say how many frames are whole: ${line}")
endif()
execute_process(COMMAND ${EXE} --headless --replay ${recording} --unfinished --data-dir ${WORK}/replay
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT status EQUAL 0 OR NOT out MATCHES "outcome: none after ${frames} frames")
  message(FATAL_ERROR "--unfinished did not play the ${frames} whole frames: status ${status}\nstdout: ${out}\nstderr: ${err}")
endif()
message(STATUS "killed recording refused as unfinished, then played: ${frames} frames")
