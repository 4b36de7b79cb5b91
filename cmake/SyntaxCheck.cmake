# Writes a Ninja file that runs the compile command of every source under tests/ in a build's compile
# database with -fsyntax-only: the compiler's own checks and warnings with the build's flags, no code, nothing
# linked; a file compiled for several suites is checked once. Sources that use GoogleTest take its headers and
# the common standard ones from one precompiled header, which would otherwise be most of their reading.
# cmake -DBUILD=<build folder> -DROOT=<source folder> -DOUT=<folder for the Ninja file> -P SyntaxCheck.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${BUILD}/compile_commands.json db)
string(JSON count LENGTH "${db}")
math(EXPR last "${count} - 1")

function(ninja_path out path)
  string(REPLACE "$" "$$" path "${path}")
  string(REPLACE " " "$ " path "${path}")
  string(REPLACE ":" "$:" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(common ${OUT}/common.h)
set(common_text "")
foreach(header gtest/gtest.h gmock/gmock.h algorithm array atomic chrono cmath cstring filesystem fstream
               functional map memory mutex set sstream string thread vector)
  string(APPEND common_text "#include <${header}>\n")
endforeach()
file(WRITE ${common}.new "${common_text}")
file(COPY_FILE ${common}.new ${common} ONLY_IF_DIFFERENT)
file(REMOVE ${common}.new)
ninja_path(common_ninja ${common})

set(steps "")
set(seen "")
set(pch_command "")
set(pch_arguments "")
foreach(i RANGE ${last})
  string(JSON file GET "${db}" ${i} file)
  string(FIND "${file}" "${ROOT}/tests/" at)
  if(NOT at EQUAL 0 OR file IN_LIST seen)
    continue()
  endif()
  list(APPEND seen ${file})
  string(JSON command GET "${db}" ${i} command)
  string(JSON directory GET "${db}" ${i} directory)
  string(REGEX REPLACE " -o [^ ]+" "" command "${command}")
  set(needs "")
  if(command MATCHES " -DGTEST_HAS_PTHREAD=1 ")
    if(NOT pch_command)
      # The header's own flags: the same, with only the macros the standard and GoogleTest headers read.
      separate_arguments(arguments UNIX_COMMAND "${command}")
      list(POP_BACK arguments)
      list(POP_BACK arguments)
      foreach(argument ${arguments})
        if(NOT argument MATCHES "^-D" OR argument MATCHES "^-D(NDEBUG|GTEST_)")
          list(APPEND pch_arguments ${argument})
        endif()
      endforeach()
      list(JOIN pch_arguments " " pch_command)
    endif()
    string(FIND "${command}" " " space)
    string(SUBSTRING "${command}" 0 ${space} compiler)
    string(SUBSTRING "${command}" ${space} -1 rest)
    set(command "${compiler} -include ${common}${rest}")
    set(needs " | ${common_ninja}.gch")
  endif()
  string(REPLACE "$" "$$" command "${command}")
  string(REPLACE "$" "$$" directory "${directory}")
  file(RELATIVE_PATH name ${ROOT} ${file})
  ninja_path(stamp ${OUT}/${name}.ok)
  ninja_path(source ${file})
  string(APPEND steps "build ${stamp}: check ${source}${needs}\n  dir = ${directory}\n  cmd = ${command}\n")
endforeach()

string(REPLACE "$" "$$" pch_command "${pch_command}")
set(text "rule pch
  command = ${pch_command} -x c++-header $in -o $out -MD -MF $out.d
  depfile = $out.d
  deps = gcc
  description = Precompiling the common headers
rule check
  command = cd $dir && $cmd -fsyntax-only -MD -MT $out -MF $out.d && touch $out
  depfile = $out.d
  deps = gcc
  description = Checking $in
${steps}")
if(pch_command)
  string(APPEND text "build ${common_ninja}.gch: pch ${common_ninja}\n")
endif()
file(WRITE ${OUT}/build.ninja.new "${text}")
file(COPY_FILE ${OUT}/build.ninja.new ${OUT}/build.ninja ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}/build.ninja.new)
