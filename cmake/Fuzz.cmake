# libFuzzer targets build only where the compiler links -fsanitize=fuzzer (clang with its runtime).
set(MOPPLET_FUZZ_ENABLED OFF)
set(MOPPLET_NO_COVERAGE)
if(MOPPLET_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer")
  check_cxx_source_compiles("
    #include <cstdint>
    #include <cstddef>
    extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }" MOPPLET_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(MOPPLET_HAVE_LIBFUZZER)
    set(MOPPLET_FUZZ_ENABLED ON)
    add_compile_options(-fsanitize=fuzzer-no-link)
    # For code no fuzz target reaches whose inner loops the pixel, signal and scenario suites spend their
    # time in: the rasteriser and pixel loops, the asset generator and the suites' own code.
    set(MOPPLET_NO_COVERAGE -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
  else()
    message(WARNING "libFuzzer is not available with this compiler; fuzz targets are skipped")
  endif()
endif()
