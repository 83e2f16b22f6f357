# run_and_tail(OUT COMMAND...): runs the game's command line, which must succeed, and sets OUT to
# the last two lines of its output, which must be "state: ..." and "outcome: ...".
function(run_and_tail out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 900)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit status ${status}\nstdout: ${out}\nstderr: ${err}")
  endif()
  string(STRIP "${out}" out)
  string(REGEX MATCH "state: [0-9a-f]+\noutcome: [^\n]*$" tail "${out}")
  if(NOT tail)
    message(FATAL_ERROR "${ARGN}: the output does not end in a state and an outcome line:\n${out}")
  endif()
  set(${out_var} "${tail}" PARENT_SCOPE)
endfunction()
