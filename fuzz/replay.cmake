# Runs a fuzz target once on every input of its seed corpus and its
# regressions folder (the crashes it once found); fails when one run fails.
# cmake -DFUZZER=bin -DCORPUS=dir -DREGRESSIONS=dir -P replay.cmake
file(GLOB inputs LIST_DIRECTORIES false ${CORPUS}/* ${REGRESSIONS}/*)
list(FILTER inputs EXCLUDE REGEX "/[.][^/]*$|[.]md$")
list(LENGTH inputs count)
if(count EQUAL 0)
  message(STATUS "no inputs")
  return()
endif()
execute_process(COMMAND ${FUZZER} -rss_limit_mb=2048 -timeout=60 ${inputs}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed on one of ${count} inputs (exit ${rc})")
endif()
message(STATUS "${count} inputs passed")
