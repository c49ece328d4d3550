# Fails when ui/src/api/generated.ts is not what describe_api writes now.
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE fresh RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "describe_api failed (${status})")
endif()
file(READ ${FILE} committed)
if(NOT committed STREQUAL fresh)
  message(FATAL_ERROR "${FILE} is stale: run `cmake --build build --target api_types` and commit it")
endif()
