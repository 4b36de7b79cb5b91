# Fails when a source file does not follow .clang-format.
file(GLOB_RECURSE files
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
  ${ROOT}/game/*.h ${ROOT}/game/*.cpp ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp
  ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
# One run over every file answers the common case; only a failing tree is looked at file by file.
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files} RESULT_VARIABLE all OUTPUT_QUIET ERROR_QUIET)
if(all EQUAL 0)
  return()
endif()
set(bad "")
foreach(f ${files})
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${f} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Not formatted (run clang-format -i):\n  ${text}")
endif()
