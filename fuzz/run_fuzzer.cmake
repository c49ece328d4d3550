# Runs one libFuzzer target for a bounded time on a working copy of its seed
# corpus, so the committed seeds never change. FRESH starts from the seeds
# alone; otherwise the working corpus keeps what earlier runs found.
#   cmake -DFUZZER=<exe> -DSEEDS=<dir> -DWORK=<dir> -DDICT=<file or empty>
#         -DSECONDS=<n> -DFRESH=<0|1> -P run_fuzzer.cmake
foreach(var FUZZER SEEDS WORK SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_fuzzer.cmake: ${var} is not set")
  endif()
endforeach()

if(FRESH)
  file(REMOVE_RECURSE ${WORK})
endif()
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)

set(args ${WORK}/corpus -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1
  -artifact_prefix=${WORK}/artifacts/)
if(DICT)
  list(APPEND args -dict=${DICT})
endif()

execute_process(COMMAND ${FUZZER} ${args} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(GLOB found ${WORK}/artifacts/*)
  message(FATAL_ERROR "${FUZZER} failed (${status}); reproducer: ${found}")
endif()
