# ctest's set-up step for the suites that read a pristine generated tree: one run of the tool per test
# run, instead of one in every test process.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "assetgen failed: ${status}")
endif()
