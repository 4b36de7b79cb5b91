# Project-wide flags: warnings are errors, floating point stays exact (no contraction, no fast-math),
# frame pointers stay for the crash reporter's stack walk.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off -fno-fast-math -fno-omit-frame-pointer)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false bounds overflows and overlaps inside inlined std::vector and std::string
  # copies at -O2 and -O3 (its own known defects); the sanitizer build checks real bounds instead.
  add_compile_options(-Wno-missing-field-initializers -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
endif()
# ccache (its store in $HOME outlives clean clones) when present; paths are hashed relative to the
# source tree so other checkouts of it share the store.
find_program(MOPPLET_CCACHE ccache)
if(MOPPLET_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime ${MOPPLET_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
# The sanitizer build is optimised a little so the pixel and scenario suites stay quick.
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g")
set(CMAKE_C_FLAGS_DEBUG "-O1 -g")

# The sanitizer build links about a hundred large programs (suites, fuzz targets, replays): lld links them
# several times faster than the default linker.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(MOPPLET_LLD ld.lld)
  if(MOPPLET_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(MOPPLET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(MOPPLET_SANITIZED=1)
endif()

# Every source of a folder belongs to that folder's library; new files need no list edits.
# mopplet_sources(<var> <dirs...> [EXCLUDE <regex>])
function(mopplet_sources out)
  cmake_parse_arguments(M "" "EXCLUDE" "" ${ARGN})
  set(all)
  foreach(dir ${M_UNPARSED_ARGUMENTS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  if(M_EXCLUDE AND all)
    list(FILTER all EXCLUDE REGEX "${M_EXCLUDE}")
  endif()
  if(NOT all)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${out}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int gEmptyUnit = 0; }\n")
    set(all ${stub})
  endif()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
