# Precompiled headers for clang builds (the sanitizer build). Most of a build went into reading the same
# third-party headers again for every file: nlohmann/json.hpp (through fnd::Value, in nearly every
# file), the test frameworks and the standard library took about half of a file's compile time. With
# clang they are read once for the system's code and once for the tests, and each target of several
# files reuses one of the two. Only standard and third-party headers are in them, so the include rules
# of the layers stay as they are.
#
# Not with GCC 12: code that comes from its precompiled header is no longer treated as a system
# header's, and its middle-end checks (array bounds, string overflow) then flag libstdc++'s own string
# copies wherever they are inlined, which -Werror turns into failed builds of correct files.
#
# A reused header is valid only where the macros it was made with are the same: every target is
# compiled with -pthread (which defines _REENTRANT) and every test with GoogleTest's definitions, so
# the donors are too. A mismatch stops the build; it never silently reads the headers again.
set(portico_precompile OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(portico_precompile ON)
    set(portico_common_headers <nlohmann/json.hpp> <string> <string_view> <vector> <memory> <optional>
        <functional> <algorithm> <map> <mutex> <filesystem>)

    add_library(portico_pch OBJECT ${CMAKE_BINARY_DIR}/portico_empty.cpp)
    target_link_libraries(portico_pch PRIVATE nlohmann_json::nlohmann_json)
    target_compile_options(portico_pch PRIVATE -pthread)
    target_precompile_headers(portico_pch PRIVATE ${portico_common_headers})
    portico_warnings(portico_pch)

    add_library(portico_test_pch OBJECT ${CMAKE_BINARY_DIR}/portico_empty.cpp)
    target_link_libraries(portico_test_pch PRIVATE nlohmann_json::nlohmann_json GTest::gmock GTest::gtest)
    target_compile_options(portico_test_pch PRIVATE -pthread)
    target_precompile_headers(portico_test_pch PRIVATE ${portico_common_headers} <gtest/gtest.h>
        <gmock/gmock.h>)
    portico_warnings(portico_test_pch)
endif()

# portico_precompiled(target portico_pch|portico_test_pch): a target of one or two files gains nothing.
function(portico_precompiled target donor)
    get_target_property(sources ${target} SOURCES)
    list(LENGTH sources count)
    if(portico_precompile AND count GREATER 2)
        target_precompile_headers(${target} REUSE_FROM ${donor})
    endif()
endfunction()
