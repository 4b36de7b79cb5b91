# Project-wide flags: warnings are errors, floating point stays exact (no contraction, no fast-math),
# frame pointers stay for the crash reporter's stack walk.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off -fno-fast-math -fno-omit-frame-pointer)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-missing-field-initializers)
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
# The sanitizer build is optimised a little so the pixel and scenario suites stay quick.
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g")
set(CMAKE_C_FLAGS_DEBUG "-O1 -g")

if(MOPPLET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(MOPPLET_SANITIZED=1)
endif()

# Every source of a folder belongs to that folder's library; new files need no list edits.
function(mopplet_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  if(NOT all)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${out}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int gEmptyUnit = 0; }\n")
    set(all ${stub})
  endif()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
