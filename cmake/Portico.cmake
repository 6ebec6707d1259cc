# Warnings are errors in our own code; third-party headers come in as system includes.
function(portico_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

file(WRITE ${CMAKE_BINARY_DIR}/portico_empty.cpp "// keeps a layer without sources linkable\n")

# portico_layer(name "dir;dir" deps...): one static library from every .cpp below the folders.
function(portico_layer name dirs)
    set(sources ${CMAKE_BINARY_DIR}/portico_empty.cpp)
    foreach(dir IN LISTS dirs)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
    portico_warnings(${name})
endfunction()
