# cmake -DEXE=crosswire -DARGS="a;b" -DOPTION=--frames -P check_bad_option.cmake
# A bad command line must stop at once with exit status 2 and one line on stderr naming the option.
# The option under test is the only --data-dir when it is the one being checked.
set(data_args --data-dir ${DATA})
if(OPTION STREQUAL "--data-dir")
  set(data_args "")
endif()
execute_process(COMMAND ${EXE} --headless ${data_args} ${ARGS}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "${ARGS}: exit status ${status}, expected 2\nstdout: ${out}\nstderr: ${err}")
endif()
string(STRIP "${err}" line)
if(line MATCHES "\n")
  message(FATAL_ERROR "${ARGS}: more than one line on stderr:\n${err}")
endif()
# One line a person reads: no range printed as a number hundreds of digits long.
string(LENGTH "${line}" length)
if(length GREATER 240)
  message(FATAL_ERROR "${ARGS}: a line of ${length} characters: ${line}")
endif()
string(FIND "${line}" "${OPTION}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${ARGS}: the message does not name ${OPTION}: ${line}")
endif()
