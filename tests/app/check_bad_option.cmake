# cmake -DEXE=crosswire -DARGS="a;b" -DOPTION=--frames -P check_bad_option.cmake
# A bad command line must stop at once with exit status 2 and one line on stderr naming the option.
execute_process(COMMAND ${EXE} --headless --data-dir ${DATA} ${ARGS}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "${ARGS}: exit status ${status}, expected 2\nstdout: ${out}\nstderr: ${err}")
endif()
string(STRIP "${err}" line)
if(line MATCHES "\n")
  message(FATAL_ERROR "${ARGS}: more than one line on stderr:\n${err}")
endif()
string(FIND "${line}" "${OPTION}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${ARGS}: the message does not name ${OPTION}: ${line}")
endif()
