# The sanitizer build (./run sanitize): clang with AddressSanitizer and UndefinedBehaviorSanitizer on
# every target, and libFuzzer's coverage hooks on the libraries so that the fuzz targets in
# tests/fuzz/ can steer by them. ./run sanitize builds only the target `sanitize`: the unit tests,
# the tools they run, the demo bundle and the fuzz targets.
option(PORTICO_SANITIZE "Build the unit tests and fuzz targets with ASan, UBSan and libFuzzer" OFF)

if(PORTICO_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "PORTICO_SANITIZE needs clang (libFuzzer): configure with CMAKE_CXX_COMPILER=clang++")
    endif()
    # Any finding stops the program, so neither a test nor a fuzz run can pass over one.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
        -fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(sanitize)
endif()
